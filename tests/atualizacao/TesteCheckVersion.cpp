// The version check against the loopback FTP servers, and the background thread's hand-off.
#include "ServidorFtpTeste.h"

#include "atualizacao/ServidoresAtualizacao.h"
#include "atualizacao/uCheckNewVersion.h"
#include "config/Configuracao.h"

#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace ServidorFtpTeste;

namespace {
const QString Conta = QStringLiteral("verifica");
const QString Senha = QStringLiteral("verifica-teste");
const QString Produto = QStringLiteral("TAVOLIN.Ver");
}  // namespace

// Each test runs with the process's working directory set to m_trabalho, so any version file the
// check downloads can be looked for there by name.
class TesteCheckVersion : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void servidores_data();
    void servidores();
    void versaoNova_data();
    void versaoNova();
    void primarioRecusaSecundarioResponde_data();
    void primarioRecusaSecundarioResponde();
    void semInternetNenhumServidor();
    void arquivoAnteriorSubstituido();
    void threadEntregaNaThreadDaJanela();
    void threadSemJanelaNadaEntrega();

private:
    // The secondary is always loopback server 2 with the test account, so each test only has to
    // vary the primary.
    ParServidores par(const ServidorAtualizacao &primario) const
    {
        return ParServidores{primario, Servidor(2, Conta, Senha)};
    }
    // Made the current directory in initTestCase; init removes Produto from it before each test,
    // and servidores and the thread tests write Tavolin.ini into it.
    QTemporaryDir m_trabalho;
    // Holds the directory that was current before initTestCase switched to m_trabalho.
    QString m_anterior;
};

void TesteCheckVersion::initTestCase()
{
    EXIGE_SERVIDOR_FTP();
    QVERIFY(m_trabalho.isValid());
    m_anterior = QDir::currentPath();
    // From here on, relative paths used by TCheckVersion resolve inside m_trabalho, which is what
    // versaoNova and semInternetNenhumServidor check with m_trabalho.filePath(Produto).
    QDir::setCurrent(m_trabalho.path());
}

// Resets shared state before each test so that a version file left by one test cannot decide the
// result of the next. Internet is forced on and the connection counter starts at zero, so
// Conexoes() counts only this test's connections.
void TesteCheckVersion::init()
{
    Limpa(Conta);
    QFile::remove(m_trabalho.filePath(Produto));
    VerificacaoTeste::DefineInternet(true);
    VerificacaoTeste::ZeraConexoes();
}

// Passing std::nullopt drops the internet value forced in init. The empty path undoes any settings
// file chosen by servidores or the thread tests.
void TesteCheckVersion::cleanup()
{
    VerificacaoTeste::DefineInternet(std::nullopt);
    DefineArquivoConfiguracao(QString());
}

// Each expected list holds eight fields: host, port, user and password of the primary, then the
// same for the secondary. Tavolin and Quelo in any case get ServidorPadrao1 on port 21, then
// ServidorPadrao2 on 8224; other products get 2, then 3. A key missing from the settings falls
// back alone: Porta2 becomes 8224, and Senha2 stays empty. Porta1=abc is not a number and
// Porta2=70000 is above 65535, so both take the default.
void TesteCheckVersion::servidores_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("produto");
    QTest::addColumn<QStringList>("esperado");  // host1 porta1 usr1 psw1 host2 porta2 usr2 psw2
    QTest::newRow("defaults, Tavolin: maker's server then second")
        << QByteArray() << Produto
        << QStringList{ServidorPadrao1, "21", "", "", ServidorPadrao2, "8224", "", ""};
    QTest::newRow("defaults, Quelo in lower case")
        << QByteArray() << "quelo.ver" << QStringList{ServidorPadrao1, "21", "", "", ServidorPadrao2, "8224", "", ""};
    QTest::newRow("defaults, other product: second then third")
        << QByteArray() << "BRAVIK.Ver"
        << QStringList{ServidorPadrao2, "8224", "", "", ServidorPadrao3, "8224", "", ""};
    QTest::newRow("settings")
        << QByteArray("[ATUALIZACAO]\r\nServidor1=ftp.exemplo.com\r\nPorta1=2100\r\nUsuario1=ana\r\nSenha1=s e\r\n"
                      "Servidor2=https://exemplo.com/tavolin\r\nUsuario2=bia\r\n")
        << Produto << QStringList{"ftp.exemplo.com", "2100", "ana", "s e", "https://exemplo.com/tavolin", "8224", "bia", ""};
    QTest::newRow("bad port gives the default")
        << QByteArray("[ATUALIZACAO]\r\nPorta1=abc\r\nPorta2=70000\r\n") << Produto
        << QStringList{ServidorPadrao1, "21", "", "", ServidorPadrao2, "8224", "", ""};
}

