#pragma once
// The program's pictures. Drawn as SVG in icones/, they are kept in the resources as PNG files
// rendered at the sizes the windows show them (and twice that for high-density screens), read
// when first drawn: an SVG icon brings the SVG renderer and its icon engine into the start-up.
// tavolin-icones renders them again after an SVG changes (scripts/icones.sh); a test checks that
// each PNG still matches its SVG. The themes' arrows stay SVG files (a style sheet takes a
// picture by file name, and Qt loads every image plug-in installed to learn a PNG file's format,
// while an SVG file goes straight to the SVG icon engine).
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
    // The windows' icon, at the sizes window managers and task bars ask for (launchers take the
    // installed SVG drawing).
    {"tavolin", "tavolin-16", 16},    {"tavolin", "tavolin-24", 24},   {"tavolin", "tavolin-32", 32},
    {"tavolin", "tavolin-48", 48},    {"tavolin", "tavolin-64", 64},
};

// A button's picture: <nome>.png, and <nome>@2x.png for screens of high density. The files are
// read when first drawn (MotorIconePng).
QIcon Icone(const char *nome);
// The program's icon at every size it is kept in.
QIcon IconePrograma();

}  // namespace Icones
