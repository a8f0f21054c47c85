#pragma once
// The program's pictures. Drawn as SVG in icones/, they are kept in the resources as PNG files
// rendered at the sizes the windows show them (and twice that for high-density screens): a PNG
// is read by Qt's own image code, while an SVG would bring the SVG renderer, its icon engine and
// a probe of every image plug-in into the start-up. tavolin-icones renders them again after an
// SVG changes (scripts/icones.sh); a test checks that each PNG still matches its SVG.
#include <QIcon>

namespace Icones {

struct Png {
    const char *svg;  // icones/<svg>.svg
    const char *png;  // :/icones/<png>.png
    int lado;         // square, in pixels
};

// Every PNG in the resources, with the drawing and the size it comes from.
inline constexpr Png Todos[] = {
    {"usuarios", "usuarios", 24},     {"usuarios", "usuarios@2x", 48},
    {"resolucao", "resolucao", 24},   {"resolucao", "resolucao@2x", 48},
    {"logout", "logout", 24},         {"logout", "logout@2x", 48},
    {"sair", "sair", 24},             {"sair", "sair@2x", 48},
    {"atualiza", "atualiza", 24},     {"atualiza", "atualiza@2x", 48},
    {"livro", "livro", 24},           {"livro", "livro@2x", 48},
    {"certidao", "certidao", 24},     {"certidao", "certidao@2x", 48},
    {"clip", "clip", 18},             {"clip", "clip@2x", 36},
    {"impressora", "impressora", 18}, {"impressora", "impressora@2x", 36},
    // The themes' drop-down and spin-box arrows.
    {"seta-baixo", "seta-baixo", 9},  {"seta-baixo", "seta-baixo@2x", 18},
    {"seta-cima", "seta-cima", 7},    {"seta-cima", "seta-cima@2x", 14},
    // The windows' icon, at the sizes window managers and task bars ask for (launchers take the
    // installed SVG drawing).
    {"tavolin", "tavolin-16", 16},    {"tavolin", "tavolin-24", 24},   {"tavolin", "tavolin-32", 32},
    {"tavolin", "tavolin-48", 48},    {"tavolin", "tavolin-64", 64},
};

// A button's picture: <nome>.png, with <nome>@2x.png beside it where a screen is of high density.
QIcon Icone(const char *nome);
// The program's icon at every size it is kept in.
QIcon IconePrograma();
// A PNG file read by Qt's own reader, for a screen of the given density. A QIcon given the file
// name would probe every image plug-in installed (loading each of them) to learn its format.
QPixmap LePng(const QString &arquivo, qreal densidade = 1.0);

}  // namespace Icones