void TesteCheckVersion::servidores()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, produto);
    QFETCH(QStringList, esperado);
    // Removed first so that rows with an empty ini run with no settings file at all, rather than
    // with the previous row's file.
    const QString arquivo = m_trabalho.filePath(QStringLiteral("Tavolin.ini"));
    QFile::remove(arquivo);
    if (!ini.isEmpty())
        QVERIFY(Grava(arquivo, ini));
    DefineArquivoConfiguracao(arquivo);
    const ParServidores p = ServidoresAtualizacao(produto);
    const QStringList obtido{p.primario.host, QString::number(p.primario.porta), p.primario.usr, p.primario.psw,
                             p.secundario.host, QString::number(p.secundario.porta), p.secundario.usr, p.secundario.psw};
    QCOMPARE(obtido, esperado);
}

// The first line of the server's file is compared as a key against atual. For example, "002000010"
// over "002000009" gives true. "3" also gives true, because its first character '3' sorts above
// '0'. An empty first line, an empty file or a missing file gives false.
void TesteCheckVersion::versaoNova_data()
{
    QTest::addColumn<bool>("haArquivo");
    QTest::addColumn<QByteArray>("conteudo");
    QTest::addColumn<QString>("atual");
    QTest::addColumn<bool>("esperado");
    QTest::newRow("newer") << true << QByteArray("002000010\r\n") << "002000009" << true;
    QTest::newRow("older") << true << QByteArray("002000009\r\n") << "002000010" << false;
    QTest::newRow("equal") << true << QByteArray("002000002") << "002000002" << false;
    QTest::newRow("only the first line counts") << true << QByteArray("002000001\n999999999\n") << "002000002" << false;
    QTest::newRow("not key form shows the button") << true << QByteArray("3\n") << "002000002" << true;
    QTest::newRow("empty first line") << true << QByteArray("\n999999999\n") << "002000002" << false;
    QTest::newRow("empty file") << true << QByteArray() << "002000002" << false;
    QTest::newRow("no version file") << false << QByteArray() << "002000002" << false;
}

void TesteCheckVersion::versaoNova()
{
    QFETCH(bool, haArquivo);
    QFETCH(QByteArray, conteudo);
    QFETCH(QString, atual);
    QFETCH(bool, esperado);
    if (haArquivo)
        QVERIFY(Grava(Pasta(1, Conta) + "/" + Produto, conteudo));
    // A newer key on the secondary must not count: the primary answered.
    QVERIFY(Grava(Pasta(2, Conta) + "/" + Produto, "999999999\n"));
    // The account's version file is placed only on the primary, server 1; par supplies server 2 as
    // the secondary.
    TCheckVersion c(Produto, atual, par(Servidor(1, Conta, Senha)));
    QCOMPARE(c.TemVersaoNova(), esperado);
    // A single connection shows the primary answered, even when it had no file. In the "no version
    // file" row the result is false, although the secondary holds 999999999.
    QCOMPARE(VerificacaoTeste::Conexoes(), 1);
    // Index 0 of host and index 1 of porta show that the pair is held in arrays, primary first and
    // secondary second.
    QCOMPARE(c.host[0], QStringLiteral("127.0.0.1"));
    QCOMPARE(c.porta[1], Porta(2));
    // The version file stays in the working directory.
    QCOMPARE(QFile::exists(m_trabalho.filePath(Produto)), haArquivo);
}

// The primary fails in two ways: nothing listens on its port, or the real port refuses the wrong
// password.
void TesteCheckVersion::primarioRecusaSecundarioResponde_data()
{
    QTest::addColumn<int>("portaPrimario");
    QTest::addColumn<QString>("senhaPrimario");
    QTest::newRow("nothing listens") << PortaFechada() << Senha;
    QTest::newRow("login refused") << Porta(1) << "wrong";
}

void TesteCheckVersion::primarioRecusaSecundarioResponde()
{
    QFETCH(int, portaPrimario);
    QFETCH(QString, senhaPrimario);
    QVERIFY(Grava(Pasta(1, Conta) + "/" + Produto, "001000000\n"));
    QVERIFY(Grava(Pasta(2, Conta) + "/" + Produto, "002000003\n"));
    ServidorAtualizacao primario{QStringLiteral("127.0.0.1"), portaPrimario, Conta, senhaPrimario};
    TCheckVersion c(Produto, QStringLiteral("002000002"), par(primario));
    // Only the secondary's 002000003 is above 002000002, since the primary's 001000000 is not, so
    // true proves the answer came from server 2. Two connections show that both servers were
    // tried.
    QVERIFY(c.TemVersaoNova());
    QCOMPARE(VerificacaoTeste::Conexoes(), 2);

    // Both refusing: false, quietly.
    TCheckVersion nenhum(Produto, QStringLiteral("002000002"),
                         ParServidores{primario, ServidorAtualizacao{QStringLiteral("127.0.0.1"), PortaFechada(), Conta, Senha}});
    QVERIFY(!nenhum.TemVersaoNova());
}

