// Finding, copying from the server and loading the seal stock library: the two folders, the copying
// table with its outcome rules and its one repeat, the wait window and the load failure message.
#include "ApoioEstoque.h"
#include "estoque/uCarregaDLL.h"
#include "estoque/uLigacaoSelos.h"
#include "estoque/uSelos.h"
#include "plataforma/Plataforma.h"
#include "ui/CaixaMensagem.h"
#include "ui/Utilitarios.h"
#include "ui/uWait.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace apoio_estoque;

namespace {
// Under the share root that init sets, this host-and-drive form resolves to SERVIDOR/C/KYV/DLLs/,
// which is the same folder as m_servidor (see the first row of pastaServidor_data).
const QString kServidor = QStringLiteral("SERVIDOR:C:\\KYV\\Tavolin\\Tavolin.fdb");

// Creates the parent folders first, so callers can write straight into a folder that does not
// exist yet. It returns true only when the file opened and every byte was written.
bool grava(const QString &nome, const QByteArray &conteudo)
{
    QDir().mkpath(QFileInfo(nome).absolutePath());
    QFile f(nome);
    return f.open(QIODevice::WriteOnly) && f.write(conteudo) == conteudo.size();
}

// Returns an empty array when the file cannot be opened, as well as when it is empty.
QByteArray le(const QString &nome)
{
    QFile f(nome);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
}  // namespace

// Drives the loader against a fake workstation and a fake network share, both inside one temporary
// folder. A recording copier and the test modes of the message box and wait window let each test
// see which copies happened, whether the wait window was shown and what message came up.
class tst_uCarregaDLL : public QObject {
    Q_OBJECT

private:
    // Recreated in init and deleted in cleanup, so every test starts with empty workstation, share
    // and stock folders.
    QTemporaryDir *m_dir = nullptr;
    QString m_programa;  // the workstation's C:\KYV\Tavolin
    QString m_local;     // C:\KYV\DLLs\ of the workstation
    QString m_servidor;  // \\SERVIDOR\C\KYV\DLLs\ under the share root
    // Each copy requested by the loader, in order, as "name -> destination". Tests read the
    // copying table's order and its repeat from this list.
    QStringList m_copias;

    // The server folder with the stand-in, its companions and an ini naming a shared stock.
    void preparaServidor(const QStringList &faltando = {})
    {
        QDir().mkpath(m_servidor);
        // The companions are small text files, not real libraries; only their copying is checked.
        // Any name in faltando is left out so a test can make one step of the copying fail.
        const QStringList companheiros{QStringLiteral("libdbexpUIBfire15.so"), QStringLiteral("libNerixUtils.so"),
                                       QStringLiteral("libfbclient.so.2")};
        for (const QString &nome : companheiros)
            if (!faltando.contains(nome))
                QVERIFY(grava(m_servidor + nome, "companion " + nome.toUtf8()));
        // The stock file lives outside the server folder and the ini names it by absolute path.
        // The copy of the ini on the workstation therefore still points at this same shared stock.
        const QString estoque = m_dir->path() + QStringLiteral("/estoque-compartilhado.txt");
        QVERIFY(grava(m_servidor + QStringLiteral("NerixGeral.ini"),
                      "[Estoque]\r\nArquivo=" + estoque.toUtf8() + "\r\n"));
        // Loads 1000 seals, XBCD00001 to XBCD01000; copiaDoServidorECarrega relies on this count
        // when it expects 999 free after one seal is used.
        QCOMPARE(RodaFerramenta({QStringLiteral("--estoque"), estoque, QStringLiteral("carrega"),
                                 QStringLiteral("XBCD00001-XBCD01000")})
                     .codigo,
                 0);
        QVERIFY(InstalaBiblioteca(m_servidor));
    }

