/*
 * Replaces one standard icon, the horizontal toolbar extension button, with Qt's built-in arrow
 * PNGs served through MotorIconePng; every other icon is left to the proxied style.
 */
#include "app/EstiloTavolin.h"

#include "app/MotorIconePng.h"

#include <QGuiApplication>
#include <QWidget>

QIcon EstiloTavolin::standardIcon(StandardPixmap icone, const QStyleOption *opcao, const QWidget *controle) const
{
    // Qt's own pictures, named by their width: 8 x 5, 16 x 10 and 32 x 20 pixels.
    const auto imagens = [](const char *nome) {
        QList<MotorIconePng::Arquivo> arquivos;
        for (int largura : {8, 16, 32})
            arquivos.append({QStringLiteral(":/qt-project.org/styles/commonstyle/images/%1-%2.png")
                                 .arg(QLatin1String(nome))
                                 .arg(largura),
                             QSize(largura, largura * 5 / 8)});
        return QIcon(new MotorIconePng(arquivos));
    };
    if (icone == SP_ToolBarHorizontalExtensionButton) {
        // With no widget given, the application's layout direction picks the mirrored arrow.
        const bool rtl = (controle ? controle->layoutDirection() : QGuiApplication::layoutDirection()) == Qt::RightToLeft;
        return imagens(rtl ? "toolbar-ext-h-rtl" : "toolbar-ext-h");
    }
    // Falling through here keeps every other standard icon as the base style draws it.
    return QProxyStyle::standardIcon(icone, opcao, controle);
}
