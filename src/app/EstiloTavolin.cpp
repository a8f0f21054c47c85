#include "app/EstiloTavolin.h"

#include "app/Icones.h"

#include <QGuiApplication>
#include <QWidget>

QIcon EstiloTavolin::standardIcon(StandardPixmap icone, const QStyleOption *opcao, const QWidget *controle) const
{
    const auto imagens = [](const char *nome, std::initializer_list<int> lados) {
        QIcon r;
        for (int lado : lados)
            r.addPixmap(Icones::LePng(QStringLiteral(":/qt-project.org/styles/commonstyle/images/%1-%2.png")
                                          .arg(QLatin1String(nome))
                                          .arg(lado)));
        return r;
    };
    if (icone == SP_ToolBarHorizontalExtensionButton) {
        const bool rtl = (controle ? controle->layoutDirection() : QGuiApplication::layoutDirection()) == Qt::RightToLeft;
        return imagens(rtl ? "toolbar-ext-h-rtl" : "toolbar-ext-h", {8, 16, 32});
    }
    if (icone == SP_ToolBarVerticalExtensionButton)
        return imagens("toolbar-ext-v", {5, 10, 20});
    return QProxyStyle::standardIcon(icone, opcao, controle);
}