    // Built from m_local, so the expected message names the workstation's library path. "\r"
    // separates its two lines.
    QString mensagemFalha() const
    {
        return QStringLiteral("Erro ao carregar ") + m_local + QStringLiteral("libNerixGeral.so.\r"
                                                                             "O sistema não conseguirá associar os selos eletrônicos automaticamente!");
    }

private slots:
    // The program folder sits at estacao/KYV/Tavolin, so its sibling DLLs folder, m_local, is
    // estacao/KYV/DLLs/.
    void init()
    {
        m_dir = new QTemporaryDir;
        QVERIFY(m_dir->isValid());
        m_programa = m_dir->path() + QStringLiteral("/estacao/KYV/Tavolin");
        QDir().mkpath(m_programa);
        m_local = m_dir->path() + QStringLiteral("/estacao/KYV/DLLs/");
        // From here on, server paths resolve under m_dir/rede, which is why m_servidor is built
        // under rede.
        plataforma::DefineRaizCompartilhamentos(m_dir->path() + QStringLiteral("/rede"));
        m_servidor = m_dir->path() + QStringLiteral("/rede/SERVIDOR/C/KYV/DLLs/");
        DefinePastaPrograma(m_programa);
        m_copias.clear();
        // The copier records each request and then really copies, so the loader sees the same
        // outcomes a plain copy would give.
        CarregaDLLTeste::DefineCopiador([this](const QString &origem, const QString &destino) {
            m_copias << QFileInfo(origem).fileName() + QStringLiteral(" -> ") + destino;
            return CopiaArquivo(origem, destino);
        });
        CaixaMensagemTeste::Ativa();
        CaixaMensagemTeste::Limpa();
        EsperaTeste::Zera();
    }

    void cleanup()
    {
        // The library is unloaded before the temporary folder holding it is deleted. The copier is
        // reset so no later test inherits this one's.
        FinalizaSelos();
        CarregaDLLTeste::DefineCopiador({});
        CaixaMensagemTeste::Desativa();
        DefinePastaPrograma(QString());
        delete m_dir;
        m_dir = nullptr;
    }

    void pastaLocal_data()
    {
        QTest::addColumn<QString>("programa");
        QTest::addColumn<QString>("esperado");
        // PastaLocalDLLs gives the DLLs folder beside the program folder, with a trailing slash. A
        // trailing slash on the input changes nothing, and "/Tavolin" gives "/DLLs/".
        QTest::newRow("comum") << QStringLiteral("/opt/KYV/Tavolin") << QStringLiteral("/opt/KYV/DLLs/");
        QTest::newRow("com barra") << QStringLiteral("/opt/KYV/Tavolin/") << QStringLiteral("/opt/KYV/DLLs/");
        QTest::newRow("na raiz") << QStringLiteral("/Tavolin") << QStringLiteral("/DLLs/");
    }

    void pastaLocal()
    {
        QFETCH(QString, programa);
        QFETCH(QString, esperado);
        QCOMPARE(PastaLocalDLLs(programa), esperado);
    }

    void pastaServidor_data()
    {
        QTest::addColumn<QString>("caminho");
        QTest::addColumn<QString>("esperado");  // under the share root
        // In each form the host, drive or share becomes the first folders under the share root.
        // The last folder of the path (together with a file name, when one is given) is replaced
        // by DLLs; for example "SERVIDOR:C:\KYV\Tavolin\Tavolin.fdb" becomes SERVIDOR/C/KYV/DLLs/.
        QTest::newRow("servidor e unidade") << QStringLiteral("SERVIDOR:C:\\KYV\\Tavolin\\Tavolin.fdb")
                                            << QStringLiteral("SERVIDOR/C/KYV/DLLs/");
        QTest::newRow("servidor e unidade D") << QStringLiteral("SRV2:D:\\KYV\\Tavolin\\Tavolin.fdb")
                                              << QStringLiteral("SRV2/D/KYV/DLLs/");
        QTest::newRow("compartilhamento") << QStringLiteral("\\\\SERVIDOR\\KYV\\Tavolin\\")
                                          << QStringLiteral("SERVIDOR/KYV/DLLs/");
        QTest::newRow("unidade mapeada") << QStringLiteral("F:\\KYV\\Tavolin\\") << QStringLiteral("F/KYV/DLLs/");
        QTest::newRow("unidade sem barra final") << QStringLiteral("F:\\KYV\\Tavolin") << QStringLiteral("F/KYV/DLLs/");
    }

    void pastaServidor()
    {
        QFETCH(QString, caminho);
        QFETCH(QString, esperado);
        QCOMPARE(PastaServidorDLLs(caminho), m_dir->path() + QStringLiteral("/rede/") + esperado);
    }

    // Values that name no folder beside which a DLLs folder could be.
    void pastaServidorSemPasta_data()
    {
        QTest::addColumn<QString>("caminho");
        // None of these has a folder past the drive or share, so the result is an empty string.
        QTest::newRow("vazio") << QString();
        QTest::newRow("só a unidade") << QStringLiteral("F:\\");
        QTest::newRow("só o compartilhamento") << QStringLiteral("\\\\SERVIDOR\\");
    }

    void pastaServidorSemPasta()
    {
        QFETCH(QString, caminho);
        QCOMPARE(PastaServidorDLLs(caminho), QString());
    }

