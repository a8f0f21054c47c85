// The program's side of the bridge: a library that crashes or hangs behind it costs the clerk one
// message, not the program, and the seal it had reserved comes back to the stock; a library that
// writes to its standard output does not disturb the answers; the setting and, on Windows, the
// library's bitness choose between the bridge and the direct load.
#include "ApoioEstoque.h"
#include "config/Configuracao.h"
#include "estoque/PonteSelos.h"
#include "estoque/uCarregaDLL.h"
#include "estoque/uLigacaoSelos.h"
#include "estoque/uSelos.h"
#include "ui/CaixaMensagem.h"

#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

using namespace apoio_estoque;

class tst_FalhaPonte : public QObject {
    Q_OBJECT

private:
    QTemporaryDir *m_dir = nullptr;
    QString m_ini;

    // A workstation whose DLLs folder holds the failing library in front of the real stand-in,
    // reached through the bridge.
    void preparaEstacao(const QString &espera = QStringLiteral("60"))
    {
        const QString programa = m_dir->path() + QStringLiteral("/KYV/Tavolin");
        const QString dlls = m_dir->path() + QStringLiteral("/KYV/DLLs");
        QVERIFY(QDir().mkpath(programa));
        QVERIFY(InstalaBiblioteca(dlls, QStringLiteral(NERIX_QUEDA)));
        QVERIFY(QFile::copy(Biblioteca(), dlls + QStringLiteral("/libNerixReal.so")));
        m_ini = dlls + QStringLiteral("/NerixGeral.ini");
        QCOMPARE(RodaFerramenta({QStringLiteral("--ini"), m_ini, QStringLiteral("carrega"),
                                 QStringLiteral("XBCD00001-XBCD00003")}).codigo, 0);
        DefinePastaPrograma(programa);
        DefineArquivoConfiguracao(m_dir->path() + QStringLiteral("/Tavolin.ini"));
        GravaValorConfiguracao(QStringLiteral("Selos"), QStringLiteral("Ponte"), QStringLiteral("Sim"));
        GravaValorConfiguracao(QStringLiteral("Selos"), QStringLiteral("ProgramaPonte"), QStringLiteral(NERIX_PONTE));
        GravaValorConfiguracao(QStringLiteral("Selos"), QStringLiteral("EsperaPonte"), espera);
        CarregaDLLSelos(7, QString());
        QVERIFY(Ligacao().Ponte);
    }

    QString estadoDe(const QString &numero)
    {
        for (const QStringList &l : Lista(m_ini))
            if (l.value(0) == numero)
                return l.value(2);
        return {};
    }

private slots:
    void init()
    {
        m_dir = new QTemporaryDir;
        QVERIFY(m_dir->isValid());
        CaixaMensagemTeste::Ativa();
        CaixaMensagemTeste::Limpa();
    }

    void cleanup()
    {
        qunsetenv("NERIX_QUEDA");
        FinalizaSelos();
        CaixaMensagemTeste::Desativa();
        DefinePastaPrograma(QString());
        DefineArquivoConfiguracao(QString());
        delete m_dir;
        m_dir = nullptr;
    }

