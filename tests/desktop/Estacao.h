#pragma once
// A demo-like workstation for the desktop tests, and the real program driven on it through the
// X server that scripts/services/desktop.sh starts (Xvfb with openbox).
//
// Each Estacao is a fresh temporary folder laid out as an office workstation:
//     KYV/Tavolin/tavolin         a copy of the built program (it reads its settings beside itself)
//     KYV/Tavolin/Tavolin.ini     CaminhoServer and DB pointing at the database below
//     KYV/Tavolin/Tavolin.fdb     an embedded database, first user ADMIN / ADMIN
//     KYV/DLLs/libNerixGeral.so   the stand-in seal stock library, with its NerixGeral.ini and
//                                 a stock of fresh seals (TESTE0001 ...)
// The program runs as a child process on the desktop's display; the test drives it with real
// input (xdotool: keys, typing, clicks go through the X server and the window manager), looks at
// it with screenshots, and afterwards reads the stock (nerix-estoque) and RASTRO (the database,
// once the program has ended: the embedded engine lets one process at a time open the file).
//
// TAVOLIN_PROGRAMA=<path> runs them against another build of the program.
//
// A test begins with DESKTOP_EXIGE(): without the desktop service it fails under CI (CI=true)
// and is skipped elsewhere.
//
//     void meuCaso() {
//         DESKTOP_EXIGE();
//         Estacao e;
//         QVERIFY2(e.prepara(), qPrintable(e.erro()));
//         QVERIFY2(e.iniciaEEntra(), qPrintable(e.erro()));   // program up, ADMIN logged in
//         e.clica(e.janelaPrincipal(), Estacao::BotaoLivro);     // "&Livro"
//         const QString q = e.esperaJanela(Estacao::TituloSelo); // the question
//         e.tecla(q, "alt+s");
//         ...
//         QVERIFY(e.encerra());                                  // Alt+X: FormClose, exit 0
//         QCOMPARE(e.rastro().size(), 1);
//         QCOMPARE(e.estadoSelo("TESTE0001"), QStringLiteral("usado"));
//     }
#include "apoio/RastroTeste.h"
#include "apoio/ServicoTeste.h"

#include <QList>
#include <QPoint>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace Desktop {
// The display of the desktop service: TAVOLIN_DESKTOP_DISPLAY, default ":77".
QString Tela();
// True when the display answers and a window manager runs on it; the reason otherwise.
bool Pronto(QString *motivo);
}  // namespace Desktop

#define DESKTOP_EXIGE()                                                                            \
    do {                                                                                           \
        QString motivo_;                                                                           \
        EXIGE_SERVICO(Desktop::Pronto(&motivo_), QStringLiteral("desktop service: ") + motivo_);   \
    } while (0)


class Estacao {
public:
    // Window titles as the program sets them (regular expressions for xdotool).
    static const QString TituloPrincipal;  // "Tavolin Nerix - Selos Eletrônicos - ..."
    static const QString TituloLogin;      // "Tavolin - Senha de Acesso"
    static const QString TituloSelo;       // "  Selo Eletrônico" (confirmation)
    static const QString TituloTraslado;   // "  ATENÇÃO - Selo eletrônico"
    static const QString TituloAviso;      // "  ATENÇÃO" (Aviso)
    // Centres of main-window controls, in the window's own coordinates (below the menu bar).
    static const QPoint BotaoLivro;
    static const QPoint BotaoCertidao;
    static const QPoint BotaoClip;
    static const QPoint BotaoPrn;
    static const QPoint CampoLivro;
    static const QPoint CampoFolha;
    static const QPoint CampoTermo;
    static const QPoint BotaoLogout;

    explicit Estacao(int selos = 20);
    ~Estacao();  // kills a program still running

    // Runs the program and the tools on another display (a test's own X server) instead.
    void defineTela(const QString &tela) { m_tela = tela; }

    // Lays the workstation out; false with erro() when a step fails.
    bool prepara();
    QString erro() const { return m_erro; }
    QString pasta() const;          // KYV/Tavolin
    QString arquivoIni() const;     // KYV/Tavolin/Tavolin.ini
    QString estoqueIni() const;     // KYV/DLLs/NerixGeral.ini

