// The seal stock wrappers against the real stand-in library: drawing, confirming, handing back,
// the Windows-1252 texts cut at 255 bytes, the empty stock warning and the absent library.
// Built a second time with PELA_PONTE: the same cases with the library hosted by nerix-ponte.
#include "ApoioEstoque.h"
#include "config/Configuracao.h"
#include "estoque/PonteSelos.h"
#include "estoque/uCarregaDLL.h"
#include "estoque/uLigacaoSelos.h"
#include "estoque/uSelos.h"
#include "ui/CaixaMensagem.h"

#include <QFileInfo>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace apoio_estoque;

// Each test function and each data row starts in init with a fresh temporary folder and an emptied
// message recorder, and ends in cleanup. That way no loaded library, stock file or recorded
// warning carries over from one case to the next.
class tst_uSelos : public QObject {
    Q_OBJECT

private:
    // Created in init and deleted in cleanup, which removes the workstation folder and every file
    // the library wrote into it.
    QTemporaryDir *m_dir = nullptr;
    // Folder the library is installed into by preparaEstacao. By default the stock files, the log
    // and the texts file also end up here.
    QString m_dlls;
    // Library settings file inside m_dlls. Both the command-line tool and Lista reach the stock
    // through it.
    QString m_ini;

    // A workstation with the stand-in in its DLLs folder and a stock of the given range.
    void preparaEstacao(const QString &faixa)
    {
        // The program folder and the DLLs folder are siblings under KYV. The program folder is
        // what DefinePastaPrograma registers before the library is loaded.
        const QString programa = m_dir->path() + QStringLiteral("/KYV/Tavolin");
        QDir().mkpath(programa);
        m_dlls = m_dir->path() + QStringLiteral("/KYV/DLLs");
        // A failing QVERIFY in this helper returns from the helper only: the calling test keeps
        // running, but the failure is already recorded.
        QVERIFY(InstalaBiblioteca(m_dlls));
        m_ini = m_dlls + QStringLiteral("/NerixGeral.ini");
        // An empty range skips loading a stock, for the cases that write their own ini and stock
        // by hand. The range is inclusive, so XBCD00001-XBCD00003 loads three seals, and exit code
        // 0 means the tool loaded them.
        if (!faixa.isEmpty())
            QCOMPARE(RodaFerramenta({QStringLiteral("--ini"), m_ini, QStringLiteral("carrega"), faixa}).codigo, 0);
        DefinePastaPrograma(programa);
#ifdef PELA_PONTE
        // Through the bridge, a settings file in the temporary folder asks for the bridge program.
        // Loading then starts a separate process instead of loading the library into this one.
        DefineArquivoConfiguracao(m_dir->path() + QStringLiteral("/Tavolin.ini"));
        GravaValorConfiguracao(QStringLiteral("Selos"), QStringLiteral("Ponte"), QStringLiteral("Sim"));
        GravaValorConfiguracao(QStringLiteral("Selos"), QStringLiteral("ProgramaPonte"), QStringLiteral(NERIX_PONTE));
#endif
        // Loaded with 7 as the first argument. sorteiaConfirmaEDevolve then expects
        // Ligacao().CodigoSistema to read 8.
        CarregaDLLSelos(7, QString());
        QVERIFY(BibliotecaSelosCarregada());
#ifdef PELA_PONTE
        // Through the bridge the library lives only in the child process: there is a bridge with a
        // positive process id and no library handle here.
        QVERIFY(Ligacao().Ponte && Ligacao().Ponte->Processo() > 0);
        QVERIFY(!Ligacao().Biblioteca);
#else
        // Without the bridge, no bridge object may exist.
        QVERIFY(!Ligacao().Ponte);
#endif
    }

    // Finds the seal in the tool's listing of the stock, where column 0 is the nine-character
    // number. An absent seal gives an empty list, so value(k) on it reads empty strings instead of
    // failing.
    QStringList linhaDoSelo(const QString &numero)
    {
        for (const QStringList &l : Lista(m_ini))
            if (l.value(0) == numero)
                return l;
        return {};
    }

private slots:
    // Runs before every test function and every data row. The recorder captures message boxes
    // instead of showing them, and emptying it makes each case count only its own messages.
    void init()
    {
        m_dir = new QTemporaryDir;
        QVERIFY(m_dir->isValid());
        CaixaMensagemTeste::Ativa();
        CaixaMensagemTeste::Limpa();
    }