    // The library dies or hangs in a draw after reserving the seal: the clerk is told once, with
    // the cause, no seal is issued, the program goes on, and the next draw (a new bridge) gets the
    // same seal back, since the library hands back the reservation of the ended bridge.
    void quedaNoSorteio_data()
    {
        QTest::addColumn<QByteArray>("modo");
        QTest::addColumn<QString>("motivo");
        QTest::newRow("queda") << QByteArray("gerar-queda") << QStringLiteral("a ponte terminou inesperadamente");
        QTest::newRow("trava") << QByteArray("gerar-trava") << QStringLiteral("sem resposta em 2 segundos");
    }
    void quedaNoSorteio()
    {
        QFETCH(QByteArray, modo);
        QFETCH(QString, motivo);
        preparaEstacao(QStringLiteral("2"));
        qputenv("NERIX_QUEDA", modo);
        Ligacao().Ponte->Finaliza();  // the next call starts a bridge that sees the variable
        QCOMPARE(ObtemSelo(QStringLiteral("ESCREVENTE"), QStringLiteral("TAVOLIN"), 0), QString());
        QCOMPARE(estadoDe(QStringLiteral("XBCD00001")), QStringLiteral("reservado"));  // by the ended bridge
        const auto caixas = CaixaMensagemTeste::Registros();
        QCOMPARE(caixas.size(), 1);
        QCOMPARE(caixas[0].icone, QMessageBox::Critical);
        QCOMPARE(caixas[0].titulo, QStringLiteral("Selo Eletrônico"));
        QCOMPARE(caixas[0].texto, QStringLiteral("A biblioteca de selos eletrônicos falhou em GerarSelo (") + motivo
                                      + QStringLiteral(").\rA operação não foi concluída; os selos que a biblioteca "
                                                       "tinha reservado voltam ao estoque."));
        QCOMPARE(Ligacao().Ponte->Processo(), 0);  // the failed bridge is gone
        QVERIFY(BibliotecaSelosCarregada());

        qunsetenv("NERIX_QUEDA");
        const QString selo = ObtemSelo(QStringLiteral("ESCREVENTE"), QStringLiteral("TAVOLIN"), 0);
        QCOMPARE(selo.left(9), QStringLiteral("XBCD00001"));
        QVERIFY(Ligacao().Ponte->Processo() > 0);
        QVERIFY(ConfirmaUsoSelo(selo.left(9), selo.mid(10, 3), QStringLiteral("ESCREVENTE"), 1, QString(), QString(),
                                QString(), QString(), QString(), 0, 0, QString()));
        QCOMPARE(estadoDe(QStringLiteral("XBCD00001")), QStringLiteral("usado"));
        QCOMPARE(estadoDe(QStringLiteral("XBCD00002")), QStringLiteral("livre"));
        QCOMPARE(CaixaMensagemTeste::Registros().size(), 1);
    }

    // A crash in a confirmation: not confirmed, reported, and the program goes on with a new bridge.
    void quedaNaConfirmacao()
    {
        preparaEstacao();
        const QString selo = ObtemSelo(QStringLiteral("ESCREVENTE"), QStringLiteral("TAVOLIN"), 0);
        QCOMPARE(selo.left(9), QStringLiteral("XBCD00001"));
        qputenv("NERIX_QUEDA", "confirmar-queda");
        // The bridge running now read its environment at its start: kill it so the variable counts.
        ::kill(pid_t(Ligacao().Ponte->Processo()), SIGKILL);
        // The first call finds the bridge dead: told, nothing confirmed.
        QVERIFY(!ConfirmaUsoSelo(selo.left(9), selo.mid(10, 3), QStringLiteral("ESCREVENTE"), 1, QString(), QString(),
                                 QString(), QString(), QString(), 0, 0, QString()));
        QCOMPARE(CaixaMensagemTeste::Registros().size(), 1);
        QVERIFY(CaixaMensagemTeste::Registros()[0].texto.contains(QStringLiteral("falhou em ConfirmarSelo (a ponte terminou inesperadamente)")));
        // The next one starts a bridge whose library crashes in the call itself.
        QVERIFY(!ConfirmaUsoSelo(selo.left(9), selo.mid(10, 3), QStringLiteral("ESCREVENTE"), 1, QString(), QString(),
                                 QString(), QString(), QString(), 0, 0, QString()));
        QCOMPARE(CaixaMensagemTeste::Registros().size(), 2);
        QVERIFY(CaixaMensagemTeste::Registros()[1].texto.contains(QStringLiteral("falhou em ConfirmarSelo (a ponte terminou inesperadamente)")));
        QVERIFY(estadoDe(QStringLiteral("XBCD00001")) != QStringLiteral("usado"));
        qunsetenv("NERIX_QUEDA");
        QVERIFY(!ObtemSelo(QStringLiteral("ESCREVENTE"), QStringLiteral("TAVOLIN"), 0).isEmpty());
        QCOMPARE(CaixaMensagemTeste::Registros().size(), 2);
    }

