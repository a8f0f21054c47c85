// Renders the program's SVG drawings into the PNG files its resources hold (Icones.h lists them).
//
//   tavolin-icones PASTA_ICONES     (reads <svg>.svg there and writes <png>.png beside them)
#include "Icones.h"
#include "RenderizaIcone.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "uso: tavolin-icones PASTA_ICONES\n");
        return 2;
    }
    const QDir pasta(args.at(1));
    for (const Icones::Png &p : Icones::Todos) {
        const QString svg = pasta.filePath(QLatin1String(p.svg) + QStringLiteral(".svg"));
        const QString png = pasta.filePath(QLatin1String(p.png) + QStringLiteral(".png"));
        const QImage imagem = RenderizaIcone(svg, p.lado);
        if (imagem.isNull() || !imagem.save(png, "PNG")) {
            std::fprintf(stderr, "tavolin-icones: %s não foi gerado\n", qPrintable(png));
            return 1;
        }
    }
    return 0;
}