    void pastaServidorOutrasFormas()
    {
        // A plain local path is not moved under the share root; only Tavolin is swapped for DLLs.
        QCOMPARE(PastaServidorDLLs(QStringLiteral("/srv/KYV/Tavolin/")), QStringLiteral("/srv/KYV/DLLs/"));
    }

    void nomesDosArquivos_data()
    {
        QTest::addColumn<QString>("windows");
        QTest::addColumn<QString>("nesta");
        // Windows names map to this platform's library names; fbclient gets the ".so.2" suffix,
        // and the ini keeps its name.
        QTest::newRow("biblioteca") << QStringLiteral("NerixGeral.dll") << QStringLiteral("libNerixGeral.so");
        QTest::newRow("utilitarios") << QStringLiteral("NerixUtils.dll") << QStringLiteral("libNerixUtils.so");
        QTest::newRow("dbexpress") << QStringLiteral("dbexpUIBfire15.dll") << QStringLiteral("libdbexpUIBfire15.so");
        QTest::newRow("firebird") << QStringLiteral("fbclient.dll") << QStringLiteral("libfbclient.so.2");
        QTest::newRow("ini") << QStringLiteral("NerixGeral.ini") << QStringLiteral("NerixGeral.ini");
    }

    void nomesDosArquivos()
    {
        QFETCH(QString, windows);
        QFETCH(QString, nesta);
        QCOMPARE(NomeArquivoDLL(windows), nesta);
    }

    // The whole road: the server's library and ini are copied, the tool's stock serves seals.
    void copiaDoServidorECarrega()
    {
        preparaServidor();
        CarregaDLLSelos(7, kServidor);
        // The six copying steps in order. The Firebird client is copied twice: once into KYV
        // beside the program folder and once into the DLLs folder. The ini and the library come
        // last.
        QCOMPARE(m_copias, (QStringList{
                               QStringLiteral("libdbexpUIBfire15.so -> ") + m_local + QStringLiteral("libdbexpUIBfire15.so"),
                               QStringLiteral("libNerixUtils.so -> ") + m_local + QStringLiteral("libNerixUtils.so"),
                               QStringLiteral("libfbclient.so.2 -> ") + m_dir->path() + QStringLiteral("/estacao/KYV/libfbclient.so.2"),
                               QStringLiteral("libfbclient.so.2 -> ") + m_local + QStringLiteral("libfbclient.so.2"),
                               QStringLiteral("NerixGeral.ini -> ") + m_local + QStringLiteral("NerixGeral.ini"),
                               QStringLiteral("libNerixGeral.so -> ") + m_local + QStringLiteral("libNerixGeral.so"),
                           }));
        // The library arrives byte for byte as installed on the server.
        QCOMPARE(le(m_local + QStringLiteral("libNerixGeral.so")), le(Biblioteca()));
        // The wait window is shown exactly once, with this text, and is hidden again before
        // loading ends.
        QCOMPARE(EsperaTeste::VezesMostrada(), 1);
        QCOMPARE(EsperaTeste::Texto(), QStringLiteral("Carregando DLLs..."));
        QVERIFY(!EsperaTeste::Visivel());
        QVERIFY(CaixaMensagemTeste::Registros().isEmpty());

        QVERIFY(BibliotecaSelosCarregada());
        const LigacaoSelos &l = Ligacao();
        QVERIFY(l.GerarSelo && l.ConfirmarSelo && l.CancelarSelo && l.FinalizaDLL && l.ReservaDescriminada &&
                l.CancelarLoteSelo);
        QCOMPARE(l.CodigoSistema, 8);
        // Characters 0 to 8 of the seal are its number, and characters 10 to 12 are the code that
        // confirming checks.
        const QString selo = ObtemSelo(QStringLiteral("ESCREVENTE"), QStringLiteral("TAVOLIN"), 0);
        QCOMPARE(selo.left(10), QStringLiteral("XBCD00001 "));
        QVERIFY(ConfirmaUsoSelo(selo.left(9), selo.mid(10, 3), QStringLiteral("ESCREVENTE"), 1, QStringLiteral("1"),
                                QStringLiteral("1"), QStringLiteral("0"), QString(), QStringLiteral("E"), 0, 0,
                                QStringLiteral("CC")));
        // The tool reads the workstation's copied ini, which names the shared stock: 1000 loaded
        // minus 1 used leaves 999 free.
        const Saida resumo = RodaFerramenta({QStringLiteral("--ini"), m_local + QStringLiteral("NerixGeral.ini"),
                                            QStringLiteral("resumo")});
        QVERIFY(resumo.out.contains(QStringLiteral("usado: 1\n")));
        QVERIFY(resumo.out.contains(QStringLiteral("livre: 999\n")));
    }

