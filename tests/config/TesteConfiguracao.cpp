// The settings file: defaults, the order of reading, what each write touches and leaves alone,
// files written by Windows programs, and writes that fail.
#include "config/Configuracao.h"
#include "plataforma/Plataforma.h"
#include "ui/uDispMsg.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The main window as the settings see it; the preset handlers do what the window's position
// groups do: move the kind's current position to the chosen preset.
class JanelaFalsa : public EstadoJanela {
public:
    bool clip = false;
    // Only gravacaoDuranteALeituraNaoAconteceu sets this. There LeConfiguracao calls the mode
    // setter, which then calls the real write from inside the read.
    bool gravaAoDefinirModo = false;  // as a mode button whose click handler saves
    // Whatever this returns is what the write stores as LastAto. The read fills TConf.LastAto and
    // never this field, so tests that expect no change copy TConf.LastAto here before writing.
    int ato = 7;
    // The value -5 lies outside 0 to 3, so the preset handlers move nothing until a read sets a
    // real preset. An unset preset also shows in a comparison.
    int presetC = -5;
    int presetL = -5;
    // Starts at -99,-99 so the read's default of (0,0) can be told apart from a field the read
    // never set.
    QPoint pos{-99, -99};
    // Each setter appends its name here. ordemDeLeitura checks the order in which LeConfiguracao
    // calls them, and semJanelaGravaOsValoresLidos checks that none is called.
    QStringList chamadas;

    // The write stores UsaAreaTransf from this getter. The read hands the value it found to the
    // setter below.
    bool usaAreaTransferencia() const override { return clip; }
    void defineUsaAreaTransferencia(bool usa) override
    {
        clip = usa;
        chamadas << QStringLiteral("modo");
        // The write happens while the read is still running. The test that sets the flag expects
        // the file to be unchanged afterwards.
        if (gravaAoDefinirModo)
            GravaConfiguracao();
    }
    int atoSelecionado() const override { return ato; }
    int presetCertidao() const override { return presetC; }
    // When LeConfiguracao applies LastPosSeloC, it passes the value through here.
    void definePresetCertidao(int i) override
    {
        presetC = i;
        chamadas << QStringLiteral("presetC");
        // Only 0 to 3 are valid indexes into SeloX/SeloY. For example, i=1 copies SeloX[1] and
        // SeloY[1], which hold the PosiSeloX2/PosiSeloY2 keys, into the current certidão position.
        // Any other value records the call and moves nothing.
        if (i >= 0 && i <= 3) {
            TConf.PosiSeloCX = TConf.SeloX[i];
            TConf.PosiSeloCY = TConf.SeloY[i];
        }
    }
    int presetLivro() const override { return presetL; }
    void definePresetLivro(int i) override
    {
        presetL = i;
        chamadas << QStringLiteral("presetL");
        // Same rule for the livro position. Out-of-range values, such as the starting -5, leave
        // PosiSeloLX/LY alone.
        if (i >= 0 && i <= 3) {
            TConf.PosiSeloLX = TConf.SeloX[i];
            TConf.PosiSeloLY = TConf.SeloY[i];
        }
    }
    QPoint posicaoJanela() const override { return pos; }
    // LeConfiguracao passes the position built from the Janela section's Left and Top here.
    void definePosicaoJanela(const QPoint &p) override
    {
        pos = p;
        chamadas << QStringLiteral("janela");
    }
};

// Values no default has, so that a field left unread shows.
TConfiguracao RegistroSujo()
{
    TConfiguracao c;
    // The default is 150, so -1 shows that the read never set this field.
    c.ResolucaoSelo = -1;
    c.LastAto = -1;
    c.PosiSeloCX = c.PosiSeloCY = c.PosiSeloLX = c.PosiSeloLY = -1;
    // SeloX/SeloY default to 10 in every slot. Values from 99 down to 86 make each slot distinct
    // and wrong until the read sets it.
    c.SeloX = {99, 98, 97, 96};
    c.SeloY = {89, 88, 87, 86};
    c.Tema = QStringLiteral("lixo");
    c.CaminhoServer = QStringLiteral("lixo");
    // UsaSeloDLL defaults to true when no file exists, so false is the marker here.
    c.UsaSeloDLL = false;
    c.DB = QStringLiteral("lixo");
    return c;
}

// The file's lines without their line ends, blank lines left out.
QList<QByteArray> Linhas(const QByteArray &conteudo)
{
    QList<QByteArray> linhas;
    for (const QByteArray &l : conteudo.split('\n')) {
        // Drops at most one trailing CR, so CRLF and LF files give the same list. For example,
        // "a\r\n\r\nb" splits into "a\r", "\r", "b" and comes back as "a", "b".
        const QByteArray sem = l.endsWith('\r') ? l.chopped(1) : l;
        // Blank lines between sections are skipped, so the expected lists hold only keys, sections
        // and comments.
        if (!sem.isEmpty())
            linhas << sem;
    }
    return linhas;
}

// A settings file as a Windows program leaves it: Windows-1252, CRLF, names in any case,
// comments, keys and sections nobody here knows.
const QByteArray ArquivoWindows =
    "; Tavolin - esta\xE7\xE3o 3\r\n"
    "[geral]\r\n"
    "usaselodll=0\r\n"
    "caminhoserver=C:\\KYV\\Concei\xE7\xE3o\\\r\n"
    "; banco do cart\xF3rio\r\n"
    "Db=SERVIDOR:C:\\KYV\\Tavolin\\Tavolin.fdb\r\n"
    "ChaveDesconhecida=valor com espa\xE7os\r\n"
    "usaareatransf=0\r\n"
    "lastato=2\r\n"
    "LASTPOSSELOC=1\r\n"
    "lastposselol=3\r\n"
    "resolucaoselo=300\r\n"
    "\r\n"
    "[Outro Programa]\r\n"
    "# coment\xE1rio de outro programa\r\n"
    "Caminho=\\\\SERVIDOR\\KYV\\Outro\\\r\n"
    "\r\n"
    "[prn]\r\n"
    "posiselocx=21\r\n"
    "posiselocy=22\r\n"
    "posiselolx=23\r\n"
    "posiseloly=24\r\n"
    "posiselox1=31\r\n"
    "posiseloy1=41\r\n"
    "posiselox2=32\r\n"
    "posiseloy2=42\r\n"
    "posiselox3=33\r\n"
    "posiseloy3=43\r\n"
    "posiselox4=34\r\n"
    "posiseloy4=44\r\n"
    "\r\n"
    "[janela]\r\n"
    "top=120\r\n"
    "left=240\r\n"
    "tema=Cl\xE1ssico Azul\r\n"
    "; fim do arquivo\r\n";

