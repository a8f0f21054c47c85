#pragma once
// The program's pictures. Drawn as SVG in icones/, they are kept in the resources as PNG files
// rendered at the sizes the windows show them (and twice that for high-density screens), read
// when first drawn: an SVG icon brings the SVG renderer and its icon engine into the start-up.
// tavolin-icones renders them again after an SVG changes (scripts/icones.sh); a test checks that
// each PNG still matches its SVG. The themes name theirs as `url(:/tema/<drawing>.icone)`
// (FabricaIcones.cpp).
#include <QIcon>

class QIconEngine;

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
    // The themes' arrows: drop-down lists (9 px) and spin boxes (7 px).
    {"seta-baixo", "seta-baixo-7", 7}, {"seta-baixo", "seta-baixo-9", 9},
    {"seta-baixo", "seta-baixo-14", 14}, {"seta-baixo", "seta-baixo-18", 18},
    {"seta-cima", "seta-cima-7", 7},   {"seta-cima", "seta-cima-9", 9},
    {"seta-cima", "seta-cima-14", 14}, {"seta-cima", "seta-cima-18", 18},
};

// A button's picture: <nome>.png, and <nome>@2x.png for screens of high density. The files are
// read when first drawn (MotorIconePng).
QIcon Icone(const char *nome);
// The program's icon at every size it is kept in.
QIcon IconePrograma();
// An engine holding every PNG rendered from the drawing <desenho>.svg (none, a null icon, for a
// name not drawn).
QIconEngine *MotorDoDesenho(const QString &desenho);

}  // namespace Icones
