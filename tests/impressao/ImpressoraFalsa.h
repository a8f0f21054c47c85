/*
 * Implements the printing layer for tests. Every geometry answer is computed from an
 * EstadoImpressoraFalsa that the test shares and can change between calls. Every job call writes
 * counters and lists into that same state, so the test can read back what happened even after the
 * printer object is gone. A job is iniciaTrabalho, any number of novaFolha, then terminaTrabalho
 * or abortaTrabalho. One QPainter serves the whole job and is moved to a new image for each sheet.
 */
#pragma once
// A printer for the tests: its resolutions, sheet and printable area are set by the test, and every
// job is drawn into images (one per sheet) that the test reads back.
#include <QImage>
#include <QList>
#include <QPainter>
#include <memory>

#include "impressao/NxPrint.h"
#include "plataforma/Erro.h"

struct EstadoImpressoraFalsa {
    int dpiX = 600;
    int dpiY = 600;
    double folhaLarguraMm = 210;
    double folhaAlturaMm = 297;
    double margemMm = 5;        // printable area's offset on every side
    bool instalada = true;
    bool falhaAoIniciar = false;
    bool guardaFolhas = false;  // draw the sheets into images (slow at high resolutions)
    // Landscape swaps the sheet's width and height in tamanhoFolha.
    TPrinterOrientation orientacao = QPageLayout::Portrait;
    int copias = 1;
    // What happened.
    int trabalhosIniciados = 0;
    int trabalhosTerminados = 0;
    int trabalhosAbortados = 0;
    int folhasNovas = 0;
    QStringList titulos;
    QList<QImage> folhas;  // printable area of each sheet of the last job
    QList<int> folhasPorTrabalho;
};

class ImpressoraFalsa : public CamadaImpressora {
public:
    explicit ImpressoraFalsa(std::shared_ptr<EstadoImpressoraFalsa> e) : m_e(std::move(e)) {}

    bool temImpressora() const override { return m_e->instalada; }
    QString nomeImpressora() const override { return QStringLiteral("Falsa"); }
    QSize areaImprimivel() const override
    {
        const QSize f = tamanhoFolha();
        // A4 at 600 dpi is 4960 x 7015 px, and the 5 mm margin is 118 px, so the printable area is
        // 4724 x 6779.
        return QSize(f.width() - 2 * px(m_e->margemMm, m_e->dpiX), f.height() - 2 * px(m_e->margemMm, m_e->dpiY));
    }
    QSize tamanhoFolha() const override
    {
        const bool deitada = m_e->orientacao == QPageLayout::Landscape;
        const double w = deitada ? m_e->folhaAlturaMm : m_e->folhaLarguraMm;
        const double h = deitada ? m_e->folhaLarguraMm : m_e->folhaAlturaMm;
        return QSize(px(w, m_e->dpiX), px(h, m_e->dpiY));
    }
    QPoint deslocamento() const override { return QPoint(px(m_e->margemMm, m_e->dpiX), px(m_e->margemMm, m_e->dpiY)); }
    int dpiX() const override { return m_e->dpiX; }
    int dpiY() const override { return m_e->dpiY; }
    TPrinterOrientation orientacao() const override { return m_e->orientacao; }
    void defineOrientacao(TPrinterOrientation o) override { m_e->orientacao = o; }
    int copias() const override { return m_e->copias; }
    void defineCopias(int n) override { m_e->copias = n; }
    int indiceImpressora() const override { return m_e->instalada ? 0 : -1; }
    bool trabalhoEmCurso() const override { return m_emCurso; }
    void abortaTrabalho() override
    {
        m_painter.reset();
        m_emCurso = false;
        ++m_e->trabalhosAbortados;
    }
    QPainter *iniciaTrabalho(const QString &titulo) override
    {
        if (m_e->falhaAoIniciar)
            throw Erro(QStringLiteral("A impressora recusou o trabalho."));
        ++m_e->trabalhosIniciados;
        m_e->titulos << titulo;
        // folhas keeps only this job's sheets. folhasPorTrabalho starts the new job at one sheet.
        m_e->folhas.clear();
        m_e->folhasPorTrabalho << 1;
        m_emCurso = true;
        abreFolha();
        return m_painter.get();
    }
    void novaFolha() override
    {
        ++m_e->folhasNovas;
        ++m_e->folhasPorTrabalho.last();
        abreFolha();
    }
    void terminaTrabalho() override
    {
        // Ending the painter closes the last sheet. The painter object is kept and reused by the
        // next job.
        if (m_painter)
            m_painter->end();
        m_emCurso = false;
        ++m_e->trabalhosTerminados;
    }

    // Truncates: 5 mm at 600 dpi is 118.1, giving 118.
    static int px(double mm, int dpi) { return int(mm / 25.4 * dpi); }

private:
    // One painter for the whole job, as a printer's: each sheet is a new device for it.
    void abreFolha()
    {
        if (!m_painter)
            m_painter = std::make_unique<QPainter>();
        // A painter must be ended before it begins on another device, which also closes the
        // previous sheet.
        if (m_painter->isActive())
            m_painter->end();
        if (m_e->guardaFolhas) {
            // The painter begins only on the image just appended, after the earlier sheets were
            // ended.
            m_e->folhas << QImage(areaImprimivel(), QImage::Format_RGB32);
            m_e->folhas.last().fill(Qt::white);
            m_painter->begin(&m_e->folhas.last());
        } else {
            // Without guardaFolhas, each sheet draws into a fresh one-pixel image that is thrown
            // away.
            m_vazia = QImage(1, 1, QImage::Format_RGB32);
            m_painter->begin(&m_vazia);
        }
    }

    std::shared_ptr<EstadoImpressoraFalsa> m_e;
    std::unique_ptr<QPainter> m_painter;
    QImage m_vazia;
    bool m_emCurso = false;
};

inline std::unique_ptr<CamadaImpressora> NovaImpressoraFalsa(const std::shared_ptr<EstadoImpressoraFalsa> &e)
{
    return std::make_unique<ImpressoraFalsa>(e);
}