// With internet forced off, no connection is opened and nothing is downloaded, although the
// primary holds 999999999.
void TesteCheckVersion::semInternetNenhumServidor()
{
    QVERIFY(Grava(Pasta(1, Conta) + "/" + Produto, "999999999\n"));
    VerificacaoTeste::DefineInternet(false);
    TCheckVersion c(Produto, QStringLiteral("002000002"), par(Servidor(1, Conta, Senha)));
    QVERIFY(!c.TemVersaoNova());
    QCOMPARE(VerificacaoTeste::Conexoes(), 0);
    QVERIFY(!QFile::exists(m_trabalho.filePath(Produto)));
}

void TesteCheckVersion::arquivoAnteriorSubstituido()
{
    // The stale local file has a key higher than the running one. If it were read instead of being
    // replaced, the result would be true.
    QVERIFY(Grava(m_trabalho.filePath(Produto), "999999999\nvelho\n"));
    QVERIFY(Grava(Pasta(1, Conta) + "/" + Produto, "002000001\n"));
    TCheckVersion c(Produto, QStringLiteral("002000002"), par(Servidor(1, Conta, Senha)));
    QVERIFY(!c.TemVersaoNova());
    QFile f(m_trabalho.filePath(Produto));
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The download replaces the whole file byte for byte, including the "velho" line, and
    // 002000001 is under 002000002.
    QCOMPARE(f.readAll(), QByteArray("002000001\n"));
}

void TesteCheckVersion::threadEntregaNaThreadDaJanela()
{
    // The servers from the settings file; this test program has no version record: key 000000000.
    const QString arquivo = m_trabalho.filePath(QStringLiteral("Tavolin.ini"));
    QVERIFY(Grava(arquivo, QStringLiteral("[ATUALIZACAO]\r\nServidor1=127.0.0.1\r\nPorta1=%1\r\nUsuario1=%2\r\nSenha1=%3\r\n"
                                          "Servidor2=127.0.0.1\r\nPorta2=%4\r\n")
                               .arg(Porta(1)).arg(Conta, Senha).arg(Porta(2)).toUtf8()));
    DefineArquivoConfiguracao(arquivo);
    // The program whose version is checked is this test executable; the comment above gives its
    // key as 000000000.
    VerificacaoTeste::DefinePrograma(QCoreApplication::applicationFilePath());

    // Two rounds against key 000000000: 000000001 must deliver true, and an equal key must deliver
    // false.
    for (const auto &[linha, esperado] : {std::pair{QByteArray("000000001\n"), true}, std::pair{QByteArray("000000000\n"), false}}) {
        QVERIFY(Grava(Pasta(1, Conta) + "/" + Produto, linha));
        QObject janela;
        // valor starts at the opposite of the expected value, so a callback that never sets it
        // fails the comparison.
        bool recebido = false, valor = !esperado;
        QThread *thread = nullptr;
        // The callback must run on the application's main thread, as the comparison of thread
        // below checks, even though the check itself runs in the background.
        TVerificaAtu *t = TVerificaAtu::Inicia(&janela, [&](bool nova) {
            recebido = true;
            valor = nova;
            thread = QThread::currentThread();
        });
        // The QPointer becomes null once t is deleted, which shows that the object frees itself
        // after delivering.
        QPointer<TVerificaAtu> vivo(t);
        QTRY_VERIFY_WITH_TIMEOUT(recebido, 30000);
        QCOMPARE(valor, esperado);
        QCOMPARE(thread, QCoreApplication::instance()->thread());
        // It frees itself.
        QTRY_VERIFY_WITH_TIMEOUT(vivo.isNull(), 30000);
    }
}

void TesteCheckVersion::threadSemJanelaNadaEntrega()
{
    QVERIFY(Grava(Pasta(1, Conta) + "/" + Produto, "999999999\n"));
    VerificacaoTeste::DefinePrograma(QCoreApplication::applicationFilePath());
    const QString arquivo = m_trabalho.filePath(QStringLiteral("Tavolin.ini"));
    QVERIFY(Grava(arquivo, QStringLiteral("[ATUALIZACAO]\r\nServidor1=127.0.0.1\r\nPorta1=%1\r\nUsuario1=%2\r\nSenha1=%3\r\n")
                               .arg(Porta(1)).arg(Conta, Senha).toUtf8()));
    DefineArquivoConfiguracao(arquivo);
    bool recebido = false;
    auto *janela = new QObject;
    // Only Servidor1 is configured, and it holds a newer key, so a delivery would report true if
    // it were not suppressed.
    TVerificaAtu *t = TVerificaAtu::Inicia(janela, [&](bool) { recebido = true; });
    delete janela;  // the window is gone before the result arrives
    QPointer<TVerificaAtu> vivo(t);
    QTRY_VERIFY_WITH_TIMEOUT(vivo.isNull(), 30000);
    // Any call still queued after t is gone is processed here; if one arrived, recebido would be
    // true.
    QCoreApplication::processEvents();
    QVERIFY(!recebido);
}

QTEST_GUILESS_MAIN(TesteCheckVersion)
#include "TesteCheckVersion.moc"
