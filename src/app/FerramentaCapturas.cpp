// tavolin-capturas: pictures of the main window in each theme and of the print window, for the
// documentation. It runs the program's own start-up on the settings beside it (the demo
// workstation of scripts/demo.sh), logs in as the demo user and saves PNG files into the folder
// given. scripts/capturas.sh runs it under Xvfb.
//
//   tavolin-capturas PASTA [LOGIN SENHA]      (default login and password: ADMIN)
#include "app/Aplicacao.h"
#include "app/Temas.h"
#include "app/uMain.h"
#include "impressao/Uprn.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextStream>
#include <QTimer>

namespace {

void Processa(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

QString Arquivo(const QString &pasta, const QString &nome)
{
    QString s = nome.toLower();
    s.replace(QLatin1Char(' '), QLatin1Char('-'));
    return pasta + QStringLiteral("/") + s + QStringLiteral(".png");
}

bool Salva(QWidget *janela, const QString &arquivo)
{
    const bool ok = janela->grab().save(arquivo);
    QTextStream(ok ? stdout : stderr) << (ok ? "salvo: " : "falhou: ") << arquivo << Qt::endl;
    return ok;
}

}  // namespace

int main(int argc, char **argv)
{
    TAplicacao app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 2) {
        QTextStream(stderr) << "uso: tavolin-capturas PASTA [LOGIN SENHA]" << Qt::endl;
        return 2;
    }
    const QString pasta = QDir(args.at(1)).absolutePath();
    const QString login = args.value(2, QStringLiteral("ADMIN"));
    const QString senha = args.value(3, QStringLiteral("ADMIN"));
    QDir().mkpath(pasta);

    Temas::DefineTema(QStringLiteral("Iceberg Classico"));
    app.setApplicationName(QStringLiteral("Tavoli - Nerix Sistemas"));

    // The login window is answered as the clerk would.
    QTimer login_;
    QObject::connect(&login_, &QTimer::timeout, [&] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w || !w->inherits("TFrmSenha"))
            return;
        w->findChild<QLineEdit *>(QStringLiteral("ED_Usuario"))->setText(login);
        auto *campoSenha = w->findChild<QLineEdit *>(QStringLiteral("ED_Senha"));
        campoSenha->setText(senha);
        campoSenha->setFocus();  // OK with the focus in the user field only moves the focus
        w->findChild<QPushButton *>(QStringLiteral("BtnOk"))->click();
    });
    login_.start(200);

    TMainFrm principal;
    QObject::connect(&principal, &TMainFrm::fimDoPrograma, &app, [] { QCoreApplication::exit(1); });
    FrmImpr();
    principal.show();
    QElapsedTimer espera;
    espera.start();
    while (!principal.ComSenha && !principal.Encerrando() && espera.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    login_.stop();
    if (!principal.ComSenha) {
        QTextStream(stderr) << "tavolin-capturas: o login não foi feito (banco de dados e usuário de demonstração?)"
                            << Qt::endl;
        return 1;
    }

    // An act filled in and the stamp preview as after a certificate delivered to the clipboard.
    principal.ED_Livro->setText(QStringLiteral("12"));
    principal.ED_Folha->setText(QStringLiteral("034V"));
    principal.ED_Termo->setText(QStringLiteral("5"));
    principal.defineTextoTraslado(QStringLiteral("CERTIDÃO"));
    principal.GeraImagemSelo(QStringLiteral("XBCD-12345 ABC"));

    bool ok = true;
    QStringList temas{Temas::Windows};
    temas << Temas::Disponiveis();
    for (const QString &tema : temas) {
        Temas::DefineTema(tema);
        Processa(300);
        ok = Salva(&principal, Arquivo(pasta, QStringLiteral("principal-") + tema)) && ok;
    }

    // The print window in calibration mode with the sample seal; taken and closed from a timer
    // because it is modal.
    Temas::DefineTema(QStringLiteral("Iceberg Classico"));
    QTimer::singleShot(1500, [&] {
        if (QWidget *w = QApplication::activeModalWidget()) {
            w->resize(764, 620);
            Processa(300);
            ok = Salva(w, Arquivo(pasta, QStringLiteral("impressao"))) && ok;
            w->close();
        }
    });
    PosicionaSelo(false, QStringLiteral("XBCD-12345 ABC"));
    return ok ? 0 : 1;
}
