#pragma once
#include <QFont>

// The windows' text face: Tahoma where it exists; elsewhere (Linux) a face of close width, as
// Arial is resolved to Liberation Sans, so that captions stay within the places laid out for
// them. The one family is chosen by asking for Tahoma by name: choosing by the list of installed
// fonts would enumerate them all at start. Drawn without shaping (see Fontes.cpp); it is also the
// application's font, so a font that must be drawn as measured sets its own strategy.
QFont Tahoma(int pixels, bool negrito = false);
