// The update window end to end against the loopback FTP servers, with the questions and boxes
// answered through the test seams: the questions, the signed download, the unpacking into
// "Update", every refusal, closing mid-download; the window's controls; the progress line.
#include "PacoteTeste.h"
#include "ServidorFtpTeste.h"

#include "atualizacao/TrocaPrograma.h"
#include "atualizacao/uAtualizaVersao.h"
#include "config/Configuracao.h"
#include "ui/CaixaMensagem.h"
#include "ui/Utilitarios.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMovie>
#include <QProgressBar>
#include <QRandomGenerator>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace ServidorFtpTeste;
using Caixa = CaixaMensagemTeste::Registro;

namespace {
// Every server uses this one account; init empties its folders before each test, so no test sees
// another's files.
const QString Conta = QStringLiteral("janela");
const QString Senha = QStringLiteral("janela-teste");
const QString Produto = QStringLiteral("TAVOLIN.Ver");
const QString Arquivo = QStringLiteral("TAVOLIN.ZIP");
// The expected box texts, compared exactly with what CaixaMensagemTeste records. Nova is asked for
// a newer version, Forcar for the same or an older one (see naoNasPerguntas_data).
const QString Nova = QStringLiteral("Uma nova versão foi encontrada.\rDeseja atualizar?");
const QString Forcar = QStringLiteral("Sua versão já se encontra atualizada!\rDeseja forçar a atualização?");
// Shown after a successful install, with only an OK button.
const QString Reinicia = QStringLiteral("Para terminar a atualização, o sistema será reiniciado...");
// Asked after the connection error box when the primary cannot be reached; the second queued
// answer replies to it.
const QString Secundario = QStringLiteral("Erro na conexão com o servidor primário.\r\nDeseja tentar a conexão no servidor secundário?");

// Packages name their program entry after this test binary, so the unpacked file sits where the
// window expects NomeExe.
QString NomePrograma()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

// Keeps the order of the boxes, so one QCOMPARE checks the whole sequence.
QStringList Textos(const QList<Caixa> &caixas)
{
    QStringList t;
    for (const Caixa &c : caixas)
        t << c.texto;
    return t;
}
}  // namespace

// Qt Test runs initTestCase once, then init, one test slot and cleanup for each slot; a _data slot
// feeds its rows to the slot of the same name. All tests share the working folder m_trabalho,
// where the tests look for the downloads and Update.
class TesteAtualizaVersao : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void controles();
    void rotulosMantemCoresSobTema();
    void textoProgresso_data();
    void textoProgresso();
    void taxa_data();
    void taxa();
    void baixaEInstala_data();
    void baixaEInstala();
    void naoNasPerguntas_data();
    void naoNasPerguntas();
    void primarioForaNaoAoSecundario();
    void primarioForaSimAoSecundario();
    void pacoteRecusado_data();
    void pacoteRecusado();
    void semArquivoDeVersao();
    void primeiraLinhaVazia();
    void fecharDuranteDownload();
    void abreAtualizacaoDevolveAtualizou();

private:
    // Publishes on server `n` the version file and, unless `zip` is empty, the archive with the
    // given signature (the right one when `assinatura` is null).
    void publica(int n, const QByteArray &versao, const QList<PacoteTeste::Entrada> &zip,
                 const QByteArray *assinatura = nullptr);
    // Points the configuration at a Tavolin.ini in the working folder. init calls it with
    // Porta(1); single tests switch the primary to a closed or slow port. For example,
    // configura(PortaFechada()) writes Porta1=1 and leaves Porta2 at Porta(2), which is 2122 when
    // TAVOLIN_FTP_PORTA2 is unset.
    void configura(int portaPrimario, int portaSecundario = Porta(2));
    // Keeps the window in m_janela, which cleanup deletes.
    TFrmAtualizacao *abre();
    QString pasta(const QString &nome) const { return m_trabalho.filePath(nome); }
    // True when Update is missing or holds no entries at all, hidden ones included; refused
    // packages must leave nothing behind.
    bool updateVazia() const
    {
        const QDir d(pasta(QStringLiteral("Update")));
        return !d.exists() || d.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System).isEmpty();
    }

    QTemporaryDir m_trabalho;
    QString m_chaveSecreta;
    TFrmAtualizacao *m_janela = nullptr;
};

