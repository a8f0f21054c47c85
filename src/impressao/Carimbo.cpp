/*
 * Lays out and draws the six-line electronic seal stamp, either onto a TNXPrint canvas or into a
 * fixed-size image through QPainter, plus a one-line book form. LinhasCarimbo fixes the line
 * order, with the seal text fourth. PontosLinhaCarimbo and NegritoLinhaCarimbo give each 1-based
 * line its size and weight. For the image, LayoutImagemSelo first computes every line's font,
 * position and size, and DesenhaImagemSelo then paints that list.
 */
#include "Carimbo.h"

#include <QFontMetrics>
#include <QPainter>
#include <cmath>

#include "NxPrint.h"
#include "config/Configuracao.h"

const QString CarimboLinha1 = QStringLiteral("Poder Judiciário – TJERJ");
const QString CarimboLinha2 = QStringLiteral("Corregedoria Geral de Justiça");
const QString CarimboLinha3 = QStringLiteral("Selo de Fiscalização Eletrônico");
const QString CarimboLinha5 = QStringLiteral("Consulte a validade do selo em:");
const QString CarimboLivro = QStringLiteral("Selo Eletrônico Número: ");
const QString EnderecoValidacaoPadrao = QStringLiteral("https://www3.tjrj.jus.br/sitepublico");

QString EnderecoValidacao()
{
    // A GERAL/EnderecoValidacao setting replaces the built-in address.
    return LeValorConfiguracao(QStringLiteral("GERAL"), QStringLiteral("EnderecoValidacao"),
                               EnderecoValidacaoPadrao);
}

QStringList LinhasCarimbo(const QString &seloExibicao, const QString &endereco)
{
    return {CarimboLinha1, CarimboLinha2, CarimboLinha3, seloExibicao, CarimboLinha5, endereco};
}

int PontosLinhaCarimbo(int linha) { return linha == 4 ? 8 : 7; }
bool NegritoLinhaCarimbo(int linha) { return linha == 4; }

void GaranteFonteArial()
{
    // FonteAlvo installs the substitution the first time it builds a font.
    (void)FonteAlvo(QStringLiteral("Arial"), 7, false, 96);
}

void DesenhaCarimboCompleto(TNXPrint &print, const QString &seloExibicao, int posX, int posY,
                            const QString &endereco)
{
    TNXCanvas *c = print.Canvas();
    if (!c)
        return;
    int y = print.PosY(posY);
    // The box is as wide as the address with an underscore on each side, in whole millimetres.
    const int p = c->TextWidth(QLatin1Char('_') + endereco + QLatin1Char('_'));
    // Truncated before centring, so every line is centred in the same box.
    const double w = std::trunc(print.XPos(p));
    const double L = posX;
    const double R = posX + w;
    const QStringList linhas = LinhasCarimbo(seloExibicao, endereco);
    for (int i = 1; i <= linhas.size(); ++i) {
        c->Font.Size = PontosLinhaCarimbo(i);
        c->Font.Bold = NegritoLinhaCarimbo(i);
        const QString &texto = linhas[i - 1];
        const double d = print.XPos(c->TextWidth(texto));
        const double x = L + (R - L - d) / 2;
        c->TextOut(print.PosX(x), y, texto);
        // Spacing follows the height of "0" in the font just set, so the 8-point line pushes the
        // next one further down.
        y += c->TextHeight(QStringLiteral("0"));
    }
}

void DesenhaCarimboLivro(TNXPrint &print, const QString &seloExibicao, int posX, int posY)
{
    TNXCanvas *c = print.Canvas();
    if (!c)
        return;
    c->Font.Size = 7;
    c->Font.Bold = false;
    c->TextOut(print.PosX(posX), print.PosY(posY), CarimboLivro + seloExibicao);
}

QList<LinhaImagemSelo> LayoutImagemSelo(const QString &seloExibicao, int resolucao, const QString &endereco)
{
    QList<LinhaImagemSelo> resultado;
    const QStringList linhas = LinhasCarimbo(seloExibicao, endereco);
    int y = 0;
    for (int i = 1; i <= linhas.size(); ++i) {
        LinhaImagemSelo l;
        l.texto = linhas[i - 1];
        l.fonte = FonteAlvo(QStringLiteral("Arial"), PontosLinhaCarimbo(i), NegritoLinhaCarimbo(i), resolucao);
        const QFontMetrics fm(l.fonte);
        l.largura = fm.horizontalAdvance(l.texto);
        // A line wider than the image gets a negative x. An odd remainder rounds toward zero: a
        // 101-wide line in a 200-wide image starts at 49.
        l.x = (LarguraImagemSelo - l.largura) / 2;  // C++ division cuts toward zero
        l.y = y;
        l.altura = fm.height();  // the line height of "ÇÉ": ascent plus descent
        resultado.append(l);
        // Lines stack without gaps, each starting where the previous line's height ended.
        y += l.altura;
    }
    return resultado;
}

// The baseline for drawText is the line's top plus the font's ascent.
int LinhaImagemSelo::linhaDeBase() const { return y + QFontMetrics(fonte).ascent(); }

void DesenhaImagemSelo(QPainter &p, const QList<LinhaImagemSelo> &linhas)
{
    p.save();
    // The clip keeps lines that are too wide or too low inside the image. save and restore undo
    // the clip, font and pen afterwards.
    p.setClipRect(QRect(0, 0, LarguraImagemSelo, AlturaImagemSelo));
    for (const LinhaImagemSelo &l : linhas) {
        // Each line's box is filled with white first, so the text is drawn on white whatever was
        // beneath.
        p.fillRect(QRect(l.x, l.y, l.largura, l.altura), Qt::white);
        p.setFont(l.fonte);
        p.setPen(Qt::black);
        p.drawText(QPoint(l.x, l.linhaDeBase()), l.texto);
    }
    p.restore();
}