    // What the library prints on its standard output never reaches the protocol.
    void bibliotecaQueEscreve()
    {
        qputenv("NERIX_QUEDA", "fala");
        preparaEstacao();
        const QString selo = ObtemSelo(QStringLiteral("ESCREVENTE"), QStringLiteral("TAVOLIN"), 0);
        QCOMPARE(selo.left(9), QStringLiteral("XBCD00001"));
        QVERIFY(CancelaSelo(selo, QStringLiteral("ESCREVENTE")));
        QVERIFY(CaixaMensagemTeste::Registros().isEmpty());
    }

    // The bridge holds none of the program's files: a database file the program has open (and
    // locked) must not stay open in the bridge.
    void ponteNaoHerdaArquivos()
    {
        const QString aberto = m_dir->path() + QStringLiteral("/Tavolin.fdb");
        const int fd = ::open(QFile::encodeName(aberto).constData(), O_RDWR | O_CREAT, 0600);  // inheritable
        QVERIFY(fd >= 0);
        preparaEstacao();
        const QString fds = QStringLiteral("/proc/%1/fd").arg(Ligacao().Ponte->Processo());
        const QStringList entradas = QDir(fds).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System);
        QVERIFY(!entradas.isEmpty());
        for (const QString &e : entradas)
            QVERIFY2(QFile::symLinkTarget(fds + QLatin1Char('/') + e) != aberto, qPrintable(e));
        ::close(fd);
    }

    // A bridge that cannot be started, or whose library does not load: the load failure's own
    // message, and the program runs on without the library.
    void ponteQueNaoInicia_data()
    {
        QTest::addColumn<QString>("programa");
        QTest::addColumn<bool>("semBiblioteca");
        QTest::newRow("sem ponte") << QStringLiteral("/nao/existe/nerix-ponte") << false;
        QTest::newRow("sem biblioteca") << QStringLiteral(NERIX_PONTE) << true;
    }
    void ponteQueNaoInicia()
    {
        QFETCH(QString, programa);
        QFETCH(bool, semBiblioteca);
        const QString pasta = m_dir->path() + QStringLiteral("/KYV/Tavolin");
        QVERIFY(QDir().mkpath(pasta));
        if (!semBiblioteca)
            QVERIFY(InstalaBiblioteca(m_dir->path() + QStringLiteral("/KYV/DLLs")));
        DefinePastaPrograma(pasta);
        DefineArquivoConfiguracao(m_dir->path() + QStringLiteral("/Tavolin.ini"));
        GravaValorConfiguracao(QStringLiteral("Selos"), QStringLiteral("Ponte"), QStringLiteral("sim"));
        GravaValorConfiguracao(QStringLiteral("Selos"), QStringLiteral("ProgramaPonte"), programa);
        if (semBiblioteca)
            QVERIFY(QDir().mkpath(m_dir->path() + QStringLiteral("/KYV/DLLs/libNerixGeral.so")));  // a folder
        CarregaDLLSelos(7, QString());
        QVERIFY(!BibliotecaSelosCarregada());
        const auto caixas = CaixaMensagemTeste::Registros();
        QCOMPARE(caixas.size(), 1);
        QCOMPARE(caixas[0].texto, QStringLiteral("Erro ao carregar ") + m_dir->path()
                                      + QStringLiteral("/KYV/DLLs/libNerixGeral.so.\rO sistema não conseguirá associar "
                                                       "os selos eletrônicos automaticamente!"));
        QCOMPARE(ObtemSelo(QStringLiteral("A"), QStringLiteral("TAVOLIN"), 0), QString());
    }

    // The setting's values; anything else is the automatic choice.
    void modoDaConfiguracao_data()
    {
        QTest::addColumn<QString>("valor");
        QTest::addColumn<int>("modo");
        QTest::newRow("Sim") << QStringLiteral("Sim") << int(ModoPonte::Sempre);
        QTest::newRow("SIM com brancos") << QStringLiteral(" SIM ") << int(ModoPonte::Sempre);
        QTest::newRow("Não") << QStringLiteral("Não") << int(ModoPonte::Nunca);
        QTest::newRow("nao") << QStringLiteral("nao") << int(ModoPonte::Nunca);
        QTest::newRow("Auto") << QStringLiteral("Auto") << int(ModoPonte::Auto);
        QTest::newRow("vazio") << QString() << int(ModoPonte::Auto);
        QTest::newRow("outro") << QStringLiteral("talvez") << int(ModoPonte::Auto);
    }
    void modoDaConfiguracao()
    {
        QFETCH(QString, valor);
        QFETCH(int, modo);
        QCOMPARE(int(LeModoPonte(valor)), modo);
    }

    // The automatic choice: on Windows the bridge exactly when the library's PE header gives
    // another bitness than the program's; elsewhere the direct load.
    void escolhaAutomatica_data()
    {
        QTest::addColumn<QByteArray>("arquivo");
        QTest::addColumn<int>("bits");
        QTest::addColumn<bool>("windows");
        QTest::addColumn<int>("bitsPrograma");
        QTest::addColumn<bool>("ponte");
        auto pe = [](quint16 maquina, quint32 deslocamento = 0x80) {
            QByteArray a(int(deslocamento) + 24, '\0');
            a[0] = 'M';
            a[1] = 'Z';
            for (int i = 0; i < 4; ++i)
                a[0x3C + i] = char((deslocamento >> (8 * i)) & 0xFF);
            a.replace(int(deslocamento), 4, QByteArray("PE\0\0", 4));
            a[int(deslocamento) + 4] = char(maquina & 0xFF);
            a[int(deslocamento) + 5] = char(maquina >> 8);
            return a;
        };
        QTest::newRow("32 bits, programa de 64") << pe(0x014C) << 32 << true << 64 << true;
        QTest::newRow("32 bits, programa de 32") << pe(0x014C) << 32 << true << 32 << false;
        QTest::newRow("64 bits, programa de 64") << pe(0x8664, 0xF8) << 64 << true << 64 << false;
        QTest::newRow("64 bits, programa de 32") << pe(0x8664) << 64 << true << 32 << true;
        QTest::newRow("32 bits fora do Windows") << pe(0x014C) << 32 << false << 64 << false;
        QTest::newRow("outra máquina") << pe(0x01C4) << 0 << true << 64 << false;
        QTest::newRow("sem PE") << QByteArray("MZ") + QByteArray(200, '\0') << 0 << true << 64 << false;
        QTest::newRow("cabeçalho fora do arquivo") << pe(0x014C).left(0x82) << 0 << true << 64 << false;
        QTest::newRow("ELF") << QByteArray("\x7F" "ELF") + QByteArray(100, '\0') << 0 << true << 64 << false;
    }
    void escolhaAutomatica()
    {
        QFETCH(QByteArray, arquivo);
        QFETCH(int, bits);
        QFETCH(bool, windows);
        QFETCH(int, bitsPrograma);
        QFETCH(bool, ponte);
        const QString caminho = m_dir->path() + QStringLiteral("/NerixGeral.dll");
        QFile f(caminho);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(arquivo);
        f.close();
        QCOMPARE(BitsArquivoPE(caminho), bits);
        QCOMPARE(UsaPonte(ModoPonte::Auto, caminho, windows, bitsPrograma), ponte);
        QVERIFY(UsaPonte(ModoPonte::Sempre, caminho, windows, bitsPrograma));
        QVERIFY(!UsaPonte(ModoPonte::Nunca, caminho, windows, bitsPrograma));
    }

    // Without the setting Linux loads the library into the program.
    void linuxCarregaDiretoPorPadrao()
    {
        const QString pasta = m_dir->path() + QStringLiteral("/KYV/Tavolin");
        QVERIFY(QDir().mkpath(pasta));
        QVERIFY(InstalaBiblioteca(m_dir->path() + QStringLiteral("/KYV/DLLs")));
        DefinePastaPrograma(pasta);
        DefineArquivoConfiguracao(m_dir->path() + QStringLiteral("/Tavolin.ini"));
        CarregaDLLSelos(7, QString());
        QVERIFY(Ligacao().Biblioteca);
        QVERIFY(!Ligacao().Ponte);
    }
};

QTEST_MAIN(tst_FalhaPonte)
#include "tst_FalhaPonte.moc"