// The server check comes first, so without the servers nothing else runs.
void TesteAtualizaVersao::initTestCase()
{
    EXIGE_SERVIDOR_FTP();
    QVERIFY(m_trabalho.isValid());
    // The working folder becomes current before any window runs, since the tests expect the
    // version file, the archive and Update to appear in it.
    QDir::setCurrent(m_trabalho.path());
    m_chaveSecreta = QStringLiteral(TAVOLIN_CHAVE_TESTE_SECRETA);
    QVERIFY2(QFile::exists(m_chaveSecreta), qPrintable(m_chaveSecreta));
    // This test program carries the project's version record: its key is the running key.
    QVERIFY(!VersaoArquivo(QCoreApplication::applicationFilePath()).isEmpty());
}

// Removes the plain files in the working folder (downloads and the ini, which configura writes
// again) and Update. It also switches the box seam on and empties it, so Registros lists only this
// test's boxes.
void TesteAtualizaVersao::init()
{
    Limpa(Conta);
    for (const QString &n : QDir(m_trabalho.path()).entryList(QDir::Files | QDir::Hidden))
        QFile::remove(pasta(n));
    QDir(pasta(QStringLiteral("Update"))).removeRecursively();
    CaixaMensagemTeste::Ativa();
    CaixaMensagemTeste::Limpa();
    configura(Porta(1));
}

// The style sheet is reset because rotulosMantemCoresSobTema sets one on the application, and it
// would otherwise reach later tests.
void TesteAtualizaVersao::cleanup()
{
    delete m_janela;
    m_janela = nullptr;
    CaixaMensagemTeste::Desativa();
    DefineArquivoConfiguracao(QString());
    qApp->setStyleSheet(QString());
}

void TesteAtualizaVersao::configura(int portaPrimario, int portaSecundario)
{
    const QString ini = pasta(QStringLiteral("Tavolin.ini"));
    // The lines end in CRLF; both servers get the same account and password.
    QVERIFY(Grava(ini, QStringLiteral("[ATUALIZACAO]\r\nServidor1=127.0.0.1\r\nPorta1=%1\r\nUsuario1=%2\r\nSenha1=%3\r\n"
                                      "Servidor2=127.0.0.1\r\nPorta2=%4\r\nUsuario2=%2\r\nSenha2=%3\r\n")
                           .arg(portaPrimario).arg(Conta, Senha).arg(portaSecundario).toUtf8()));
    DefineArquivoConfiguracao(ini);
}

// Signature cases: a null pointer publishes the right signature, a pointer to a null array
// publishes no .sig file, and anything else publishes those bytes. The right signature is always
// made, so the size check also proves that the test key works.
void TesteAtualizaVersao::publica(int n, const QByteArray &versao, const QList<PacoteTeste::Entrada> &zip,
                                  const QByteArray *assinatura)
{
    const QString p = Pasta(n, Conta) + QLatin1Char('/');
    QVERIFY(Grava(p + Produto, versao));
    // With no entries, only the version file is published.
    if (zip.isEmpty())
        return;
    const QString erro = PacoteTeste::CriaZip(p + Arquivo, zip);
    QVERIFY2(erro.isEmpty(), qPrintable(erro));
    const QByteArray certa = PacoteTeste::Assina(p + Arquivo, m_chaveSecreta);
    QCOMPARE(certa.size(), 64);
    if (!assinatura)
        QVERIFY(Grava(p + Arquivo + ".sig", certa));
    else if (!assinatura->isNull())
        QVERIFY(Grava(p + Arquivo + ".sig", *assinatura));
}

// The product and archive names are set before the window is shown and checked.
TFrmAtualizacao *TesteAtualizaVersao::abre()
{
    m_janela = new TFrmAtualizacao;
    m_janela->NomeProduto = Produto;
    m_janela->NomeArquivo = Arquivo;
    m_janela->show();
    return m_janela;
}

