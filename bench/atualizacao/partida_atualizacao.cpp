// The program's start-up up to the main window ready for the clerk (as partida_tavolin), with the
// version check of the first showing running, or, with "sem", without it. Prints the milliseconds
// from the entry to the login window.
//
//   partida_atualizacao PASTA_DO_PROGRAMA [sem]
#include "app/Aplicacao.h"
#include "app/Temas.h"
#include "app/uMain.h"
#include "atualizacao/uCheckNewVersion.h"
#include "config/Configuracao.h"
#include "estoque/uCarregaDLL.h"
#include "impressao/Uprn.h"

#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QElapsedTimer relogio;
    relogio.start();
    TAplicacao app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 2)
        return 2;
    const QString pasta = args.at(1);
    if (args.size() > 2 && args.at(2) == QStringLiteral("sem"))
        VerificacaoTeste::DesligaVerificacao(true);
    DefinePastaPrograma(pasta);
    DefineArquivoConfiguracao(pasta + QStringLiteral("/Tavolin.ini"));

    Temas::DefineTema(QStringLiteral("Iceberg Classico"));
    app.setApplicationDisplayName(QStringLiteral("Tavoli - Nerix Sistemas"));
    TMainFrm principal;
    QObject::connect(&principal, &TMainFrm::fimDoPrograma, &app, [] { QCoreApplication::exit(1); },
                     Qt::QueuedConnection);
    FrmImpr();
    QTimer vigia;
    QObject::connect(&vigia, &QTimer::timeout, [&relogio] {
        if (QWidget *w = QApplication::activeModalWidget(); w && w->inherits("TFrmSenha")) {
            std::printf("%.3f\n", double(relogio.nsecsElapsed()) / 1e6);
            std::fflush(stdout);
            QCoreApplication::exit(0);
        }
    });
    vigia.start(1);
    principal.show();
    return app.exec();
}