    // FinalizaSelos runs first, while the library's folder still exists. The program folder and
    // the settings file are then cleared so the next case starts with neither.
    void cleanup()
    {
        FinalizaSelos();
        QVERIFY(!BibliotecaSelosCarregada());
        CaixaMensagemTeste::Desativa();
        DefinePastaPrograma(QString());
        DefineArquivoConfiguracao(QString());
        delete m_dir;
        m_dir = nullptr;
    }

    void sorteiaConfirmaEDevolve()
    {
        preparaEstacao(QStringLiteral("XBCD00001-XBCD00003"));
        // See preparaEstacao: the library was loaded with 7.
        QCOMPARE(Ligacao().CodigoSistema, 8);

        // A drawn seal is the nine-character number, a blank and a three-character code, 13
        // characters in all. The first free seal in load order is the one reserved.
        const QString primeiro = ObtemSelo(QStringLiteral("ESCREVENTE"), QStringLiteral("TAVOLIN"), 0);
        QCOMPARE(primeiro.size(), 13);
        QCOMPARE(primeiro.left(10), QStringLiteral("XBCD00001 "));
        // Listing columns after a draw: 1 is the code, 2 the state, 3 the user, 4 the system code
        // and 5 the program name.
        QStringList linha = linhaDoSelo(QStringLiteral("XBCD00001"));
        QCOMPARE(linha.value(1), primeiro.mid(10, 3));
        QCOMPARE(linha.value(2), QStringLiteral("reservado"));
        QCOMPARE(linha.value(3), QStringLiteral("ESCREVENTE"));
        QCOMPARE(linha.value(4), QStringLiteral("8"));
        QCOMPARE(linha.value(5), QStringLiteral("TAVOLIN"));

        // A wrong code or an unknown seal is refused and changes nothing.
        const QString errado = primeiro.mid(10, 3) == QStringLiteral("AAA") ? QStringLiteral("AAB") : QStringLiteral("AAA");
        // The wrong code differs from the drawn one whatever it is: AAB if the draw gave AAA,
        // otherwise AAA.
        QVERIFY(!ConfirmaUsoSelo(primeiro.left(9), errado, QStringLiteral("ESCREVENTE"), 57, QStringLiteral("12"),
                                 QStringLiteral("034V"), QStringLiteral("5"), QString(), QStringLiteral("E"), 0, 0,
                                 QStringLiteral("CC")));
        QVERIFY(!ConfirmaUsoSelo(QStringLiteral("XBCD99999"), primeiro.mid(10, 3), QStringLiteral("ESCREVENTE"), 57,
                                 QString(), QString(), QString(), QString(), QString(), 0, 0, QString()));
        // Neither refusal moved the seal out of the reserved state.
        QCOMPARE(linhaDoSelo(QStringLiteral("XBCD00001")).value(2), QStringLiteral("reservado"));

        QVERIFY(ConfirmaUsoSelo(primeiro.left(9), primeiro.mid(10, 3), QStringLiteral("ESCREVENTE"), 57,
                                QStringLiteral("12"), QStringLiteral("034V"), QStringLiteral("5"), QString(),
                                QStringLiteral("E"), 0, 0, QStringLiteral("CC")));
        linha = linhaDoSelo(QStringLiteral("XBCD00001"));
        QCOMPARE(linha.value(2), QStringLiteral("usado"));
        // Columns 7 to 13 hold, in order: the number 57, the three texts after it, the fifth text,
        // the last text and the user. The empty eighth argument and the two zeros have no column
        // here.
        QCOMPARE(linha.mid(7, 7), (QStringList{QStringLiteral("57"), QStringLiteral("12"), QStringLiteral("034V"),
                                               QStringLiteral("5"), QStringLiteral("E"), QStringLiteral("CC"),
                                               QStringLiteral("ESCREVENTE")}));
        // Used once: a second confirmation and a hand-back are refused.
        QVERIFY(!ConfirmaUsoSelo(primeiro.left(9), primeiro.mid(10, 3), QStringLiteral("ESCREVENTE"), 58, QString(),
                                 QString(), QString(), QString(), QString(), 0, 0, QString()));
        // CancelaSelo takes the full 13-character form: number, blank and code.
        QVERIFY(!CancelaSelo(primeiro, QStringLiteral("ESCREVENTE")));

        // A seal handed back is free again and comes out first, being first in load order.
        const QString segundo = ObtemSelo(QStringLiteral("ESCREVENTE"), QStringLiteral("TAVOLIN"), 0);
        // XBCD00001 is used, so this draw reserves XBCD00002.
        QCOMPARE(segundo.left(9), QStringLiteral("XBCD00002"));
        // The hand-back succeeds with a user other than the one who drew the seal.
        QVERIFY(CancelaSelo(segundo, QStringLiteral("OUTRO")));
        QCOMPARE(linhaDoSelo(QStringLiteral("XBCD00002")).value(2), QStringLiteral("devolvido"));
        QVERIFY(!CancelaSelo(segundo, QStringLiteral("OUTRO")));  // no longer reserved
        // The returned seal is drawn again, with the same code, ahead of XBCD00003.
        QCOMPARE(ObtemSelo(QStringLiteral("ESCREVENTE"), QStringLiteral("TAVOLIN"), 0), segundo);
        // None of the refusals in this test showed a message.
        QVERIFY(CaixaMensagemTeste::Registros().isEmpty());
    }