// Checks the window's fixed layout and its state before any check has run: the download labels and
// clip are hidden and Atualizou is false.
void TesteAtualizaVersao::controles()
{
    TFrmAtualizacao *j = abre();
    QCOMPARE(j->windowTitle(), QStringLiteral("Atualização"));
    QCOMPARE(j->size(), QSize(354, 201));
    QCOMPARE(j->font().pixelSize(), 11);
    QCOMPARE(j->lblMsg->text(), QStringLiteral("Para verificar se existem atualizações, é necessário uma conexão com a Internet. "
                                               "Clique no botão abaixo para verificar se existe uma nova versão para o seu sistema."));
    QVERIFY(j->lblMsg->wordWrap());
    QCOMPARE(j->BtnVerifica->text(), QStringLiteral("Verificar agora..."));
    QCOMPARE(j->BtnVerifica->size(), QSize(160, 37));
    for (QLabel *l : {j->lblBaixando1, j->lblBaixando2}) {
        QCOMPARE(l->text(), QStringLiteral("BAIXANDO A NOVA VERSÃO..."));
        QVERIFY(l->isHidden());
        QVERIFY(l->font().bold());
        QCOMPARE(l->font().pixelSize(), 19);
    }
    // The second label is a shadow, offset by 3 px on each axis.
    QCOMPARE(j->lblBaixando2->pos(), j->lblBaixando1->pos() + QPoint(3, 3));
    QVERIFY(j->Animate1->isHidden());
    QCOMPARE(j->Animate1->size(), QSize(272, 60));
    QCOMPARE(j->gauge->height(), 12);
    QCOMPARE(j->gauge->width(), 354);
    // The gauge must end above the status bar, with no overlap.
    QVERIFY(j->gauge->geometry().bottom() < j->StatusBar1->geometry().top());
    QCOMPARE(j->StatusBar1->text(), QString());
    QVERIFY(!j->Atualizou);

    // The clip is ours, carried as a resource, and moves.
    QMovie clipe(QStringLiteral(":/atualizacao/AniDnl.gif"));
    QVERIFY(clipe.isValid());
    QVERIFY(clipe.frameCount() > 1);
    QVERIFY(clipe.jumpToFrame(0));
    QCOMPARE(clipe.currentImage().size(), QSize(272, 60));
}

// grab renders each label under the application style sheet. It needs a pure blue pixel in
// lblBaixando1 and a 192 grey one in lblBaixando2, and no pure green anywhere, so the labels' own
// colours must win over the theme's QLabel and QWidget rules.
void TesteAtualizaVersao::rotulosMantemCoresSobTema()
{
    // A theme that colours every label green and paints windows dark.
    qApp->setStyleSheet(QStringLiteral("QLabel { color: #00ff00; background: #202020; } QWidget { color: #00ff00; }"));
    TFrmAtualizacao *j = abre();
    for (auto [rotulo, cor] : {std::pair{j->lblBaixando1, QColor(0, 0, 255)}, std::pair{j->lblBaixando2, QColor(192, 192, 192)}}) {
        rotulo->show();
        const QImage imagem = rotulo->grab().toImage();
        bool temCor = false, temVerde = false;
        for (int y = 0; y < imagem.height(); ++y)
            for (int x = 0; x < imagem.width(); ++x) {
                const QColor c = imagem.pixelColor(x, y);
                temCor |= c == cor;
                temVerde |= c == QColor(0, 255, 0);
            }
        QVERIFY2(temCor, qPrintable(rotulo->objectName()));
        QVERIFY2(!temVerde, qPrintable(rotulo->objectName()));
    }
}

