#pragma once
#include <QIconEngine>
#include <QList>
#include <QPixmap>

class QStyle;

// An icon made of PNG files of known sizes, each read (by Qt's own PNG reader, without
// probing the image plug-ins) only when a size close to it is first asked for. The plain QIcon of
// a file name reads every file at once and loads every image plug-in installed to learn the
// files' format.
class MotorIconePng : public QIconEngine {
public:
    struct Arquivo {
        QString caminho;
        QSize tamanho;
    };

    explicit MotorIconePng(QList<Arquivo> arquivos);

    QIconEngine *clone() const override;
    QString key() const override;
    QSize actualSize(const QSize &tamanho, QIcon::Mode modo, QIcon::State estado) override;
    QPixmap pixmap(const QSize &tamanho, QIcon::Mode modo, QIcon::State estado) override;
    void paint(QPainter *pintor, const QRect &area, QIcon::Mode modo, QIcon::State estado) override;
    QList<QSize> availableSizes(QIcon::Mode modo, QIcon::State estado) override;
    bool isNull() override;

private:
    // The smallest file at least as large as `tamanho`, else the largest; -1 when there is none.
    int Melhor(const QSize &tamanho) const;

    QList<Arquivo> m_arquivos;
    QList<QPixmap> m_lidos;  // parallel to m_arquivos; null until read

    // The greyed and highlighted pictures made by the style, kept for the next paint; made again
    // when the palette or the style changes.
    struct Gerada {
        int arquivo;
        QSize tamanho;
        QIcon::Mode modo;
        qint64 paleta;
        const QStyle *estilo;
        QPixmap imagem;
        // Made from the same file, at the same size and mode, with the same palette and style.
        bool mesma(const Gerada &outra) const
        {
            return arquivo == outra.arquivo && tamanho == outra.tamanho && modo == outra.modo
                   && paleta == outra.paleta && estilo == outra.estilo;
        }
    };
    QList<Gerada> m_geradas;
};