    // Each row gives the user name passed to the draw and the text expected back in the listing.
    void textosChegamEmWindows1252_data()
    {
        QTest::addColumn<QString>("usuario");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("acentos") << QStringLiteral("JOSÉ CONCEIÇÃO ñ ü") << QStringLiteral("JOSÉ CONCEIÇÃO ñ ü");
        QTest::newRow("faixa 80-9F") << QStringLiteral("€ “aspas” – Š") << QStringLiteral("€ “aspas” – Š");
        // A character with no Windows-1252 form comes back as a question mark.
        QTest::newRow("sem forma em 1252") << QStringLiteral("a\u4E2Db") << QStringLiteral("a?b");
        // 255 single-byte characters fit exactly, so 300 lose their last 45.
        QTest::newRow("300 cortado em 255") << QString(300, QLatin1Char('x')) << QString(255, QLatin1Char('x'));
        // U+00E9 is one byte in Windows-1252, so the cut also falls at 255 characters; the same
        // 255 bytes in UTF-8 would hold only 127.
        QTest::newRow("acentuado cortado em 255 bytes") << QString(300, QChar(0xE9)) << QString(255, QChar(0xE9));
    }

    void textosChegamEmWindows1252()
    {
        QFETCH(QString, usuario);
        QFETCH(QString, esperado);
        // Two seals, so each row has one to draw. Every row gets a fresh folder because init and
        // cleanup run once per row.
        preparaEstacao(QStringLiteral("XBCD00001-XBCD00002"));
        const QString selo = ObtemSelo(usuario, QStringLiteral("TAVOLIN"), 0);
        QVERIFY(!selo.isEmpty());
        QCOMPARE(linhaDoSelo(selo.left(9)).value(3), esperado);
        // The user name is also passed as the first text of the confirmation, which the listing
        // shows in column 8.
        QVERIFY(ConfirmaUsoSelo(selo.left(9), selo.mid(10, 3), QStringLiteral("ESCREVENTE"), 1, usuario,
                                QStringLiteral("1"), QStringLiteral("0"), QString(), QString(), 0, 0,
                                QStringLiteral("JG")));
        QCOMPARE(linhaDoSelo(selo.left(9)).value(8), esperado);  // the book
    }

    void estoqueVazioAvisa()
    {
        // A one-seal range: the first draw succeeds silently, and the second finds nothing free.
        preparaEstacao(QStringLiteral("XBCD00001-XBCD00001"));
        QVERIFY(!ObtemSelo(QStringLiteral("A"), QStringLiteral("TAVOLIN"), 0).isEmpty());
        QVERIFY(CaixaMensagemTeste::Registros().isEmpty());
        // Callers only see the empty result; the warning lands in the recorder because it is
        // active.
        QCOMPARE(ObtemSelo(QStringLiteral("A"), QStringLiteral("TAVOLIN"), 0), QString());
        const auto registros = CaixaMensagemTeste::Registros();
        QCOMPARE(registros.size(), 1);
        QCOMPARE(registros[0].icone, QMessageBox::Warning);
        QCOMPARE(registros[0].titulo, QStringLiteral("Selo Eletrônico"));
        QCOMPARE(registros[0].texto, QStringLiteral("Não existe nenhum selo eletrônico disponível no estoque!\r\n"
                                                    "Verifique o estoque no Calvisto..."));
        // Exactly one warning, with only an OK button.
        QCOMPARE(registros[0].botoes, QMessageBox::StandardButtons(QMessageBox::Ok));
    }