// Every key, as the program leaves the file; written in several encodings below.
const QString Completo = QStringLiteral(
    "[GERAL]\r\nUsaSeloDLL=1\r\nCaminhoServer=\\\\SERVIDOR\\KYV\\Conceição\\\r\n"
    "DB=SERVIDOR:C:\\KYV\\Tavolin\\Tavolin.fdb\r\nUsaAreaTransf=0\r\nLastAto=2\r\nLastPosSeloC=1\r\n"
    "LastPosSeloL=3\r\nResolucaoSelo=300\r\n\r\n"
    "[PRN]\r\nPosiSeloCX=21\r\nPosiSeloCY=22\r\nPosiSeloLX=23\r\nPosiSeloLY=24\r\n\r\n"
    "[Janela]\r\nTop=120\r\nLeft=240\r\nTema=Clássico Azul\r\n");

// The same after the resolution was changed to 200.
QString Mudado(QString texto)
{
    // Completo holds "ResolucaoSelo=300" once, so exactly that one line changes. The result is the
    // expected file after a read, setting the resolution to 200, and a write.
    return texto.replace(QStringLiteral("ResolucaoSelo=300"), QStringLiteral("ResolucaoSelo=200"));
}

// The encodings the data rows write Completo in. The BOM variants prefix the standard byte order
// mark for their encoding.
enum class Cod { Cp1252, Utf8, Utf8Bom, Utf16Le, Utf16LeBom, Utf16BeBom };

QByteArray Codifica(const QString &texto, Cod cod)
{
    switch (cod) {
    case Cod::Cp1252:
        return texto.toLatin1();  // the texts here hold Latin-1 letters only
    case Cod::Utf8:
        return texto.toUtf8();
    case Cod::Utf8Bom:
        return "\xEF\xBB\xBF" + texto.toUtf8();
    case Cod::Utf16Le:
    case Cod::Utf16LeBom: {
        QStringEncoder e(QStringEncoder::Utf16LE);
        const QByteArray b = e.encode(texto);
        // Utf16Le and Utf16LeBom share the same body and differ only in the two-byte little-endian
        // mark in front.
        return cod == Cod::Utf16LeBom ? "\xFF\xFE" + b : b;
    }
    case Cod::Utf16BeBom: {
        QStringEncoder e(QStringEncoder::Utf16BE);
        return "\xFE\xFF" + QByteArray(e.encode(texto));
    }
    }
    // Reached only for a value outside the enum, and gives an empty array.
    return {};
}

}  // namespace

// Each private slot is one test. QtTest runs init before it and cleanup after it, so every test
// starts with an empty temporary folder, a fresh fake window and a dirty TConf.
class TesteConfiguracao : public QObject {
    Q_OBJECT

    QTemporaryDir *pasta = nullptr;
    // A member, so the pointer handed to DefineEstadoJanela stays valid for the whole test. init
    // resets it by assignment.
    JanelaFalsa janela;
    QString arquivo;

