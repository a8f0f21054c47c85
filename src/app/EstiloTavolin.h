#pragma once
#include <QProxyStyle>

// The system's style with one difference: the menu bar's overflow button takes Qt's own arrow
// pictures read as PNG when first drawn (MotorIconePng). The style would hand them to QIcon by
// file name, which loads every image plug-in installed to learn their format, in the middle of
// the start-up.
class EstiloTavolin : public QProxyStyle {
public:
    QIcon standardIcon(StandardPixmap icone, const QStyleOption *opcao = nullptr,
                       const QWidget *controle = nullptr) const override;
};
