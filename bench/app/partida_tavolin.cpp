// The program's start-up up to the main window ready for the clerk: the same entry as the
// program (style, title, main window, print window, first showing with the settings, the
// connection and the seal stock library), ended when the login window opens.
//
//   partida_tavolin PASTA_DO_PROGRAMA     (its Tavolin.ini and ../DLLs are used)
#include "app/Aplicacao.h"
#include "app/Temas.h"
#include "app/uMain.h"
#include "config/Configuracao.h"
#include "estoque/uCarregaDLL.h"
#include "impressao/Uprn.h"

#include <QTimer>

int main(int argc, char **argv)
{
    TAplicacao app(argc, argv);
    if (QCoreApplication::arguments().size() != 2)
        return 2;
    const QString pasta = QCoreApplication::arguments().at(1);
    DefinePastaPrograma(pasta);
    DefineArquivoConfiguracao(pasta + QStringLiteral("/Tavolin.ini"));

    Temas::DefineTema(QStringLiteral("Iceberg Classico"));
    app.setApplicationDisplayName(QStringLiteral("Tavoli - Nerix Sistemas"));
    TMainFrm principal;
    QObject::connect(&principal, &TMainFrm::fimDoPrograma, &app, [] { QCoreApplication::exit(1); },
                     Qt::QueuedConnection);
    FrmImpr();
    QTimer vigia;
    QObject::connect(&vigia, &QTimer::timeout, [] {
        if (QWidget *w = QApplication::activeModalWidget(); w && w->inherits("TFrmSenha"))
            QCoreApplication::exit(0);
    });
    vigia.start(1);
    principal.show();
    return app.exec();
}