// Uses Brazilian Portuguese: comma decimals and dot thousands for the rate, two decimals, and
// counts with no separators. For example, 12345.678 gives "12.345,68" and 0.005 gives "0,01". The
// largest row uses the top quint32 value.
void TesteAtualizaVersao::textoProgresso_data()
{
    QTest::addColumn<qint64>("recebidos");
    QTest::addColumn<quint32>("total");
    QTest::addColumn<double>("taxa");
    QTest::addColumn<QString>("texto");
    QTest::newRow("start") << qint64(0) << quint32(0) << 0.0 << " Recebendo 0 de 0  -    (0,00 Kb/s)";
    QTest::newRow("middle") << qint64(1024) << quint32(2048) << 1.5 << " Recebendo 1024 de 2048  -    (1,50 Kb/s)";
    QTest::newRow("no separators in counts, rate with thousands")
        << qint64(52428800) << quint32(52428800) << 12345.678 << " Recebendo 52428800 de 52428800  -    (12.345,68 Kb/s)";
    QTest::newRow("largest total") << qint64(4294967295) << quint32(4294967295) << 0.005 << " Recebendo 4294967295 de 4294967295  -    (0,01 Kb/s)";
}

void TesteAtualizaVersao::textoProgresso()
{
    QFETCH(qint64, recebidos);
    QFETCH(quint32, total);
    QFETCH(double, taxa);
    QFETCH(QString, texto);
    QCOMPARE(TextoProgresso(recebidos, total, taxa, QLocale(QLocale::Portuguese, QLocale::Brazil)), texto);
}

// The rate is in KB per second. For example, 1048576 bytes are 1024 KB, and in 500 ms that gives
// 2048. With zero ms the previous rate is returned unchanged.
void TesteAtualizaVersao::taxa_data()
{
    QTest::addColumn<qint64>("recebidos");
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<double>("anterior");
    QTest::addColumn<double>("esperada");
    QTest::newRow("1 KB in 1 s") << qint64(1024) << qint64(1000) << 0.0 << 1.0;
    QTest::newRow("1 MB in 0.5 s") << qint64(1048576) << qint64(500) << 0.0 << 2048.0;
    QTest::newRow("no time passed keeps the last rate") << qint64(5000) << qint64(0) << 7.25 << 7.25;
}

void TesteAtualizaVersao::taxa()
{
    QFETCH(qint64, recebidos);
    QFETCH(qint64, ms);
    QFETCH(double, anterior);
    QFETCH(double, esperada);
    QCOMPARE(TaxaTransferencia(recebidos, ms, anterior), esperada);
}

// The version text ends in CRLF here. A newer version asks Nova with a question icon; the same
// version asks Forcar with a warning icon.
void TesteAtualizaVersao::baixaEInstala_data()
{
    QTest::addColumn<QByteArray>("versao");
    QTest::addColumn<QString>("pergunta");
    QTest::addColumn<int>("icone");
    QTest::newRow("newer version") << QByteArray("002000003\r\n") << Nova << int(QMessageBox::Question);
    QTest::newRow("forced same version") << QByteArray("002000002\r\n") << Forcar << int(QMessageBox::Warning);
}