    // Writes the bytes exactly as given, with no encoding or line-end conversion. This lets tests
    // lay down Windows-1252, UTF-16 or broken files. A failed open records a failure and returns
    // from this helper only.
    void Escreve(const QByteArray &conteudo)
    {
        QFile f(arquivo);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
    }
    // A missing or unreadable file gives an empty array. Comparing with an empty expected value
    // therefore also covers "no file".
    QByteArray Conteudo() const
    {
        QFile f(arquivo);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    void init()
    {
        // The folder exists only for this test. cleanup deletes it, which removes Tavolin.ini and
        // anything a write left beside it.
        pasta = new QTemporaryDir;
        QVERIFY(pasta->isValid());
        arquivo = pasta->filePath(QStringLiteral("Tavolin.ini"));
        // Points the configuration code at the temporary file, so no test touches a Tavolin.ini
        // next to the program.
        DefineArquivoConfiguracao(arquivo);
        // Resetting before registering also clears chamadas and the gravaAoDefinirModo flag left
        // by the previous test.
        janela = JanelaFalsa();
        DefineEstadoJanela(&janela);
        TConf = RegistroSujo();
        DispMsgTeste::Ativa();
        DispMsgTeste::LimpaPerguntas();
        // Several tests count exactly one warning. Resetting here keeps a warning given in an
        // earlier test from changing those counts.
        ConfiguracaoTeste::ReiniciaAviso();
        // -1 turns the injected write failure off, as gravacaoInterrompidaDeixaOArquivoAntigo does
        // before its final, successful write.
        ConfiguracaoTeste::FalhaGravacaoApos(-1);
    }

    void cleanup()
    {
        ConfiguracaoTeste::FalhaGravacaoApos(-1);
        // The window is unregistered before the folder goes, so no later code can reach a fake
        // window from a finished test.
        DefineEstadoJanela(nullptr);
        DispMsgTeste::Desativa();
        delete pasta;
        pasta = nullptr;
    }

    void caminhoPadraoAoLadoDoPrograma()
    {
        // An empty path falls back to Tavolin.ini in the program's own folder.
        DefineArquivoConfiguracao(QString());
        QCOMPARE(ArquivoConfiguracao(),
                 QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Tavolin.ini")));
    }

    void semArquivoTudoPadrao()
    {
        // With no file, the read still calls every window setter with the defaults. Among them is
        // clip=true, which flips the field from false.
        LeConfiguracao();
        QVERIFY(janela.clip);
        QCOMPARE(TConf.LastAto, 0);
        QCOMPARE(TConf.ResolucaoSelo, 150);
        QCOMPARE(janela.presetC, 0);
        // The livro preset defaults to 2 while the certidão preset defaults to 0.
        QCOMPARE(janela.presetL, 2);
        QCOMPARE(TConf.PosiSeloCX, 10);
        QCOMPARE(TConf.PosiSeloCY, 10);
        QCOMPARE(TConf.PosiSeloLX, 10);
        QCOMPARE(TConf.PosiSeloLY, 10);
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(TConf.SeloX[i], 10);
            QCOMPARE(TConf.SeloY[i], 10);
        }
        QCOMPARE(janela.pos, QPoint(0, 0));
        QCOMPARE(TConf.Tema, QStringLiteral("Iceberg Classico"));
        QVERIFY(TConf.CaminhoServer.isEmpty());
        QVERIFY(TConf.DB.isEmpty());
        QVERIFY(TConf.UsaSeloDLL);
        QVERIFY(!QFile::exists(arquivo));  // reading never creates the file
    }

    void primeiraGravacaoCriaAsQuinzeChavesEmOrdem()
    {
        // Starts from the type's defaults rather than RegistroSujo, so the positions and theme
        // written are the defaults of 10 and "Iceberg Classico".
        TConf = TConfiguracao();
        TConf.CaminhoServer = QStringLiteral("\\\\SERVIDOR\\KYV\\Tavolin\\");
        TConf.DB = QStringLiteral("SERVIDOR:C:\\KYV\\Tavolin\\Tavolin.fdb");
        janela.clip = true;
        janela.ato = -1;
        janela.presetC = 1;
        janela.presetL = 3;
        janela.pos = QPoint(240, 120);
        // There is no file yet, so this write creates it with 15 keys. GERAL gets 8, PRN gets 4
        // and Janela gets 3, and no PosiSeloX1..Y4 preset keys are written. LastAto comes from
        // janela.ato (-1), not TConf.LastAto (0). Top=120 and Left=240 come from pos.y() and
        // pos.x().
        GravaConfiguracao();

        const QByteArray conteudo = Conteudo();
        const QList<QByteArray> esperado = {
            "[GERAL]", "UsaSeloDLL=1", "CaminhoServer=\\\\SERVIDOR\\KYV\\Tavolin\\",
            "DB=SERVIDOR:C:\\KYV\\Tavolin\\Tavolin.fdb", "UsaAreaTransf=1", "LastAto=-1",
            "LastPosSeloC=1", "LastPosSeloL=3", "ResolucaoSelo=150",
            "[PRN]", "PosiSeloCX=10", "PosiSeloCY=10", "PosiSeloLX=10", "PosiSeloLY=10",
            "[Janela]", "Top=120", "Left=240", "Tema=Iceberg Classico"};
        QCOMPARE(Linhas(conteudo), esperado);
        // Every LF in the file belongs to a CRLF, so no bare line end is written.
        QCOMPARE(conteudo.count('\n'), conteudo.count("\r\n"));
        QVERIFY(conteudo.endsWith("\r\n"));
        // A write that succeeds leaves no message for the clerk.
        QVERIFY(DispMsgTeste::Perguntas().isEmpty());
    }

    // A second read and write must give the same bytes as the first. Case, encoding and unknown
    // lines survive a round trip without drifting.
    void gravacoesSeguidasNaoMudamOArquivo()
    {
        Escreve(ArquivoWindows);
        LeConfiguracao();
        GravaConfiguracao();
        const QByteArray primeira = Conteudo();
        LeConfiguracao();
        GravaConfiguracao();
        QCOMPARE(Conteudo(), primeira);
    }

    void usaAreaTransfZeroEscolheImpressao()
    {
        Escreve("[GERAL]\r\nUsaAreaTransf=0\r\n");
        LeConfiguracao();
        QVERIFY(!janela.clip);
        // Each read calls the mode setter exactly once.
        QCOMPARE(janela.chamadas.count(QStringLiteral("modo")), 1);
        GravaConfiguracao();
        QVERIFY(Linhas(Conteudo()).contains("UsaAreaTransf=0"));
        // Changing clip only in memory does not survive a read. The next read sets the mode back
        // to what the file holds.
        janela.clip = true;
        LeConfiguracao();
        QVERIFY(!janela.clip);
    }

    void arquivoDoWindowsLidoEGravadoSemPerdas()
    {
        Escreve(ArquivoWindows);
        LeConfiguracao();
        // Keys here are lower case or all capitals. Every read below matching its field shows that
        // names are matched without regard to case.
        QVERIFY(!TConf.UsaSeloDLL);
        QCOMPARE(TConf.CaminhoServer, QStringLiteral("C:\\KYV\\Conceição\\"));
        QCOMPARE(TConf.DB, QStringLiteral("SERVIDOR:C:\\KYV\\Tavolin\\Tavolin.fdb"));
        QVERIFY(!janela.clip);
        QCOMPARE(TConf.LastAto, 2);
        QCOMPARE(janela.presetC, 1);
        QCOMPARE(janela.presetL, 3);
        QCOMPARE(TConf.ResolucaoSelo, 300);
        QCOMPARE(TConf.PosiSeloCX, 21);
        QCOMPARE(TConf.PosiSeloLY, 24);
        QCOMPARE(TConf.SeloX, (std::array<qint32, 4>{31, 32, 33, 34}));
        QCOMPARE(TConf.SeloY, (std::array<qint32, 4>{41, 42, 43, 44}));
        QCOMPARE(janela.pos, QPoint(240, 120));
        QCOMPARE(TConf.Tema, QStringLiteral("Clássico Azul"));
        // Section and key are matched without regard to case, and keys of other programs' sections
        // can be read too.
        QCOMPARE(LeValorConfiguracao(QStringLiteral("OUTRO PROGRAMA"), QStringLiteral("caminho"), QString()),
                 QStringLiteral("\\\\SERVIDOR\\KYV\\Outro\\"));

        TConf.ResolucaoSelo = 200;
        TConf.Tema = QStringLiteral("Grafite Médio");
        janela.ato = 1;
        // Three stored values change: ResolucaoSelo, Tema and LastAto (from janela.ato=1).
        // Everything else in the file must come back as it was.
        GravaConfiguracao();

        const QByteArray depois = Conteudo();
        const QList<QByteArray> linhas = Linhas(depois);
        // Unknown keys, sections and comments come back byte for byte, in their order.
        const QList<QByteArray> alheias = {
            "; Tavolin - esta\xE7\xE3o 3", "[geral]", "; banco do cart\xF3rio",
            "ChaveDesconhecida=valor com espa\xE7os", "[Outro Programa]",
            "# coment\xE1rio de outro programa", "Caminho=\\\\SERVIDOR\\KYV\\Outro\\", "[prn]",
            "[janela]", "; fim do arquivo"};
        qsizetype anterior = -1;
        for (const QByteArray &l : alheias) {
            // indexOf gives -1 for a missing line. Since anterior starts at -1, a missing line
            // fails the check, as does a line out of order.
            const qsizetype onde = linhas.indexOf(l);
            QVERIFY2(onde > anterior, l.constData());
            anterior = onde;
        }
        QVERIFY(depois.endsWith("; fim do arquivo\r\n"));
        // Known keys keep their own spelling and are not doubled under another case.
        QVERIFY(linhas.contains("caminhoserver=C:\\KYV\\Concei\xE7\xE3o\\"));
        QVERIFY(linhas.contains("resolucaoselo=200"));
        QVERIFY(linhas.contains("lastato=1"));
        QVERIFY(linhas.contains("tema=Grafite M\xE9" "dio"));  // still Windows-1252
        // Exactly one line for each key. The value is written under the spelling the file already
        // had, and no extra "ResolucaoSelo=" is added.
        QCOMPARE(depois.toLower().count("resolucaoselo="), 1);
        QCOMPARE(depois.toLower().count("tema="), 1);
        QCOMPARE(depois.count('\n'), depois.count("\r\n"));

        // Reading the written file into a dirty record shows that the new values, including the
        // Windows-1252 text, read back as they were set.
        TConf = RegistroSujo();
        LeConfiguracao();
        QCOMPARE(TConf.CaminhoServer, QStringLiteral("C:\\KYV\\Conceição\\"));
        QCOMPARE(TConf.Tema, QStringLiteral("Grafite Médio"));
        QCOMPARE(TConf.ResolucaoSelo, 200);
    }

    void codificacaoDoArquivoMantida_data()
    {
        QTest::addColumn<QByteArray>("antes");
        QTest::addColumn<QString>("tema");
        QTest::addColumn<QByteArray>("linhaCaminho");
        QTest::addColumn<QByteArray>("linhaTema");

        // With no file, the new one is written in Windows-1252, so the non-ASCII letters become
        // single bytes.
        QTest::newRow("arquivo novo em Windows-1252")
            << QByteArray() << QStringLiteral("Café") << QByteArray("CaminhoServer=C:\\Concei\xE7\xE3o\\")
            << QByteArray("Tema=Caf\xE9");
        // The existing file's UTF-8 letter makes the write keep UTF-8, so each of these letters
        // takes two bytes.
        QTest::newRow("UTF-8 continua UTF-8")
            << QByteArray("[GERAL]\r\nX=a\xC3\xA7\r\n") << QStringLiteral("Café")
            << QByteArray("CaminhoServer=C:\\Concei\xC3\xA7\xC3\xA3o\\") << QByteArray("Tema=Caf\xC3\xA9");
        QTest::newRow("UTF-8 com assinatura")
            << QByteArray("\xEF\xBB\xBF[GERAL]\r\nX=1\r\n") << QStringLiteral("Café")
            << QByteArray("CaminhoServer=C:\\Concei\xC3\xA7\xC3\xA3o\\") << QByteArray("Tema=Caf\xC3\xA9");
        // A character Windows-1252 has no form for turns the file into UTF-8 rather than lose it.
        QTest::newRow("caractere fora do Windows-1252")
            << QByteArray("[GERAL]\r\nX=a\xE7\r\n") << QStringLiteral("Ők")
            << QByteArray("CaminhoServer=C:\\Concei\xC3\xA7\xC3\xA3o\\") << QByteArray("Tema=\xC5\x90k");
    }

    void codificacaoDoArquivoMantida()
    {
        QFETCH(QByteArray, antes);
        QFETCH(QString, tema);
        QFETCH(QByteArray, linhaCaminho);
        QFETCH(QByteArray, linhaTema);
        // An empty antes means no file is written before the test, which is the "new file" row.
        if (!antes.isEmpty())
            Escreve(antes);
        TConf = TConfiguracao();
        TConf.CaminhoServer = QStringLiteral("C:\\Conceição\\");
        TConf.Tema = tema;
        GravaConfiguracao();
        const QByteArray depois = Conteudo();
        const QList<QByteArray> linhas = Linhas(depois);
        QVERIFY(linhas.contains(linhaCaminho));
        QVERIFY(linhas.contains(linhaTema));
        // A byte order mark is written only when the file had one before.
        QCOMPARE(depois.startsWith("\xEF\xBB\xBF"), antes.startsWith("\xEF\xBB\xBF"));
        // What was there before reads as it did.
        if (antes.contains("X=a"))
            QCOMPARE(LeValorConfiguracao(QStringLiteral("geral"), QStringLiteral("x"), QString()),
                     QStringLiteral("aç"));
        // Reading into a dirty record checks that the written bytes decode back to the same path
        // and theme in each encoding.
        TConf = RegistroSujo();
        LeConfiguracao();
        QCOMPARE(TConf.CaminhoServer, QStringLiteral("C:\\Conceição\\"));
        QCOMPARE(TConf.Tema, tema);
    }

    // Files as they are found on workstations, each read, changed in one value and written: the
    // bytes after the write are what the file held with that one value changed, in its own
    // encoding and line ends; a file this program does not fully understand is never written
    // and the clerk is told once.
    void arquivoSobreviveAGravacao_data()
    {
        QTest::addColumn<QByteArray>("antes");
        QTest::addColumn<QByteArray>("depois");
        QTest::addColumn<QString>("aviso");  // a piece of the text the clerk is given, empty: none
        QTest::addColumn<int>("cx");         // PosiSeloCX as read
        QTest::addColumn<QString>("tema");   // Tema as read

        // Tema as read in every row. Quotes, spaces or a broken line elsewhere must not change how
        // it reads.
        const QString tema = QStringLiteral("Clássico Azul");
        const struct {
            const char *nome;
            Cod cod;
        } codificacoes[] = {{"Windows-1252", Cod::Cp1252},        {"UTF-8", Cod::Utf8},
                            {"UTF-8 com assinatura", Cod::Utf8Bom}, {"UTF-16 com assinatura", Cod::Utf16LeBom},
                            {"UTF-16 sem assinatura", Cod::Utf16Le}, {"UTF-16 big-endian", Cod::Utf16BeBom}};
        // For each encoding, the expected bytes are Completo with only the resolution changed, in
        // that same encoding. The file is never converted.
        for (const auto &c : codificacoes)
            QTest::newRow(c.nome) << Codifica(Completo, c.cod) << Codifica(Mudado(Completo), c.cod) << QString()
                                  << 21 << tema;

        QString lf = Completo;
        // All-LF files stay LF. Mudado(lf) keeps LF, so a written CR would fail the row.
        lf.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        QTest::newRow("fins de linha LF") << Codifica(lf, Cod::Cp1252) << Codifica(Mudado(lf), Cod::Cp1252)
                                          << QString() << 21 << tema;
        // chopped(2) drops the final CRLF. The expected file also ends without one, so the write
        // adds no line end the file did not have.
        QTest::newRow("ultima linha sem fim") << Codifica(Completo.chopped(2), Cod::Cp1252)
                                              << Codifica(Mudado(Completo).chopped(2), Cod::Cp1252) << QString()
                                              << 21 << tema;
        QString soltas = Completo;
        // Lines without "=" and comments right after a section header are kept in place.
        soltas.replace(QStringLiteral("[GERAL]\r\n"), QStringLiteral("[GERAL]\r\n; estação 3\r\nlinha solta\r\n"));
        soltas.replace(QStringLiteral("[PRN]\r\n"), QStringLiteral("[PRN]\r\n;posições\r\n"));
        QTest::newRow("linhas sem igual e comentarios apos a secao")
            << Codifica(soltas, Cod::Cp1252) << Codifica(Mudado(soltas), Cod::Cp1252) << QString() << 21 << tema;
        QString aspas = Completo;
        // The read strips the quotes and the spaces around the value, so Tema still reads as
        // "Clássico Azul" and PosiSeloCX as 21. The quoted lines are written back untouched.
        aspas.replace(QStringLiteral("Tema=Clássico Azul"), QStringLiteral("Tema = \"Clássico Azul\" "));
        aspas.replace(QStringLiteral("PosiSeloCX=21"), QStringLiteral("PosiSeloCX='21'"));
        QTest::newRow("valores entre aspas")
            << Codifica(aspas, Cod::Cp1252) << Codifica(Mudado(aspas), Cod::Cp1252) << QString() << 21 << tema;
        QString semChave = Completo;
        semChave.replace(QStringLiteral("ResolucaoSelo=300\r\n"), QStringLiteral("; fim do geral\r\n"));
        QString comChave = Completo;
        // A key the file lacks is written after the section's last entry, ahead of the trailing
        // comment.
        comChave.replace(QStringLiteral("ResolucaoSelo=300\r\n"), QStringLiteral("ResolucaoSelo=200\r\n; fim do geral\r\n"));
        QTest::newRow("chave nova depois da ultima entrada")
            << Codifica(semChave, Cod::Cp1252) << Codifica(comChave, Cod::Cp1252) << QString() << 21 << tema;

        // Not understood: read as well as it goes, never written.
        QString nulo = Completo;
        nulo.replace(QStringLiteral("[GERAL]\r\n"), QStringLiteral("[GERAL]\r\nX=a") + QChar(0) + QStringLiteral("b\r\n"));
        QTest::newRow("byte nulo") << Codifica(nulo, Cod::Cp1252) << Codifica(nulo, Cod::Cp1252)
                                   << QStringLiteral("caractere nulo na linha 2") << 21 << tema;
        QTest::newRow("caractere nulo em UTF-16") << Codifica(nulo, Cod::Utf16LeBom) << Codifica(nulo, Cod::Utf16LeBom)
                                                  << QStringLiteral("caractere nulo na linha 2") << 21 << tema;
        QString semFecho = Completo;
        semFecho.replace(QStringLiteral("[PRN]"), QStringLiteral("[PRN"));
        QTest::newRow("secao sem colchete") << Codifica(semFecho, Cod::Cp1252) << Codifica(semFecho, Cod::Cp1252)
                                            << QStringLiteral("linha 11 não tem o \"]\"") << 21 << tema;
        const QByteArray utf8Ruim = Codifica(Completo, Cod::Utf8Bom) + "X=\xFF\r\n";
        QTest::newRow("UTF-8 com assinatura e byte invalido")
            << utf8Ruim << utf8Ruim << QStringLiteral("codificado corretamente (linha 21)") << 21 << tema;
        // Two bytes added to a UTF-16LE file give half of a surrogate pair with no second half.
        const QByteArray surrogate = Codifica(Completo, Cod::Utf16LeBom) + QByteArray("\x00\xD8", 2);
        QTest::newRow("UTF-16 com metade de um par")
            << surrogate << surrogate << QStringLiteral("codificado corretamente") << 21 << tema;
        // One extra byte leaves the UTF-16 file with an odd length, so its last character is
        // incomplete.
        const QByteArray impar = Codifica(Completo, Cod::Utf16LeBom) + "A";
        QTest::newRow("UTF-16 com byte a mais")
            << impar << impar << QStringLiteral("codificado corretamente") << 21 << tema;
    }

    void arquivoSobreviveAGravacao()
    {
        QFETCH(QByteArray, antes);
        QFETCH(QByteArray, depois);
        QFETCH(QString, aviso);
        QFETCH(int, cx);
        QFETCH(QString, tema);
        Escreve(antes);
        LeConfiguracao();
        QCOMPARE(TConf.PosiSeloCX, cx);
        QCOMPARE(TConf.Tema, tema);
        QCOMPARE(TConf.CaminhoServer, QStringLiteral("\\\\SERVIDOR\\KYV\\Conceição\\"));
        // Syncs the window's act with the file, so the resolution is the only stored value that
        // differs.
        janela.ato = TConf.LastAto;
        TConf.ResolucaoSelo = 200;
        GravaConfiguracao();
        // The second write must give the same bytes. In the rows that are not understood, it must
        // give no second warning.
        GravaConfiguracao();
        QCOMPARE(Conteudo(), depois);
        const auto perguntas = DispMsgTeste::Perguntas();
        // Exactly one question when a warning is expected and none otherwise. Each write happened
        // twice, so a second question would fail here.
        QCOMPARE(perguntas.size(), aviso.isEmpty() ? 0 : 1);
        if (!aviso.isEmpty())
            QVERIFY2(perguntas[0].texto.contains(aviso), qPrintable(perguntas[0].texto));
        TConf = RegistroSujo();
        LeConfiguracao();
        // After a refused write the file still holds 300. After a good one, the read gets 200.
        QCOMPARE(TConf.ResolucaoSelo, aviso.isEmpty() ? 200 : 300);
    }

    // A pipe named like the file must not hold the start-up: it reads as no file and is left alone.
    void pipeNoLugarDoArquivo()
    {
        // The FIFO sits where the file goes. Opening it to read would wait for a writer, so a read
        // that returns at all shows it was not opened as a file.
        QCOMPARE(::mkfifo(QFile::encodeName(arquivo).constData(), 0644), 0);
        LeConfiguracao();
        QCOMPARE(TConf.ResolucaoSelo, 150);
        QCOMPARE(TConf.PosiSeloCX, 10);
        GravaConfiguracao();
        GravaConfiguracao();
        // Two writes give one question, the same once-only rule as for failed writes.
        QCOMPARE(DispMsgTeste::Perguntas().size(), 1);
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(arquivo).constData(), &st), 0);
        // Still a FIFO, so no write replaced it with a regular file.
        QVERIFY(S_ISFIFO(st.st_mode));
    }

    // Nothing changed, nothing written: the file is the very same file afterwards.
    void semMudancaNaoGrava()
    {
        Escreve(Codifica(Completo, Cod::Cp1252));
        LeConfiguracao();
        janela.ato = TConf.LastAto;
        struct stat antes {};
        QCOMPARE(::stat(QFile::encodeName(arquivo).constData(), &antes), 0);
        GravaConfiguracao();
        // Section and key differ in case from the file, and the value equals what is stored, so
        // this is no change either.
        GravaValorConfiguracao(QStringLiteral("prn"), QStringLiteral("posiselocx"), QStringLiteral("21"));
        struct stat depois {};
        QCOMPARE(::stat(QFile::encodeName(arquivo).constData(), &depois), 0);
        // The same inode means the file was not replaced by a new one. With the byte comparison
        // below, that shows nothing was written.
        QCOMPARE(depois.st_ino, antes.st_ino);
        QCOMPARE(Conteudo(), Codifica(Completo, Cod::Cp1252));
        janela.clip = true;  // a delivery-mode click
        GravaConfiguracao();
        // A real change after that is written.
        QVERIFY(Linhas(Conteudo()).contains("UsaAreaTransf=1"));
    }

    // A folder the clerk may not create files in, with the file itself writable: the file is
    // written in place. (As root the write runs in a child process as an ordinary user.)
    void pastaSomenteLeituraArquivoGravavel()
    {
        Escreve(Codifica(Completo, Cod::Cp1252));
        LeConfiguracao();
        janela.ato = TConf.LastAto;
        TConf.ResolucaoSelo = 200;
        // The file must be writable by the unprivileged user the child process switches to when
        // the test runs as root.
        QVERIFY(QFile::setPermissions(arquivo, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                                                   | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther));
        const QByteArray nomePasta = QFile::encodeName(pasta->path());
        // With the folder at 0555, no new entry can be created in it. The write can only change
        // the existing file in place.
        QCOMPARE(::chmod(nomePasta.constData(), 0555), 0);
        int avisos = -1;
        // Permission bits do not stop root, so the write runs in a forked child that has dropped
        // to uid and gid 65534, where the read-only folder applies.
        if (::geteuid() == 0) {
            const pid_t filho = ::fork();
            if (filho == 0) {
                // Failing to drop privileges exits with 100. That is not 0, so the comparison
                // below fails rather than pass as root.
                if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                    ::_exit(100);
                GravaConfiguracao();
                ::_exit(int(DispMsgTeste::Perguntas().size()));
            }
            int estado = 0;
            QCOMPARE(::waitpid(filho, &estado, 0), filho);
            QVERIFY(WIFEXITED(estado));
            // The child's exit code carries how many questions it raised. Its own DispMsgTeste
            // list is not the parent's.
            avisos = WEXITSTATUS(estado);
        } else {
            GravaConfiguracao();
            avisos = int(DispMsgTeste::Perguntas().size());
        }
        ::chmod(nomePasta.constData(), 0700);
        QCOMPARE(avisos, 0);
        // The file holds Completo with only ResolucaoSelo=200, so the in-place write kept its
        // encoding and every other line.
        QCOMPARE(Conteudo(), Codifica(Mudado(Completo), Cod::Cp1252));
    }

    // The share mount root comes from the file; without the key the current one stays.
    void raizDosCompartilhamentos()
    {
        // The root is global state, so it is saved here and put back below.
        const QString antes = plataforma::RaizCompartilhamentos();
        // The spaces around the value are trimmed, so the root read is "/srv/montagens".
        Escreve("[Rede]\r\nraizcompartilhamentos = /srv/montagens \r\n");
        LeConfiguracao();
        const QString lida = plataforma::RaizCompartilhamentos();
        Escreve("[GERAL]\r\nLastAto=1\r\n");
        LeConfiguracao();
        // A file without the key leaves the root that was set by the previous read.
        const QString semChave = plataforma::RaizCompartilhamentos();
        // Restored before the comparisons, so a failing QCOMPARE cannot leave the changed root for
        // later tests.
        plataforma::DefineRaizCompartilhamentos(antes);
        QCOMPARE(lida, QStringLiteral("/srv/montagens"));
        QCOMPARE(semChave, QStringLiteral("/srv/montagens"));
        // A UNC path maps to the root followed by its parts with forward slashes. With root R,
        // "\\S\K\x" becomes "R/S/K/x".
        QCOMPARE(plataforma::CaminhoLocal(QStringLiteral("\\\\S\\K\\x")), antes + QStringLiteral("/S/K/x"));
    }

    void gravaConfiguracaoNuncaGravaAsPredefinidas()
    {
        Escreve("[PRN]\r\nPosiSeloX1=11\r\nPosiSeloY1=12\r\nPosiSeloX2=13\r\nPosiSeloY2=14\r\n"
                "PosiSeloX3=15\r\nPosiSeloY3=16\r\nPosiSeloX4=17\r\nPosiSeloY4=18\r\n");
        LeConfiguracao();
        TConf.SeloX = {1, 2, 3, 4};
        TConf.SeloY = {5, 6, 7, 8};
        // The presets changed only in memory. The write must leave the file's PosiSeloX1..Y4 lines
        // as they were.
        GravaConfiguracao();
        const QList<QByteArray> linhas = Linhas(Conteudo());
        // mid(1, 8) skips the "[PRN]" header and takes the eight preset lines in their original
        // order and values.
        QCOMPARE(linhas.mid(1, 8),
                 (QList<QByteArray>{"PosiSeloX1=11", "PosiSeloY1=12", "PosiSeloX2=13", "PosiSeloY2=14",
                                    "PosiSeloX3=15", "PosiSeloY3=16", "PosiSeloX4=17", "PosiSeloY4=18"}));

        QFile::remove(arquivo);
        // With no file, the write creates one with no preset keys at all.
        GravaConfiguracao();
        QVERIFY(!Conteudo().toLower().contains("posiselox"));
        QVERIFY(!Conteudo().toLower().contains("posiseloy"));
    }

    void gravaPosicaoPredefinida_data()
    {
        QTest::addColumn<bool>("certidao");
        QTest::addColumn<int>("slot");
        // slot counts from 0, while the key number counts from 1. Slot 1 writes
        // PosiSeloX2/PosiSeloY2.
        QTest::addColumn<int>("mudado");  // 1 to 4, or 0 when nothing is written

        QTest::newRow("certidão no 2") << true << 1 << 2;
        QTest::newRow("livro no 4") << false << 3 << 4;
        QTest::newRow("livro no 1") << false << 0 << 1;
        QTest::newRow("certidão, slot 4 não existe") << true << 4 << 0;
        QTest::newRow("livro, slot -1 não existe") << false << -1 << 0;
    }

    void gravaPosicaoPredefinida()
    {
        QFETCH(bool, certidao);
        QFETCH(int, slot);
        QFETCH(int, mudado);
        QByteArray inicial = "[PRN]\r\n";
        for (int n = 1; n <= 4; ++n)
            inicial += "PosiSeloX" + QByteArray::number(n) + "=10\r\nPosiSeloY" + QByteArray::number(n) + "=10\r\n";
        Escreve(inicial);
        LeConfiguracao();
        TConf.PosiSeloCX = 51;
        TConf.PosiSeloCY = 52;
        TConf.PosiSeloLX = 61;
        TConf.PosiSeloLY = 62;
        // Copies the current certidão or livro position into the file's preset keys for that slot.
        GravaPosicaoPredefinida(certidao, slot);

        // The presets in memory stay at 10. Only the file changes until the next read.
        QCOMPARE(TConf.SeloX, (std::array<qint32, 4>{10, 10, 10, 10}));
        QCOMPARE(TConf.SeloY, (std::array<qint32, 4>{10, 10, 10, 10}));
        if (mudado == 0) {
            // An out-of-range slot, 4 or -1, leaves the file byte for byte as written.
            QCOMPARE(Conteudo(), inicial);
            return;
        }
        // Only that preset changed; read again (the next start), it is the saved one.
        LeConfiguracao();
        for (int i = 0; i < 4; ++i) {
            const bool este = i == mudado - 1;
            QCOMPARE(TConf.SeloX[i], este ? (certidao ? 51 : 61) : 10);
            QCOMPARE(TConf.SeloY[i], este ? (certidao ? 52 : 62) : 10);
        }
    }

    void gravacaoInterrompidaDeixaOArquivoAntigo()
    {
        Escreve(ArquivoWindows);
        LeConfiguracao();
        TConf.ResolucaoSelo = 600;
        // Arms a failure inside the write. Both calls below must fail without changing the file.
        ConfiguracaoTeste::FalhaGravacaoApos(40);
        GravaConfiguracao();
        GravaPosicaoPredefinida(true, 0);
        QCOMPARE(Conteudo(), ArquivoWindows);
        // No partial or extra file is left in the folder after the failed writes.
        QCOMPARE(QDir(pasta->path()).entryList(QDir::Files), QStringList{QStringLiteral("Tavolin.ini")});
        // Told once, however many writes fail.
        const auto perguntas = DispMsgTeste::Perguntas();
        QCOMPARE(perguntas.size(), 1);
        QVERIFY(perguntas[0].erro);
        QCOMPARE(perguntas[0].tipo, 1);
        // The message names the file in the platform's native separators.
        QVERIFY(perguntas[0].texto.contains(QDir::toNativeSeparators(arquivo)));

        ConfiguracaoTeste::FalhaGravacaoApos(-1);
        // With the failure off, the value still held in memory (600) is written. The failed writes
        // lost nothing.
        GravaConfiguracao();
        LeConfiguracao();
        QCOMPARE(TConf.ResolucaoSelo, 600);
    }

    void pastaInexistenteAvisaUmaVez()
    {
        // The folder does not exist, so every write fails.
        DefineArquivoConfiguracao(pasta->filePath(QStringLiteral("nao-existe/Tavolin.ini")));
        GravaConfiguracao();
        GravaConfiguracao();
        GravaValorConfiguracao(QStringLiteral("DB"), QStringLiteral("Usuario"), QStringLiteral("SYSDBA"));
        const auto perguntas = DispMsgTeste::Perguntas();
        QCOMPARE(perguntas.size(), 1);
        QVERIFY(perguntas[0].texto.contains(QStringLiteral("nao-existe")));
        // The path comes first, then a CRLF, then the error's own text. The message does not end
        // in a line break.
        QVERIFY(perguntas[0].texto.contains(QStringLiteral("\r\n")));  // then the error's own text
        QVERIFY(!perguntas[0].texto.endsWith(QStringLiteral("\r\n")));
    }

    void ordemDeLeitura()
    {
        // The presets' handlers move the current positions; the stored ones must win.
        Escreve("[GERAL]\r\nLastPosSeloC=1\r\nLastPosSeloL=3\r\n"
                "[PRN]\r\nPosiSeloCX=7\r\nPosiSeloCY=8\r\nPosiSeloLX=9\r\nPosiSeloLY=6\r\n"
                "PosiSeloX2=50\r\nPosiSeloY2=51\r\nPosiSeloX4=70\r\nPosiSeloY4=71\r\n");
        LeConfiguracao();
        // The mode is set first, then the two presets and then the window position. The preset
        // handlers move the current positions, so the read sets the stored PosiSeloC/L values only
        // after them.
        QCOMPARE(janela.chamadas,
                 (QStringList{QStringLiteral("modo"), QStringLiteral("presetC"), QStringLiteral("presetL"),
                              QStringLiteral("janela")}));
        QCOMPARE(janela.presetC, 1);
        QCOMPARE(janela.presetL, 3);
        QCOMPARE(TConf.PosiSeloCX, 7);
        QCOMPARE(TConf.PosiSeloCY, 8);
        QCOMPARE(TConf.PosiSeloLX, 9);
        QCOMPARE(TConf.PosiSeloLY, 6);
        // Presets read from the file fill SeloX/SeloY. PosiSeloX2 goes to index 1 and PosiSeloY4
        // to index 3.
        QCOMPARE(TConf.SeloX[1], 50);
        QCOMPARE(TConf.SeloY[3], 71);
        // Choosing a preset afterwards applies it.
        janela.definePresetCertidao(1);
        QCOMPARE(TConf.PosiSeloCX, 50);
    }

    void gravacaoDuranteALeituraNaoAconteceu()
    {
        Escreve(ArquivoWindows);
        janela.gravaAoDefinirModo = true;
        LeConfiguracao();
        // The write started by the mode setter during the read did nothing, and the read went on
        // to the PRN values.
        QCOMPARE(Conteudo(), ArquivoWindows);
        QCOMPARE(TConf.PosiSeloCX, 21);
        GravaConfiguracao();  // after the read, writes go through again
        QVERIFY(Conteudo() != ArquivoWindows);
    }

    void valoresNaoNumericos_data()
    {
        QTest::addColumn<QByteArray>("secao");
        QTest::addColumn<QByteArray>("chave");
        QTest::addColumn<QByteArray>("valor");
        QTest::addColumn<int>("esperado");

        // Integer rows. The value is used only if the whole of it, apart from surrounding blanks,
        // is a 32-bit integer. Anything else gives the key's default: 150 for ResolucaoSelo, 0 for
        // LastAto, 10 for positions, 0 for Top.
        QTest::newRow("texto") << QByteArray("GERAL") << QByteArray("ResolucaoSelo") << QByteArray("abc") << 150;
        QTest::newRow("vazio") << QByteArray("GERAL") << QByteArray("ResolucaoSelo") << QByteArray("") << 150;
        QTest::newRow("número e texto") << QByteArray("GERAL") << QByteArray("ResolucaoSelo") << QByteArray("300dpi") << 150;
        QTest::newRow("decimal") << QByteArray("GERAL") << QByteArray("ResolucaoSelo") << QByteArray("1.5") << 150;
        QTest::newRow("além de 32 bits") << QByteArray("GERAL") << QByteArray("ResolucaoSelo") << QByteArray("2147483648") << 150;
        QTest::newRow("só o sinal") << QByteArray("GERAL") << QByteArray("LastAto") << QByteArray("-") << 0;
        QTest::newRow("negativo") << QByteArray("GERAL") << QByteArray("LastAto") << QByteArray("-1") << -1;
        // The lowest 32-bit value is accepted. One more than the highest, 2147483648, is not.
        QTest::newRow("menor de 32 bits") << QByteArray("GERAL") << QByteArray("LastAto") << QByteArray("-2147483648") << int(-2147483647 - 1);
        QTest::newRow("brancos em volta") << QByteArray("PRN") << QByteArray("PosiSeloX3") << QByteArray("  42 ") << 42;
        QTest::newRow("posição em texto") << QByteArray("PRN") << QByteArray("PosiSeloCY") << QByteArray("dez") << 10;
        QTest::newRow("janela em texto") << QByteArray("Janela") << QByteArray("Top") << QByteArray("x") << 0;
        // Boolean rows. A whole integer gives false for zero, including "00", and true otherwise,
        // including -1. Text keeps the default, so UsaSeloDLL, default true, reads "false" as 1.
        QTest::newRow("lógico texto") << QByteArray("GERAL") << QByteArray("UsaSeloDLL") << QByteArray("sim") << 1;
        QTest::newRow("lógico false em texto") << QByteArray("GERAL") << QByteArray("UsaSeloDLL") << QByteArray("false") << 1;
        QTest::newRow("lógico 0") << QByteArray("GERAL") << QByteArray("UsaSeloDLL") << QByteArray("0") << 0;
        QTest::newRow("lógico 2") << QByteArray("GERAL") << QByteArray("UsaAreaTransf") << QByteArray("2") << 1;
        QTest::newRow("lógico -1") << QByteArray("GERAL") << QByteArray("UsaAreaTransf") << QByteArray("-1") << 1;
        QTest::newRow("lógico 00") << QByteArray("GERAL") << QByteArray("UsaAreaTransf") << QByteArray("00") << 0;
        // Text for a preset keeps the livro default of 2.
        QTest::newRow("preset em texto") << QByteArray("GERAL") << QByteArray("LastPosSeloL") << QByteArray("três") << 2;
    }

    void valoresNaoNumericos()
    {
        QFETCH(QByteArray, secao);
        QFETCH(QByteArray, chave);
        QFETCH(QByteArray, valor);
        QFETCH(int, esperado);
        Escreve("[" + secao + "]\r\n" + chave + "=" + valor + "\r\n");
        LeConfiguracao();
        // Maps each key to the field or window state it fills, so one test body checks any row.
        const QHash<QByteArray, int> lido = {
            {"ResolucaoSelo", TConf.ResolucaoSelo}, {"LastAto", TConf.LastAto},
            {"PosiSeloX3", TConf.SeloX[2]},         {"PosiSeloCY", TConf.PosiSeloCY},
            {"Top", janela.pos.y()},                {"UsaSeloDLL", TConf.UsaSeloDLL ? 1 : 0},
            {"UsaAreaTransf", janela.clip ? 1 : 0}, {"LastPosSeloL", janela.presetL}};
        QVERIFY(lido.contains(chave));
        QCOMPARE(lido.value(chave), esperado);
    }

    void arquivoMudadoEntreChamadas()
    {
        // Nothing of the file is kept between calls: what another program wrote in between stays.
        Escreve("[GERAL]\r\nResolucaoSelo=300\r\n");
        LeConfiguracao();
        // Another program changes the file after the read. The write reads the file again and
        // keeps that program's lines.
        Escreve("[GERAL]\r\nResolucaoSelo=300\r\nDeOutro=1\r\n[PRN]\r\nPosiSeloX1=77\r\n");
        GravaConfiguracao();
        const QList<QByteArray> linhas = Linhas(Conteudo());
        QVERIFY(linhas.contains("DeOutro=1"));
        QVERIFY(linhas.contains("PosiSeloX1=77"));
    }

    void chaveRepetida()
    {
        // As Windows reads it: the first of a key given twice; others' repeated keys stay.
        Escreve("[GERAL]\r\nResolucaoSelo=200\r\nOutra=1\r\nresolucaoselo=300\r\nOutra=2\r\n");
        // Of two lines for the same key in different case, the first is the one read.
        LeConfiguracao();
        QCOMPARE(TConf.ResolucaoSelo, 200);
        TConf.ResolucaoSelo = 250;
        GravaConfiguracao();
        const QList<QByteArray> linhas = Linhas(Conteudo());
        // The write changes the first line and drops the later copy of its own key. Outra, another
        // program's key, keeps both of its lines.
        QCOMPARE(linhas.mid(0, 4), (QList<QByteArray>{"[GERAL]", "ResolucaoSelo=250", "Outra=1", "Outra=2"}));
        QCOMPARE(Conteudo().toLower().count("resolucaoselo="), 1);
    }

    void textoVazioNaoEPadrao()
    {
        // A string key that is there but empty is empty, not its default.
        Escreve("[Janela]\r\nTema=\r\n");
        LeConfiguracao();
        // An empty value is read as empty, not as the default "Iceberg Classico".
        QCOMPARE(TConf.Tema, QString());
    }

    void semJanelaGravaOsValoresLidos()
    {
        // With no window registered, the read keeps the mode, act, presets and position itself.
        // The write then stores those values instead of asking a window.
        DefineEstadoJanela(nullptr);
        Escreve("[GERAL]\r\nUsaAreaTransf=0\r\nLastAto=3\r\nLastPosSeloC=2\r\nLastPosSeloL=1\r\n"
                "[Janela]\r\nTop=5\r\nLeft=6\r\n");
        LeConfiguracao();
        // The write below starts from no file, so every line checked comes from what the read
        // kept.
        QFile::remove(arquivo);
        GravaConfiguracao();
        const QList<QByteArray> linhas = Linhas(Conteudo());
        for (const QByteArray &l : {QByteArray("UsaAreaTransf=0"), QByteArray("LastAto=3"),
                                    QByteArray("LastPosSeloC=2"), QByteArray("LastPosSeloL=1"),
                                    QByteArray("Top=5"), QByteArray("Left=6")})
            QVERIFY2(linhas.contains(l), l.constData());
        // The fake window was never registered, so no setter of it was called.
        QVERIFY(janela.chamadas.isEmpty());
    }

    void valoresAvulsos()
    {
        Escreve(ArquivoWindows);
        GravaValorConfiguracao(QStringLiteral("DB"), QStringLiteral("Usuario"), QStringLiteral("SYSDBA"));
        // The second write names section and key in other cases, and replaces the first value
        // instead of adding a line.
        GravaValorConfiguracao(QStringLiteral("db"), QStringLiteral("USUARIO"), QStringLiteral("TAVOLIN"));
        QCOMPARE(LeValorConfiguracao(QStringLiteral("Db"), QStringLiteral("usuario"), QString()),
                 QStringLiteral("TAVOLIN"));
        // A missing key gives the default passed in.
        QCOMPARE(LeValorConfiguracao(QStringLiteral("DB"), QStringLiteral("Senha"), QStringLiteral("x")),
                 QStringLiteral("x"));
        LeConfiguracao();
        // A full read and write keep the stand-alone value once, and keep the unknown key with its
        // Windows-1252 byte.
        GravaConfiguracao();
        const QByteArray depois = Conteudo();
        QCOMPARE(depois.count("Usuario=TAVOLIN"), 1);
        QVERIFY(!depois.contains("SYSDBA"));
        QVERIFY(depois.contains("ChaveDesconhecida=valor com espa\xE7os\r\n"));
    }
};

// Provides main, which runs every private slot of TesteConfiguracao as a test, with init and
// cleanup around each one.
QTEST_MAIN(TesteConfiguracao)
#include "TesteConfiguracao.moc"
