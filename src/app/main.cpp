// Tavolin: electronic inspection seals for the notary offices' acts.
#include "app/Aplicacao.h"
#include "dados/PastaTravasFb.h"
#include "ui/Utilitarios.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstring>

int main(int argc, char **argv)
{
    // With only --version, prints the executable's version using just a core application, and
    // never builds the full application.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        QCoreApplication nucleo(argc, argv);
        QTextStream(stdout) << VersaoArquivo(QCoreApplication::applicationFilePath()) << Qt::endl;
        return 0;
    }
    PreparaPastaTravasFb();
    TAplicacao app(argc, argv);
    return ExecutaPrograma(app);
}