// Runs the whole path from a button click: one Yes answers the question, then the archive is
// downloaded, checked and unpacked into Update, and the restart box ends the run.
void TesteAtualizaVersao::baixaEInstala()
{
    QFETCH(QByteArray, versao);
    QFETCH(QString, pergunta);
    QFETCH(int, icone);
    const QByteArray programa("novo programa\n");
    // One program entry and one nested file, with the right signature.
    publica(1, versao, {{NomePrograma().toUtf8(), programa}, {"leiame/notas.txt", "notas"}});
    // A stale file beside the unpacked ones stays; the program file is replaced.
    QVERIFY(QDir().mkpath(pasta("Update")));
    // An old copy of the program already sits in Update and must be overwritten.
    QVERIFY(Grava(pasta("Update/") + NomePrograma(), "velho"));

    TFrmAtualizacao *j = abre();
    CaixaMensagemTeste::Enfileira(QMessageBox::Yes);
    QTest::mouseClick(j->BtnVerifica, Qt::LeftButton);

    const QList<Caixa> caixas = CaixaMensagemTeste::Registros();
    QCOMPARE(Textos(caixas), (QStringList{pergunta, Reinicia}));
    QCOMPARE(caixas.at(0).titulo, QStringLiteral("Versão atualizada"));
    QCOMPARE(int(caixas.at(0).icone), icone);
    QCOMPARE(caixas.at(0).botoes, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(caixas.at(1).titulo, QApplication::applicationDisplayName());
    QCOMPARE(caixas.at(1).botoes, QMessageBox::StandardButtons(QMessageBox::Ok));
    QVERIFY(j->Atualizou);
    // After success the window hides itself, with the download labels and clip still shown and the
    // clip stopped.
    QVERIFY(!j->isVisible());
    QVERIFY(!j->BtnVerifica->isEnabled());
    QVERIFY(j->lblMsg->isHidden());
    QVERIFY(!j->lblBaixando1->isHidden() && !j->lblBaixando2->isHidden() && !j->Animate1->isHidden());
    QCOMPARE(j->Clipe->state(), QMovie::NotRunning);
    // BytesTotal must equal the size of the archive on the server.
    QCOMPARE(j->BytesTotal, quint32(QFileInfo(Pasta(1, Conta) + "/" + Arquivo).size()));
    QCOMPARE(j->host1, QStringLiteral("127.0.0.1"));
    QCOMPARE(j->porta2, Porta(2));
    QCOMPARE(j->NomeExe, NomePrograma());

    QFile novo(pasta("Update/") + NomePrograma());
    QVERIFY(novo.open(QIODevice::ReadOnly));
    QCOMPARE(novo.readAll(), programa);
    QVERIFY(QFile::exists(pasta("Update/leiame/notas.txt")));
    // The downloaded archive stays in the working folder, byte for byte as large as the server's
    // copy.
    QVERIFY(QFile::exists(pasta(Arquivo)));
    QCOMPARE(QFileInfo(pasta(Arquivo)).size(), QFileInfo(Pasta(1, Conta) + "/" + Arquivo).size());
    // The window closed itself: the last status is the closing's.
    QCOMPARE(j->StatusBar1->text(), QStringLiteral(" Aguarde..."));
    // The gauge ends full.
    QCOMPARE(j->gauge->value(), j->gauge->maximum());
    // The unpacked file has no version record: nothing newer to swap in.
    QVERIFY(!TemAtualizacaoBaixada(QCoreApplication::applicationFilePath()));
}

// No CRLF here. An older version also gets Forcar.
void TesteAtualizaVersao::naoNasPerguntas_data()
{
    QTest::addColumn<QByteArray>("versao");
    QTest::addColumn<QString>("pergunta");
    QTest::newRow("newer") << QByteArray("002000003") << Nova;
    QTest::newRow("same") << QByteArray("002000002") << Forcar;
    QTest::newRow("older") << QByteArray("002000001") << Forcar;
}

// A No to the question closes the window with only the version file downloaded: no archive and no
// Update folder.
void TesteAtualizaVersao::naoNasPerguntas()
{
    QFETCH(QByteArray, versao);
    QFETCH(QString, pergunta);
    publica(1, versao, {{NomePrograma().toUtf8(), "x"}});
    TFrmAtualizacao *j = abre();
    CaixaMensagemTeste::Enfileira(QMessageBox::No);
    j->VerificaAtualizacao();
    QCOMPARE(Textos(CaixaMensagemTeste::Registros()), QStringList{pergunta});
    QVERIFY(!j->isVisible());
    QVERIFY(!j->Atualizou);
    QVERIFY(!QFile::exists(pasta(Arquivo)));
    QVERIFY(!QDir(pasta("Update")).exists());
    // The version file was downloaded and stays.
    QVERIFY(QFile::exists(pasta(Produto)));
}

// With nothing listening on port 1, the first box is the connection error; Ok answers it and No
// answers the offer of the secondary. "Erro na conexão: " is 17 characters, so a longer text
// proves a detail follows. The window stays open with its button disabled and nothing downloaded.
void TesteAtualizaVersao::primarioForaNaoAoSecundario()
{
    configura(PortaFechada());
    publica(2, "002000003", {{NomePrograma().toUtf8(), "x"}});
    TFrmAtualizacao *j = abre();
    CaixaMensagemTeste::Enfileira(QMessageBox::Ok);
    CaixaMensagemTeste::Enfileira(QMessageBox::No);
    j->VerificaAtualizacao();
    const QList<Caixa> caixas = CaixaMensagemTeste::Registros();
    QCOMPARE(caixas.size(), 2);
    QVERIFY2(caixas.at(0).texto.startsWith(QStringLiteral("Erro na conexão: ")) && caixas.at(0).texto.size() > 17,
             qPrintable(caixas.at(0).texto));
    QCOMPARE(caixas.at(1).texto, Secundario);
    QCOMPARE(caixas.at(1).titulo, QStringLiteral("Erro na conexão"));
    QCOMPARE(caixas.at(1).icone, QMessageBox::Warning);
    QVERIFY(j->isVisible());
    QVERIFY(!j->BtnVerifica->isEnabled());
    QCOMPARE(j->StatusBar1->text(), QString());
    QVERIFY(!QFile::exists(pasta(Produto)));
}

// Ok to the error, Yes to the secondary, Yes to the update: four boxes. The first is not compared
// exactly, and the installed file must come from the secondary.
void TesteAtualizaVersao::primarioForaSimAoSecundario()
{
    configura(PortaFechada());
    publica(2, "002000003", {{NomePrograma().toUtf8(), "do secundario"}});
    TFrmAtualizacao *j = abre();
    for (auto r : {QMessageBox::Ok, QMessageBox::Yes, QMessageBox::Yes})
        CaixaMensagemTeste::Enfileira(r);
    j->VerificaAtualizacao();
    const QStringList textos = Textos(CaixaMensagemTeste::Registros());
    QCOMPARE(textos.size(), 4);
    QCOMPARE(textos.mid(1), (QStringList{Secundario, Nova, Reinicia}));
    QVERIFY(j->Atualizou);
    QFile novo(pasta("Update/") + NomePrograma());
    QVERIFY(novo.open(QIODevice::ReadOnly));
    QCOMPARE(novo.readAll(), QByteArray("do secundario"));
}

// A null assinatura (QByteArray()) differs from an empty one (QByteArray("")); pacoteRecusado maps
// them to the right signature and to no signature file. Only the first 30 characters of
// TextoSemAssinatura are compared. Rows cover 64 wrong bytes, a 10-byte file, "../" and absolute
// names, and a link "sai" to ".." followed by a file written through it.
void TesteAtualizaVersao::pacoteRecusado_data()
{
    QTest::addColumn<QList<PacoteTeste::Entrada>>("entradas");
    QTest::addColumn<QByteArray>("assinatura");  // null: the right one; empty: no file on the server
    QTest::addColumn<bool>("adultera");           // the archive changed after signing
    QTest::addColumn<QString>("mensagem");        // the start of the message
    const QList<PacoteTeste::Entrada> bom{{NomePrograma().toUtf8(), "novo"}};
    QTest::newRow("tampered archive") << bom << QByteArray() << true << TextoAssinaturaInvalida;
    QTest::newRow("missing signature") << bom << QByteArray("") << false << TextoSemAssinatura.left(30);
    QTest::newRow("signature of other bytes") << bom << QByteArray(64, 'x') << false << TextoAssinaturaInvalida;
    QTest::newRow("short signature file") << bom << QByteArray(10, 'x') << false << TextoAssinaturaInvalida;
    QTest::newRow("zip-slip entry")
        << QList<PacoteTeste::Entrada>{{NomePrograma().toUtf8(), "novo"}, {"../fora.txt", "fora"}} << QByteArray() << false
        << TextoEntradaInsegura;
    QTest::newRow("absolute entry")
        << QList<PacoteTeste::Entrada>{{NomePrograma().toUtf8(), "novo"}, {"/tmp/tavolin-fora-absoluto.txt", "fora"}}
        << QByteArray() << false << TextoEntradaInsegura;
    QTest::newRow("link leaving the folder")
        << QList<PacoteTeste::Entrada>{{"sai", "..", true}, {"sai/fora.txt", "fora"}, {NomePrograma().toUtf8(), "novo"}}
        << QByteArray() << false << TextoEntradaInsegura;
    QTest::newRow("not a zip") << QList<PacoteTeste::Entrada>{} << QByteArray() << false
                               << QStringLiteral("Erro na descompactação do arquivo!");
}

// Each row answers Yes to Nova and expects exactly one refusal box after it, no install, an empty
// Update, and no file written outside it.
void TesteAtualizaVersao::pacoteRecusado()
{
    QFETCH(QList<PacoteTeste::Entrada>, entradas);
    QFETCH(QByteArray, assinatura);
    QFETCH(bool, adultera);
    QFETCH(QString, mensagem);
    const QString servidor = Pasta(1, Conta) + QLatin1Char('/');
    // The empty entry list stands for the non-archive row: its bytes are signed correctly, so only
    // the unpacking can fail.
    if (entradas.isEmpty()) {
        // Signed, but not an archive at all.
        QVERIFY(Grava(servidor + Produto, "002000003"));
        QVERIFY(Grava(servidor + Arquivo, "isto nao e um zip"));
        QVERIFY(Grava(servidor + Arquivo + ".sig", PacoteTeste::Assina(servidor + Arquivo, m_chaveSecreta)));
    } else {
        const QByteArray *a = assinatura.isNull() ? nullptr : &assinatura;
        const QByteArray semArquivo;  // null: no signature file on the server
        // For example, the "missing signature" row has an empty but non-null array, so publica
        // gets &semArquivo and writes no .sig.
        publica(1, "002000003", entradas, assinatura.isEmpty() && !assinatura.isNull() ? &semArquivo : a);
    }
    // One byte appended after signing makes the signature no longer match the file.
    if (adultera) {
        QFile f(servidor + Arquivo);
        QVERIFY(f.open(QIODevice::Append));
        f.write("!");
    }
    TFrmAtualizacao *j = abre();
    CaixaMensagemTeste::Enfileira(QMessageBox::Yes);
    j->VerificaAtualizacao();
    const QStringList textos = Textos(CaixaMensagemTeste::Registros());
    QCOMPARE(textos.size(), 2);
    QCOMPARE(textos.at(0), Nova);
    QVERIFY2(textos.at(1).startsWith(mensagem), qPrintable(textos.at(1)));
    QVERIFY(!j->Atualizou);
    QVERIFY(updateVazia());
    QVERIFY(!QFile::exists(QStringLiteral("/tmp/tavolin-fora-absoluto.txt")));
    // "../fora.txt" unpacked under Update would land in the working folder, so both escape targets
    // are checked.
    QVERIFY(!QFile::exists(pasta("fora.txt")));
}

// Nothing is published, since init emptied the folders, so the version download fails. One
// critical box is expected and the window stays open.
void TesteAtualizaVersao::semArquivoDeVersao()
{
    // The version file's download error is not the window's: it reaches the general error report.
    TFrmAtualizacao *j = abre();
    QTest::mouseClick(j->BtnVerifica, Qt::LeftButton);
    const QList<Caixa> caixas = CaixaMensagemTeste::Registros();
    QCOMPARE(caixas.size(), 1);
    QCOMPARE(caixas.at(0).icone, QMessageBox::Critical);
    QVERIFY(!caixas.at(0).texto.isEmpty());
    QVERIFY(j->isVisible());
    QVERIFY(!QFile::exists(pasta(Produto)));
}

// With an empty first line no question is asked, the status reads complete, and the archive is
// never fetched.
void TesteAtualizaVersao::primeiraLinhaVazia()
{
    publica(1, "\r\n002000003\r\n", {{NomePrograma().toUtf8(), "x"}});
    TFrmAtualizacao *j = abre();
    j->VerificaAtualizacao();
    QVERIFY(CaixaMensagemTeste::Registros().isEmpty());
    QVERIFY(j->isVisible());
    QCOMPARE(j->StatusBar1->text(), QStringLiteral(" Transferência completa!"));
    QVERIFY(!QFile::exists(pasta(Arquivo)));
}

// At 1 MB/s a 6 MB archive takes seconds, leaving time to close the window mid-transfer. Random
// bytes from seed 7 keep the ZIP from shrinking them; fillRange fills 6291456 / 4 = 1572864 words.
void TesteAtualizaVersao::fecharDuranteDownload()
{
    // The slow server sends 1 MB/s: a 6 MB archive takes seconds.
    configura(Porta(3));
    // Bytes that do not compress.
    QByteArray grande(6 * 1024 * 1024, Qt::Uninitialized);
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32 *>(grande.data()), grande.size() / 4);
    publica(3, "002000003", {{NomePrograma().toUtf8(), grande}});
    TFrmAtualizacao *j = abre();
    CaixaMensagemTeste::Enfileira(QMessageBox::Yes);
    // Closed as soon as the archive's progress is shown; the window went on painting meanwhile.
    QString visto;
    // Polls every 20 ms, so it fires only if the window processes events during the download. It
    // waits until BytesTotal is known and a non-zero count is shown, then closes the window.
    QTimer vigia;
    connect(&vigia, &QTimer::timeout, j, [&] {
        const QString s = j->StatusBar1->text();
        if (j->BytesTotal > 0 && s.startsWith(QStringLiteral(" Recebendo ")) && !s.startsWith(QStringLiteral(" Recebendo 0 "))) {
            visto = s;
            vigia.stop();
            j->close();
        }
    });
    vigia.start(20);
    j->VerificaAtualizacao();
    QVERIFY2(!visto.isEmpty(), "no progress was shown before the end");
    QVERIFY(visto.endsWith(QStringLiteral(" Kb/s)")));
    // The progress line must carry BytesTotal as its total, in TextoProgresso's layout.
    QVERIFY2(visto.contains(QStringLiteral(" de %1  -    (").arg(j->BytesTotal)), qPrintable(visto));
    const QStringList textos = Textos(CaixaMensagemTeste::Registros());
    QCOMPARE(textos.size(), 2);
    QCOMPARE(textos.at(0), Nova);
    // Closing aborts the download, which is reported as a download error; no archive and no
    // unpacked files are left.
    QVERIFY2(textos.at(1).startsWith(QStringLiteral("Erro no download do arquivo TAVOLIN.ZIP (")), qPrintable(textos.at(1)));
    QVERIFY(textos.at(1).endsWith(QStringLiteral(")\rTente novamente...")));
    QVERIFY(!j->Atualizou);
    QVERIFY(!j->isVisible());
    QCOMPARE(j->StatusBar1->text(), QStringLiteral(" Aguarde..."));
    QVERIFY(!QFile::exists(pasta(Arquivo)));
    QVERIFY(updateVazia());
}

// AbreAtualizacao runs the window modally and returns Atualizou: Yes gives true and No gives
// false. The zero-delay timer fires once the modal loop runs and presses the button; afterwards no
// modal widget may remain.
void TesteAtualizaVersao::abreAtualizacaoDevolveAtualizou()
{
    publica(1, "002000003", {{NomePrograma().toUtf8(), "novo"}});
    for (auto [resposta, esperado] : {std::pair{QMessageBox::Yes, true}, std::pair{QMessageBox::No, false}}) {
        CaixaMensagemTeste::Limpa();
        CaixaMensagemTeste::Enfileira(resposta);
        // The modal window: its button is pressed once it is up.
        QTimer::singleShot(0, [] {
            auto *j = qobject_cast<TFrmAtualizacao *>(QApplication::activeModalWidget());
            if (j)
                j->BtnVerifica->click();
        });
        QCOMPARE(AbreAtualizacao(Produto, Arquivo), esperado);
        QVERIFY(!QApplication::activeModalWidget());
    }
}

// QTEST_MAIN creates the application and runs the slots; the .moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TesteAtualizaVersao)
#include "TesteAtualizaVersao.moc"