    // A workstation that has the library copies nothing, even with newer files on the server.
    void estacaoComBibliotecaNaoCopia()
    {
        // With a library already in m_local, the server's files are ignored: nothing is copied, no
        // wait window is shown and the local ini is kept.
        preparaServidor();
        QVERIFY(InstalaBiblioteca(m_local));
        QVERIFY(grava(m_local + QStringLiteral("NerixGeral.ini"), "[Estoque]\r\nArquivo=local.txt\r\n"));
        CarregaDLLSelos(7, kServidor);
        QVERIFY(m_copias.isEmpty());
        QCOMPARE(EsperaTeste::VezesMostrada(), 0);
        QVERIFY(BibliotecaSelosCarregada());
        QCOMPARE(le(m_local + QStringLiteral("NerixGeral.ini")), QByteArray("[Estoque]\r\nArquivo=local.txt\r\n"));
        QVERIFY(!QFileInfo::exists(m_local + QStringLiteral("libNerixUtils.so")));
    }

    // NerixUtils missing: the copying stops at step 2 reporting success, so it is not repeated;
    // the library never arrives and loading fails with the message.
    void semNerixUtilsParaNoPasso2()
    {
        // Only steps 1 and 2 are attempted, and because the copying reports success after step 2
        // it is not run again (two entries, not four).
        preparaServidor({QStringLiteral("libNerixUtils.so")});
        CarregaDLLSelos(7, kServidor);
        QCOMPARE(m_copias.size(), 2);
        QVERIFY(m_copias[1].startsWith(QStringLiteral("libNerixUtils.so -> ")));
        QCOMPARE(EsperaTeste::VezesMostrada(), 1);
        QVERIFY(!EsperaTeste::Visivel());
        QVERIFY(!BibliotecaSelosCarregada());
        const auto registros = CaixaMensagemTeste::Registros();
        QCOMPARE(registros.size(), 1);
        QCOMPARE(registros[0].texto, mensagemFalha());
        QCOMPARE(registros[0].botoes, QMessageBox::StandardButtons(QMessageBox::Ok));
        // With no library loaded, ObtemSelo gives an empty seal instead of calling anything.
        QCOMPARE(ObtemSelo(QStringLiteral("A"), QStringLiteral("TAVOLIN"), 0), QString());
    }

    // The Firebird client ends short (a file whose size says 0 but that reads more): the whole
    // copying runs once more; the outcome stays failure, so the ini and the library never come.
    void copiaCurtaRepeteUmaVez()
    {
        preparaServidor({QStringLiteral("libfbclient.so.2")});
        // Files under /proc report a size of 0 but read back bytes, so the copy of this link comes
        // out different in length from what the source's size says.
        QVERIFY(QFile::link(QStringLiteral("/proc/self/status"), m_servidor + QStringLiteral("libfbclient.so.2")));
        CarregaDLLSelos(7, kServidor);
        // Eight entries: the first four steps, from dbexp through the second Firebird copy, and
        // then the same four again. There is exactly one repeat, after which the outcome stays
        // failure.
        QCOMPARE(m_copias.size(), 8);
        QCOMPARE(m_copias.mid(4), m_copias.mid(0, 4));
        QVERIFY(m_copias[3].startsWith(QStringLiteral("libfbclient.so.2 -> ")));
        QCOMPARE(EsperaTeste::VezesMostrada(), 1);
        QVERIFY(!QFileInfo::exists(m_local + QStringLiteral("libNerixGeral.so")));
        QVERIFY(!BibliotecaSelosCarregada());
        QCOMPARE(CaixaMensagemTeste::Registros().size(), 1);
    }

    // A failure in step 5 or 6 also repeats; a repeat that succeeds leaves the library loaded.
    void falhaPassageiraRepeteECarrega()
    {
        preparaServidor();
        bool falhou = false;
        // The library is really copied, but the first attempt reports failure anyway. The second
        // run of all six steps succeeds, giving 12 entries.
        CarregaDLLTeste::DefineCopiador([&](const QString &origem, const QString &destino) {
            m_copias << QFileInfo(origem).fileName();
            const bool ok = CopiaArquivo(origem, destino);
            if (!falhou && origem.endsWith(QLatin1String("libNerixGeral.so"))) {
                falhou = true;
                return false;
            }
            return ok;
        });
        CarregaDLLSelos(7, kServidor);
        QCOMPARE(m_copias.size(), 12);
        QVERIFY(BibliotecaSelosCarregada());
        QVERIFY(CaixaMensagemTeste::Registros().isEmpty());
    }