    // A stock the library cannot read gives no seal (and the same warning), and no confirmation;
    // each failing call leaves a line naming the cause in the log beside the stock.
    void estoqueIlegivel_data()
    {
        // Each row gives the ini content, the content of e.txt beside it, and a fragment every log
        // line must contain. An empty byte array means that file is not written by the test.
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QByteArray>("estoque");
        QTest::addColumn<QByteArray>("motivo");
        const QByteArray ini = "[Estoque]\r\nArquivo=e.txt\r\n";
        QTest::newRow("sem ini") << QByteArray() << QByteArray() << QByteArray("não foi possível ler");
        QTest::newRow("ini sem chave") << QByteArray("[Outra]\r\nArquivo=e.txt\r\n") << QByteArray("XBCD00001\tABC\tL\n")
                                       << QByteArray("não indica o arquivo do estoque");
        QTest::newRow("arquivo ausente") << QByteArray("[Estoque]\r\nArquivo=nada.txt\r\n") << QByteArray()
                                         << QByteArray("não existe");
        QTest::newRow("linha danificada") << ini << QByteArray("XBCD00001\tABC\tL\nXBCD0000") << QByteArray("linha 2");
        QTest::newRow("estado desconhecido") << ini << QByteArray("XBCD00001\tABC\tZ\n") << QByteArray("linha 1");
        // The state letter must stand alone in its field.
        QTest::newRow("estado seguido de lixo") << ini << QByteArray("XBCD00001\tABC\tLX\n") << QByteArray("linha 1");
        // Seal numbers are refused in lower case.
        QTest::newRow("número minúsculo") << ini << QByteArray("XBCD00001\tABC\tL\nxbcd00002\tABD\tL\n")
                                          << QByteArray("linha 2");
        QTest::newRow("código curto no fim") << ini << QByteArray("XBCD00001\tABC\tL\nXBCD00002\tAB\tL")
                                             << QByteArray("linha 2");
        // A repeated number is refused even when the first copy is reserved and the second free.
        QTest::newRow("selo repetido") << ini << QByteArray("XBCD00001\tABC\tR\tJO\t8\tTAVOLIN\tx\nXBCD00002\tABD\tL\nXBCD00001\tABE\tL\n")
                                       << QByteArray("XBCD00001 está duas vezes");
    }