    // Starts the program on the desktop's display.
    bool inicia();
    // Types the login and password into the login window and presses Enter; waits for the login
    // window to go away.
    bool entra(const QString &login = QStringLiteral("ADMIN"), const QString &senha = QStringLiteral("ADMIN"));
    // inicia() + entra() + the main window found and focused.
    bool iniciaEEntra();
    qint64 pid() const;
    bool rodando() const;

    // The program's visible window whose title matches, waiting up to ms; empty when none came.
    QString esperaJanela(const QString &titulo, int ms = 15000);
    // True when no visible window of the program matches within ms.
    bool esperaSumir(const QString &titulo, int ms = 15000);
    // The visible windows of the program whose title matches, now.
    QStringList janelas(const QString &titulo) const;
    QString janelaPrincipal();
    QString tituloDe(const QString &janela) const;

    // Real input, through the X server: the window is given the focus first (as a click on it
    // would), then the keys go to whatever has the focus.
    void ativa(const QString &janela);
    void tecla(const QString &janela, const QString &teclas);
    void digita(const QString &janela, const QString &texto);
    void clica(const QString &janela, QPoint ponto);
    // True once that window is no longer visible (within ms).
    bool esperaFechar(const QString &janela, int ms = 15000);
    // A book seal through the clipboard, logged in on the main window: "Livro", "Sim" to the
    // seal's question, "Não" to the traslado's; false (with erro()) when a window never came or
    // stayed open.
    bool selaLivroSemTraslado();

    // The window manager's ways of closing a window, as the clerk uses them: a click on the close
    // box of the window's frame; Alt+F4; the window menu (Alt+Space) and its "Close" entry.
    void clicaCaixaFechar(const QString &janela);
    void altF4(const QString &janela);
    void fechaPeloMenu(const QString &janela);
    // Minimises the window through the window manager (as its frame's button or the task bar).
    void minimiza(const QString &janela);

    // Puts a text on the desktop's clipboard (owned by xclip until another program takes it).
    bool defineAreaTransferencia(const QString &texto);

    // The window manager's allowed actions for the window (_NET_WM_ALLOWED_ACTIONS), e.g.
    // "_NET_WM_ACTION_CLOSE".
    QStringList acoesPermitidas(const QString &janela) const;
    // The window's state atoms (_NET_WM_STATE), e.g. "_NET_WM_STATE_HIDDEN".
    QStringList estadoJanela(const QString &janela) const;

    // A screenshot of the whole screen into the test's output folder (TAVOLIN_CAPTURAS or the
    // working folder); returns its path.
    QString captura(const QString &nome);

    // Sends a signal to the program.
    void sinal(int numero);
    // Waits for the program to end; false when it still runs after ms.
    bool esperaFim(int ms = 20000);
    int codigoSaida() const;
    // The exit code and what the program wrote to its error output, for a failed check.
    QString relatoSaida();
    // Ends the program through "Sair" (Alt+X) on the main window and waits for it.
    bool encerra();
    // What the program wrote on its standard error.
    QString saidaErro();

    // The stock's line of a seal: number, code, state ("livre", "reservado", "usado",
    // "devolvido") and the state's data.
    QStringList linhaEstoque(const QString &numero) const;
    QString estadoSelo(const QString &numero) const;
    // Count of seals per state ("livre: 19" ... as nerix-estoque resumo prints).
    QString resumoEstoque() const;
    // The rows of RASTRO, by ID. Only once the program has ended.
    QList<LinhaRastro> rastro();
    // One key of the settings file ("GERAL/LastAto"), as written.
    QString valorIni(const QString &chave) const;

    // Runs a tool with the desktop's DISPLAY; its standard output.
    QString roda(const QString &programa, const QStringList &args, int *codigo = nullptr) const;

private:
    int m_selos;
    QString m_tela;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QProcess> m_programa;
    QString m_erro;
    QString m_principal;
    QByteArray m_saidaErro;
};