    void bibliotecaSemFinalizaDLL()
    {
        preparaServidor();
        // Replaces the server's library with a build that lacks FinalizaDLL.
        QVERIFY(InstalaBiblioteca(m_servidor, QStringLiteral(NERIX_SEM_FINALIZA)));
        CarregaDLLSelos(7, kServidor);
        QVERIFY(BibliotecaSelosCarregada());
        const LigacaoSelos &l = Ligacao();
        QVERIFY(l.GerarSelo && l.ConfirmarSelo && l.CancelarSelo && l.ReservaDescriminada && l.CancelarLoteSelo);
        // The optional entry stays null and loading still succeeds. FinalizaSelos then unloads
        // without calling it.
        QVERIFY(l.FinalizaDLL == nullptr);
        QCOMPARE(ObtemSelo(QStringLiteral("A"), QStringLiteral("TAVOLIN"), 0), QStringLiteral("XSEM00001 FIM"));
        FinalizaSelos();
        QVERIFY(!BibliotecaSelosCarregada());
    }

    // A library without one of the entry points of the seal road is a load failure with the
    // message, not two seal commands that do nothing.
    void bibliotecaSemEntradaDoSelo_data()
    {
        // Each row lacks one of the three entries that ObtemSelo and ConfirmaUsoSelo need.
        QTest::addColumn<QString>("biblioteca");
        QTest::newRow("sem GerarSelo") << QStringLiteral(NERIX_FALTA_GERAR);
        QTest::newRow("sem ConfirmarSelo") << QStringLiteral(NERIX_FALTA_CONFIRMAR);
        QTest::newRow("sem CancelarSelo") << QStringLiteral(NERIX_FALTA_CANCELAR);
    }

    void bibliotecaSemEntradaDoSelo()
    {
        QFETCH(QString, biblioteca);
        // Installed straight on the workstation, so the copying is skipped and only the load is
        // tested.
        QVERIFY(InstalaBiblioteca(m_local, biblioteca));
        CarregaDLLSelos(7, kServidor);
        QVERIFY(!BibliotecaSelosCarregada());
        const LigacaoSelos &l = Ligacao();
        // A partial load keeps none of the entries found, not even the ones that exist.
        QVERIFY(!l.GerarSelo && !l.ConfirmarSelo && !l.CancelarSelo && !l.FinalizaDLL);
        const auto registros = CaixaMensagemTeste::Registros();
        QCOMPARE(registros.size(), 1);
        QCOMPARE(registros[0].texto, mensagemFalha());
        QCOMPARE(registros[0].botoes, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(ObtemSelo(QStringLiteral("A"), QStringLiteral("TAVOLIN"), 0), QString());
    }

    // No library anywhere (or no server path): nothing is copied, no wait window, the message.
    void semBibliotecaEmLugarNenhum_data()
    {
        QTest::addColumn<QString>("caminho");
        // No row here calls preparaServidor: the server's DLLs folder is missing, no server path
        // is given, or the share is unknown.
        QTest::newRow("servidor sem a pasta") << kServidor;
        QTest::newRow("sem caminho do servidor") << QString();
        QTest::newRow("compartilhamento inexistente") << QStringLiteral("\\\\OUTRO\\KYV\\Tavolin\\");
    }

    void semBibliotecaEmLugarNenhum()
    {
        QFETCH(QString, caminho);
        CarregaDLLSelos(7, caminho);
        QVERIFY(m_copias.isEmpty());
        QCOMPARE(EsperaTeste::VezesMostrada(), 0);
        QVERIFY(!BibliotecaSelosCarregada());
        const auto registros = CaixaMensagemTeste::Registros();
        QCOMPARE(registros.size(), 1);
        QCOMPARE(registros[0].texto, mensagemFalha());
    }

    // A file that is not a library: loading fails with the message.
    void arquivoQueNaoEBiblioteca()
    {
        // The file is present in m_local, so nothing is copied, but it cannot be loaded, which
        // leads to the same failure message.
        QVERIFY(grava(m_local + QStringLiteral("libNerixGeral.so"), "not a library"));
        CarregaDLLSelos(7, kServidor);
        QVERIFY(!BibliotecaSelosCarregada());
        QCOMPARE(CaixaMensagemTeste::Registros().size(), 1);
        QCOMPARE(CaixaMensagemTeste::Registros()[0].texto, mensagemFalha());
    }
};

QTEST_MAIN(tst_uCarregaDLL)
#include "tst_uCarregaDLL.moc"
