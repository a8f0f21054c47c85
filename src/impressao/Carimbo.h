#pragma once
// The stamp: six lines naming the court, the kind of seal, the seal and where to check it; drawn
// on paper (full stamp or the one book line) through the page composer, and as the clipboard
// picture.
#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>

class TNXPrint;
class QPainter;

extern const QString CarimboLinha1;     // "Poder Judiciário – TJERJ"
extern const QString CarimboLinha2;     // "Corregedoria Geral de Justiça"
extern const QString CarimboLinha3;     // "Selo de Fiscalização Eletrônico"
extern const QString CarimboLinha5;     // "Consulte a validade do selo em:"
extern const QString CarimboLivro;      // "Selo Eletrônico Número: "
extern const QString EnderecoValidacaoPadrao;  // "https://www3.tjrj.jus.br/sitepublico"

// The validation address: [GERAL] EnderecoValidacao of the settings file, or the default.
QString EnderecoValidacao();

// The six lines of the full stamp with the seal's display text as line 4.
QStringList LinhasCarimbo(const QString &seloExibicao, const QString &endereco);
// Point size and weight of line i (1 to 6): 8 bold for line 4, 7 regular for the others.
int PontosLinhaCarimbo(int linha);
bool NegritoLinhaCarimbo(int linha);

// Makes "Arial" resolve to its metric-compatible substitute (Liberation Sans) where the system has
// no Arial, and the windows' "MS Sans Serif" and "Tahoma" likewise; safe to call more than once.
void GaranteFonteArial();

// The full stamp on the composer's open page, its top-left corner at (posX, posY) millimetres of
// the printable area. The page font must be Arial 7 regular at the printer's vertical resolution.
void DesenhaCarimboCompleto(TNXPrint &print, const QString &seloExibicao, int posX, int posY,
                            const QString &endereco);
// The book line "Selo Eletrônico Número: " + seal, left edge and top at (posX, posY) millimetres.
void DesenhaCarimboLivro(TNXPrint &print, const QString &seloExibicao, int posX, int posY);

// One line of the clipboard picture, in screen pixels of the 220 × 106 frame.
struct LinhaImagemSelo {
    QString texto;
    QFont fonte;     // pixel-sized with the picture's resolution
    int x = 0;
    int y = 0;
    int largura = 0;  // advance width
    int altura = 0;   // line height measured on "ÇÉ"
    // The text's baseline: one ascent below the line's top.
    int linhaDeBase() const;
};
constexpr int LarguraImagemSelo = 220;
constexpr int AlturaImagemSelo = 106;
// Positions of the six lines of the picture for a font resolution (pixels per inch).
QList<LinhaImagemSelo> LayoutImagemSelo(const QString &seloExibicao, int resolucao, const QString &endereco);
// Draws the lines, each on its opaque white cell, clipped to the 220 × 106 frame.
void DesenhaImagemSelo(QPainter &p, const QList<LinhaImagemSelo> &linhas);
