// tavolin-capturas: pictures of the main window in each theme, of the print window and of the
// windows the clerk guide shows (login, the seal questions, the seal history, users, resolution), for the
// documentation. It runs the program's own start-up on the settings beside it (the demo
// workstation of scripts/demo.sh), logs in as the demo user and saves PNG files into the folder
// given. scripts/capturas.sh runs it under Xvfb.
//
//   tavolin-capturas PASTA [LOGIN SENHA]      (default login and password: ADMIN)
#include "app/Aplicacao.h"
#include "app/Temas.h"
#include "app/uMain.h"
#include "impressao/Uprn.h"
#include "selo/ComandosSelo.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextStream>
#include <QTimer>

#include <functional>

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

// The windows a step of the guide opens are modal: a timer waits for each one, saves its picture
// and answers it as the clerk would (a button pressed by its caption, or closed).
struct Passo {
    QString arquivo;  // picture to save, empty for none
    QString botao;    // caption of the button to press; empty closes the window
};

class Roteiro {
public:
    Roteiro(const QString &pasta, bool *ok) : m_pasta(pasta), m_ok(ok)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { verifica(); });
        m_timer.start(100);
    }

    // Runs acao (which opens modal windows) answering them with the steps given, in order.
    void executa(QList<Passo> passos, const std::function<void()> &acao)
    {
        m_passos = std::move(passos);
        m_ultima = nullptr;
        acao();
        if (!m_passos.isEmpty()) {
            QTextStream(stderr) << "falhou: janela esperada não apareceu (" << m_passos.first().arquivo << ")"
                                << Qt::endl;
            *m_ok = false;
        }
    }

private:
    void verifica()
    {
        QWidget *w = QApplication::activeModalWidget();
        if (m_passos.isEmpty() || !w || !w->isVisible() || w == m_ultima || m_ocupado)
            return;
        QPushButton *botao = nullptr;
        const Passo passo = m_passos.first();
        if (!passo.botao.isEmpty()) {
            for (QPushButton *b : w->findChildren<QPushButton *>()) {
                if (b->isVisible() && b->text() == passo.botao)
                    botao = b;
            }
            // The message dialog keeps its buttons locked for a moment after it opens.
            if (!botao || !botao->isEnabled())
                return;
        }
        m_ocupado = true;
        m_passos.removeFirst();
        m_ultima = w;
        Processa(300);
        if (!passo.arquivo.isEmpty())
            *m_ok = Salva(w, Arquivo(m_pasta, passo.arquivo)) && *m_ok;
        if (botao)
            botao->click();
        else
            w->close();
        m_ocupado = false;
    }

    QString m_pasta;
    bool *m_ok;
    QTimer m_timer;
    QList<Passo> m_passos;
    QWidget *m_ultima = nullptr;
    bool m_ocupado = false;
};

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

    PreparaAparencia(app);

    // The login window is answered as the clerk would.
    QTimer login_;
    bool loginSalvo = false;
    QObject::connect(&login_, &QTimer::timeout, [&] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w || !w->inherits("TFrmSenha"))
            return;
        w->findChild<QLineEdit *>(QStringLiteral("ED_Usuario"))->setText(login);
        auto *campoSenha = w->findChild<QLineEdit *>(QStringLiteral("ED_Senha"));
        campoSenha->setText(senha);
        campoSenha->setFocus();  // OK with the focus in the user field only moves the focus
        if (!loginSalvo) {
            loginSalvo = true;
            Processa(300);
            Salva(w, Arquivo(pasta, QStringLiteral("login")));
        }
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

    // The windows of the clerk guide, in the look before the login's theme is applied.
    Temas::DefineTema(QStringLiteral("Iceberg Classico"));
    Processa(300);
    {
        Roteiro roteiro(pasta, &ok);
        // A book seal to the clipboard: the question, then the traslado question answered "Não"
        // (the act is recorded, as a clerk's would be).
        principal.defineUsaAreaTransferencia(true);
        roteiro.executa({{QStringLiteral("pergunta-livro"), QStringLiteral("&Sim")},
                         {QStringLiteral("pergunta-traslado"), QStringLiteral("&Não")}},
                        [&] { principal.BtnSelaLivroClick(); });
        // By the printer: the question before printing, answered "Cancela" (the seal goes back).
        principal.defineUsaAreaTransferencia(false);
        roteiro.executa({{QString(), QStringLiteral("&Sim")},
                         {QStringLiteral("pergunta-impressora"), QStringLiteral("&Cancela")}},
                        [&] { principal.BtnSelaCertClick(); });
        principal.defineUsaAreaTransferencia(true);
        // A certificate seal to the clipboard, recorded; then the seal history with both acts.
        roteiro.executa({{QString(), QStringLiteral("&Sim")}}, [&] { principal.BtnSelaCertClick(); });
        roteiro.executa({{QStringLiteral("consulta-de-selos"), QString()}}, [&] { principal.MnuConsultaSelosClick(); });
        roteiro.executa({{QStringLiteral("cadastro-de-usuarios"), QString()}},
                        [&] { principal.CadastrodeUsurios1Click(); });
        roteiro.executa({{QStringLiteral("resolucao"), QString()}}, [&] { principal.MnuResolucaoClick(); });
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