    void estoqueIlegivel()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QByteArray, estoque);
        QFETCH(QByteArray, motivo);
        // No range: the test writes the ini and the stock itself.
        preparaEstacao(QString());
        // Returns false on a short write, so a partly written file fails the test instead of
        // producing a different reason.
        auto grava = [](const QString &nome, const QByteArray &conteudo) {
            QFile f(nome);
            return f.open(QIODevice::WriteOnly) && f.write(conteudo) == conteudo.size();
        };
        if (!ini.isEmpty())
            QVERIFY(grava(m_ini, ini));
        if (!estoque.isEmpty())
            QVERIFY(grava(m_dlls + QStringLiteral("/e.txt"), estoque));
        // An unreadable stock gives the same single warning as an empty one.
        QCOMPARE(ObtemSelo(QStringLiteral("A"), QStringLiteral("TAVOLIN"), 0), QString());
        QCOMPARE(CaixaMensagemTeste::Registros().size(), 1);
        QVERIFY(!ConfirmaUsoSelo(QStringLiteral("XBCD00001"), QStringLiteral("ABC"), QStringLiteral("A"), 1, QString(),
                                 QString(), QString(), QString(), QString(), 0, 0, QString()));
        QVERIFY(!CancelaSelo(QStringLiteral("XBCD00001 ABC"), QStringLiteral("A")));
        if (!estoque.isEmpty()) {
            QFile f(m_dlls + QStringLiteral("/e.txt"));
            QVERIFY(f.open(QIODevice::ReadOnly));
            // The failing calls do not rewrite the stock, not even a damaged one.
            QCOMPARE(f.readAll(), estoque);  // left as it was
        }
        QFile log(m_dlls + QStringLiteral("/NerixGeral.log"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QList<QByteArray> linhas = log.readAll().split('\n');
        // split on text that ends in a newline yields an empty last piece, so three log lines give
        // four pieces.
        QCOMPARE(linhas.size(), 4);  // three lines and the end
        // One log line per call, in call order: draw, confirm, hand-back, each naming its entry
        // point.
        const char *entradas[] = {" GerarSelo: ", " ConfirmarSelo: ", " CancelarSelo: "};
        for (int i = 0; i < 3; ++i) {
            QVERIFY2(linhas[i].contains(entradas[i]) && linhas[i].contains(motivo), linhas[i].constData());
            // Each line also carries the machine's host name.
            QVERIFY(linhas[i].contains(QSysInfo::machineHostName().toUtf8()));
        }
    }

    // The ini may name the log elsewhere (relative to the ini's folder); lines are added, never
    // rewritten.
    void logNomeadoPeloIni()
    {
        preparaEstacao(QString());
        QVERIFY(QDir().mkpath(m_dir->path() + QStringLiteral("/KYV/logs")));
        QFile ini(m_ini);
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // Log is relative to the ini's folder: ../logs from KYV/DLLs is KYV/logs, made above.
        // Arquivo names a stock file that does not exist, so both draws fail.
        ini.write("[Estoque]\r\nArquivo=nada.estoque\r\nLog=../logs/selos.log\r\n");
        ini.close();
        QCOMPARE(ObtemSelo(QStringLiteral("A"), QStringLiteral("TAVOLIN"), 0), QString());
        QCOMPARE(ObtemSelo(QStringLiteral("A"), QStringLiteral("TAVOLIN"), 0), QString());
        QFile log(m_dir->path() + QStringLiteral("/KYV/logs/selos.log"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray texto = log.readAll();
        // Two failed draws give two lines, the second appended after the first.
        QCOMPARE(texto.count('\n'), 2);
        QCOMPARE(texto.count("GerarSelo: o estoque "), 2);
        QVERIFY(texto.contains("nada.estoque não existe"));
        // A named log replaces the default one: nothing is written beside the stock.
        QVERIFY(!QFileInfo::exists(m_dlls + QStringLiteral("/NerixGeral.log")));
    }

    // A reservation holds the user's name whole even when it does not fit in a record (it goes
    // to the texts file beside the stock): a draw and a confirmation with 255-byte texts.
    void textosLongosNoEstoqueDeRegistros()
    {
        preparaEstacao(QStringLiteral("XBCD00001-XBCD00002"));
        // 255 characters of U+00E9 are 255 bytes in Windows-1252, the longest text that passes
        // uncut.
        const QString longo(255, QChar(0xE9));
        const QString selo = ObtemSelo(longo, QStringLiteral("TAVOLIN"), 0);
        QCOMPARE(selo.left(9), QStringLiteral("XBCD00001"));
        // The long name makes the library create this texts file in the DLLs folder.
        QVERIFY(QFileInfo::exists(m_dlls + QStringLiteral("/NerixGeral.estoque.textos")));
        QVERIFY(ConfirmaUsoSelo(selo.left(9), selo.mid(10, 3), longo, 1, longo, longo, longo, QString(), longo, 0, 0,
                                longo));
        const QStringList linha = linhaDoSelo(QStringLiteral("XBCD00001"));
        QCOMPARE(linha.value(2), QStringLiteral("usado"));
        // Column 3 is the user and columns 8 to 13 the confirmation's texts and user, each read
        // back whole.
        for (int k : {3, 8, 9, 10, 11, 12, 13})
            QCOMPARE(linha.value(k), longo);
        // The tool's verifica command must also accept the stock together with its texts file.
        QCOMPARE(RodaFerramenta({QStringLiteral("--ini"), m_ini, QStringLiteral("verifica")}).codigo, 0);
    }

    // A stock written by hand: CRLF line ends, comments, blank lines, a used seal with an escaped tab.
    void estoqueEscritoAMao()
    {
        preparaEstacao(QString());
        QFile ini(m_ini);
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // The semicolon line is a comment, and the section and key are written in other letter
        // cases with blanks around the equals sign; the draw below shows they are still found.
        ini.write("; estoque da serventia\r\n[ESTOQUE]\r\narquivo = e.txt\r\n");
        ini.close();
        QFile e(m_dlls + QStringLiteral("/e.txt"));
        QVERIFY(e.open(QIODevice::WriteOnly));
        // A comment line and a blank line come first. XBCD00001 is already used (U) and its user
        // field holds an escaped tab, so the only free seal is XBCD00002.
        e.write("# lote 1\r\n\r\nXBCD00001\tAAA\tU\tJO\\tSE\t8\tTAVOLIN\tx\t1\t1\t1\t0\tE\tCC\tJO\tx\r\n"
                "XBCD00002\tAAB\tL\r\n");
        e.close();
        QCOMPARE(ObtemSelo(QStringLiteral("A"), QStringLiteral("TAVOLIN"), 0), QStringLiteral("XBCD00002 AAB"));
        // The hand-back rewrites the stock. The listing that follows reads the rewritten file,
        // with the used line and its escaped tab kept.
        QVERIFY(CancelaSelo(QStringLiteral("XBCD00002 AAB"), QStringLiteral("A")));
        QCOMPARE(linhaDoSelo(QStringLiteral("XBCD00001")).value(3), QStringLiteral("JO SE"));  // the tool shows a tab as a blank
        QCOMPARE(linhaDoSelo(QStringLiteral("XBCD00002")).value(2), QStringLiteral("devolvido"));
    }

    // No preparaEstacao here, so nothing is loaded. Every wrapper returns its failure value and no
    // warning appears, unlike a draw from an empty stock. Finalising with nothing loaded is
    // accepted.
    void semBibliotecaNadaAcontece()
    {
        QVERIFY(!BibliotecaSelosCarregada());
        QCOMPARE(ObtemSelo(QStringLiteral("A"), QStringLiteral("TAVOLIN"), 0), QString());
        QVERIFY(!ConfirmaUsoSelo(QStringLiteral("XBCD00001"), QStringLiteral("ABC"), QStringLiteral("A"), 1, QString(),
                                 QString(), QString(), QString(), QString(), 0, 0, QString()));
        QVERIFY(!CancelaSelo(QStringLiteral("XBCD00001 ABC"), QStringLiteral("A")));
        FinalizaSelos();
        QVERIFY(CaixaMensagemTeste::Registros().isEmpty());
    }

    // After finalising the library is unloaded and its stock no longer reached (through the
    // bridge: the bridge has ended, and the library was never in this process).
    void finalizaDescarrega()
    {
        preparaEstacao(QStringLiteral("XBCD00001-XBCD00002"));
#ifdef PELA_PONTE
        // Linux-specific: /proc/<pid>/maps lists the files mapped into a process, so the DLLs
        // folder path appearing in it means the library is loaded there.
        const qint64 ponte = Ligacao().Ponte->Processo();
        // Through the bridge, the maps file vanishing means the bridge process has ended.
        auto mapeada = [ponte] { return QFileInfo::exists(QStringLiteral("/proc/%1/maps").arg(ponte)); };
        QFile mapas(QStringLiteral("/proc/%1/maps").arg(ponte));
        // The library is mapped into the bridge and not into the test process.
        QVERIFY(mapas.open(QIODevice::ReadOnly) && mapas.readAll().contains(m_dlls.toUtf8()));
        QFile proprios(QStringLiteral("/proc/self/maps"));
        QVERIFY(proprios.open(QIODevice::ReadOnly) && !proprios.readAll().contains(m_dlls.toUtf8()));
#else
        auto mapeada = [this] {
            QFile mapas(QStringLiteral("/proc/self/maps"));
            return mapas.open(QIODevice::ReadOnly) && mapas.readAll().contains(m_dlls.toUtf8());
        };
#endif
        QVERIFY(mapeada());
        const QString selo = ObtemSelo(QStringLiteral("A"), QStringLiteral("TAVOLIN"), 0);
        // The drawn seal is handed back so that the stock is left with nothing reserved, which the
        // last check confirms.
        QVERIFY(CancelaSelo(selo, QStringLiteral("A")));
        FinalizaSelos();
        QVERIFY(!BibliotecaSelosCarregada());
        QVERIFY(!mapeada());  // really unloaded, not only forgotten
        // The entry point is cleared, so a later call fails instead of jumping into unloaded code.
        QVERIFY(Ligacao().GerarSelo == nullptr);
        QCOMPARE(ObtemSelo(QStringLiteral("A"), QStringLiteral("TAVOLIN"), 0), QString());
        QVERIFY(CaixaMensagemTeste::Registros().isEmpty());
        // Lists the seals in state R, the reserved letter of the stock file. Zero shows the
        // hand-back reached the stock before unloading.
        QCOMPARE(Lista(m_ini, QStringLiteral("R")).size(), 0);
    }
};

QTEST_MAIN(tst_uSelos)
#include "tst_uSelos.moc"
