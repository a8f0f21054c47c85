#include "app/Aplicacao.h"

#include "app/EstiloTavolin.h"
#include "app/Icones.h"
#include "app/Idioma.h"
#include "app/Temas.h"
#include "app/uMain.h"
#include "config/Configuracao.h"
#include "ui/Diario.h"
#include "ui/ErroGeral.h"
#include "ui/Fontes.h"
#include "ui/Utilitarios.h"

#include <QDir>
#include <QFileInfo>

#if defined(Q_OS_UNIX)
#include "app/SinaisFim.h"
#endif

TAplicacao::TAplicacao(int &argc, char **argv) : QApplication(argc, argv)
{
    // Before any window: Qt's own texts in Portuguese, numbers and dates in the Brazilian form.
    InstalaPortugues(*this);
}

bool TAplicacao::notify(QObject *receptor, QEvent *evento)
{
    try {
        return QApplication::notify(receptor, evento);
    } catch (const std::exception &erro) {
        MostraErroGeral(erro);
        return false;
    }
}

void PreparaAparencia(QApplication &app)
{
    app.setStyle(new EstiloTavolin);
    Temas::DefineTema(QStringLiteral("Iceberg Classico"));
    // The windows are laid out for Tahoma at 11 pixels, the main window's face; those that name
    // no face of their own (the login window among them) take it too, so that the first window
    // loads one family of fonts, not two.
    QApplication::setFont(Tahoma(11));
    // The title of the plain message boxes. Set as the application's name, not its display name:
    // on X11 Qt appends a display name to every window's caption.
    app.setApplicationName(QStringLiteral("Tavoli - Nerix Sistemas"));
    // Every window's icon; the desktop entry names the same picture, installed as "tavolin".
    app.setWindowIcon(Icones::IconePrograma());
    app.setDesktopFileName(QStringLiteral("tavolin"));
}

int ExecutaPrograma(TAplicacao &app)
{
    PreparaAparencia(app);
    // The workstation's log lives beside its settings file, the program's other per-workstation data.
    Diario::DefineArquivo(QFileInfo(ArquivoConfiguracao()).dir().filePath(Diario::NomeArquivo));
    Diario::Escreve(QStringLiteral("programa iniciado, versão ") + VersaoArquivo(QCoreApplication::applicationFilePath()));
    // Before the main window attaches the database: the signals are ours from the start.
#if defined(Q_OS_UNIX)
    SinaisFim sinais;
#endif
    TMainFrm principal;
    QObject::connect(&principal, &TMainFrm::fimDoPrograma, &app, [] { QCoreApplication::exit(0); },
                     Qt::QueuedConnection);
#if defined(Q_OS_UNIX)
    QObject::connect(&sinais, &SinaisFim::fimPedido, &principal, &TMainFrm::FimOrdenado);
#endif
    // The print window is built at its first use, not here: a start asks nothing of the printers.
    principal.show();
    return app.exec();
}
