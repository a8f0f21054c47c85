#pragma once
// Where the main window opens: the saved position of its frame, pulled back onto a screen when
// the screens it was saved on are gone or smaller now.
#include <QList>
#include <QPoint>
#include <QRect>

// The frame's top-left corner for a window whose frame, placed at the saved position, covers
// `quadro`, on screens whose usable areas are `telas`. A frame that lies wholly on the screens
// stays where it is; any other is moved, as little as it takes, wholly onto the screen it
// overlaps most (the nearest one when it overlaps none); a frame larger than that screen has its
// top-left corner, with the title bar, on it. Without screens the position stays.
QPoint PosicaoNaTela(const QRect &quadro, const QList<QRect> &telas);
