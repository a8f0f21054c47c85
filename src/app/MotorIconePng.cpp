/*
 * Draws icons from PNG files of known sizes, holding a path and size per file. Melhor picks the
 * file for a requested size, and actualSize shrinks that size to fit the request. pixmap reads the
 * file once into m_lidos, scales it and asks the style for disabled or selected variants, which it
 * caches in m_geradas. paint turns logical areas into device pixels before calling pixmap.
 */
#include "app/MotorIconePng.h"

#include <QApplication>
#include <QImageReader>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

MotorIconePng::MotorIconePng(QList<Arquivo> arquivos) : m_arquivos(std::move(arquivos))
{
    // Keeps m_lidos the same length as m_arquivos, so index i always names the same file in both.
    m_lidos.resize(m_arquivos.size());
}

QIconEngine *MotorIconePng::clone() const
{
    auto *copia = new MotorIconePng(m_arquivos);
    copia->m_lidos = m_lidos;
    copia->m_geradas = m_geradas;
    return copia;
}

QString MotorIconePng::key() const
{
    return QStringLiteral("MotorIconePng");
}

int MotorIconePng::Melhor(const QSize &tamanho) const
{
    // Compared by their larger side.
    const auto lado = [](const QSize &t) { return qMax(t.width(), t.height()); };
    const int pedido = lado(tamanho);
    int melhor = -1;
    for (int i = 0; i < m_arquivos.size(); ++i) {
        if (melhor < 0) {
            melhor = i;
            continue;
        }
        const int este = lado(m_arquivos.at(i).tamanho);
        const int atual = lado(m_arquivos.at(melhor).tamanho);
        // With files of 24 and 48 px, a request of 30 ends on 48, and a request of 20 stays on 24.
        // A request of 60 takes 48, the largest, since nothing reaches it. The result does not
        // depend on the order of the list.
        if (atual < pedido ? este > atual : (este >= pedido && este < atual))
            melhor = i;
    }
    return melhor;
}

QSize MotorIconePng::actualSize(const QSize &tamanho, QIcon::Mode, QIcon::State)
{
    const int i = Melhor(tamanho);
    if (i < 0)
        return {};
    // Never larger than the file, as a plain icon; shrunk to fit, keeping its proportions.
    const QSize arquivo = m_arquivos.at(i).tamanho;
    if (arquivo.width() <= tamanho.width() && arquivo.height() <= tamanho.height())
        return arquivo;
    // A 48 px file asked for at 30 px gives 30x30, while a 24 px file asked for at 48x48 stays
    // 24x24.
    return arquivo.scaled(tamanho, Qt::KeepAspectRatio);
}

QPixmap MotorIconePng::pixmap(const QSize &tamanho, QIcon::Mode modo, QIcon::State estado)
{
    const int i = Melhor(tamanho);
    if (i < 0)
        return {};
    if (m_lidos.at(i).isNull()) {
        QImageReader leitor(m_arquivos.at(i).caminho, "png");
        // A read failure leaves the entry null, so the file is tried again at the next call.
        leitor.setAutoDetectImageFormat(false);
        m_lidos[i] = QPixmap::fromImage(leitor.read());
    }
    QPixmap imagem = m_lidos.at(i);
    const QSize final = actualSize(tamanho, modo, estado);
    if (!imagem.isNull() && imagem.size() != final)
        imagem = imagem.scaled(final, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (modo != QIcon::Normal && !imagem.isNull()) {
        // Greyed (disabled) and highlighted (selected) pictures are made by the style, as for
        // any other icon, once for each palette and style.
        QStyle *estilo = QApplication::style();
        const QPalette paleta = QGuiApplication::palette();
        // The cache key is the file, the final size, the mode, the palette's cache key and the
        // style pointer. A palette or style change therefore misses the cache and makes a new
        // picture.
        const Gerada procurada{i, final, modo, paleta.cacheKey(), estilo, {}};
        for (const Gerada &g : std::as_const(m_geradas))
            if (g.mesma(procurada))
                return g.imagem;
        if (estilo) {
            QStyleOption opcao;
            opcao.palette = paleta;
            const QPixmap gerada = estilo->generatedIconPixmap(modo, imagem, &opcao);
            if (!gerada.isNull())
                imagem = gerada;
        }
        // A few sizes and modes per icon: the oldest goes first.
        if (m_geradas.size() >= 8)
            m_geradas.removeFirst();
        m_geradas.append(procurada);
        m_geradas.last().imagem = imagem;
    }
    return imagem;
}

void MotorIconePng::paint(QPainter *pintor, const QRect &area, QIcon::Mode modo, QIcon::State estado)
{
    const qreal densidade = pintor->device() ? pintor->device()->devicePixelRatio() : 1.0;
    // At density 2 a 24x24 area asks for 48x48 pixels, which takes the 48 px file and draws it
    // back at 24x24 logical.
    QPixmap imagem = pixmap(area.size() * densidade, modo, estado);
    imagem.setDevicePixelRatio(densidade);
    const QSize logico = imagem.size() / densidade;
    // Centres the picture when its proportions differ from the area. A 30x20 area at density 1
    // gets a 20x20 picture, drawn 5 px in from the left.
    const QPoint canto(area.x() + (area.width() - logico.width()) / 2, area.y() + (area.height() - logico.height()) / 2);
    pintor->drawPixmap(QRect(canto, logico), imagem);
}

QList<QSize> MotorIconePng::availableSizes(QIcon::Mode modo, QIcon::State estado)
{
    // Sizes are listed only for the normal, off state, since every other mode is derived from
    // those files.
    if (modo != QIcon::Normal || estado != QIcon::Off)
        return {};
    QList<QSize> r;
    for (const Arquivo &a : m_arquivos)
        r << a.tamanho;
    return r;
}

bool MotorIconePng::isNull()
{
    return m_arquivos.isEmpty();
}
