// The sibling products' settings readers, the search order and the derivation of our location.
#include "config/Configuracao.h"
#include "config/LocalizacaoBanco.h"
#include "plataforma/Plataforma.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Text as a Windows program writes it: Windows-1252, CRLF line ends.
QByteArray cp1252(const QString &texto)
{
    // Code points below 0x100 are written as their own single byte and U+20AC as 0x80; anything
    // else becomes '?'. Accented letters therefore reach the readers as single bytes, as a Windows
    // program would leave them.
    QByteArray b;
    for (QChar c : texto) {
        if (c == QChar(0x20AC))
            b.append(char(0x80));
        else if (c.unicode() < 0x100)
            b.append(char(c.unicode()));
        else
            b.append('?');
    }
    return b;
}

// Parent folders are created first, so nested share paths can be written in one call. A failed
// open is recorded as a test failure but returns only from this helper, so the caller carries on.
void escreve(const QString &caminho, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    QFile f(caminho);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A null pastaTrab or banco leaves that key out of the file, which is how rows test a missing key.
// An empty string would still write the key with no value.
QByteArray iniWindows(const QString &pastaTrab, const QString &chaveBanco, const QString &banco)
{
    QString t = QStringLiteral("[GERAL]\r\nNome=Cartório do 1º Ofício\r\n");
    if (!pastaTrab.isNull())
        t += QStringLiteral("PastaTrab=") + pastaTrab + QStringLiteral("\r\n");
    t += QStringLiteral("\r\n[DB]\r\n");
    if (!banco.isNull())
        t += chaveBanco + QLatin1Char('=') + banco + QStringLiteral("\r\n");
    // The other product's key must not be taken for this one's.
    t += (chaveBanco == QLatin1String("_Local") ? QStringLiteral("Local") : QStringLiteral("_Local"))
        + QStringLiteral("=OUTRO:C:\\ERRADO\\ERRADO.FDB\r\n");
    return cp1252(t);
}

}  // namespace

// Every test function, and each data row, starts from init(), which wipes the share root and both
// sibling folders and resets the global TConf. Files from one row therefore never take part in the
// next.
class TesteLocalizacaoBanco : public QObject {
    Q_OBJECT

    QTemporaryDir m_tmp;
    QString m_raiz;       // where \\HOST\SHARE and X:\ paths are found
    QString m_programa;   // the program's folder, as the program writes it (no trailing separator)

    // Maps a Windows path such as "\\SERVIDOR\KYV\..." or "C:\KYV\..." to a real file under
    // m_raiz. It only works after init() has set the share root.
    QString local(const QString &windows) const { return plataforma::CaminhoLocal(windows); }
    // Where LocalPadraoQuelo() lands: m_programa is tmp/prog/bin, so "bin\..\Quelo\Quelo.ini"
    // resolves to tmp/prog/Quelo/Quelo.ini, as locaisDosIrmaos checks.
    QString padraoQuelo() const { return m_tmp.path() + QStringLiteral("/prog/Quelo/Quelo.ini"); }
    QString padraoBravik() const { return m_tmp.path() + QStringLiteral("/prog/Bravik/Bravik.ini"); }

    // A sibling's work folder with the product's settings file in it, reached as a share.
    void criaPastaTrab(const QString &pastaWindows, const QString &nomeIni)
    {
        // Without the separator, "\\SERVIDOR\KYV\Quelo" plus "Quelo.ini" would name
        // "QueloQuelo.ini" instead of a file inside the folder.
        QString p = pastaWindows;
        if (!p.endsWith(QLatin1Char('\\')))
            p += QLatin1Char('\\');
        // The file holds only a section header. The leitor rows show that the reader's result
        // depends on whether this file exists, not on what it contains.
        escreve(local(p + nomeIni), QByteArray("[GERAL]\r\n"));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        // All share and drive paths are kept under the temporary folder, so nothing outside it is
        // touched.
        m_raiz = m_tmp.path() + QStringLiteral("/rede");
        // The folder must exist so that "..\" after it resolves to tmp/prog in QFileInfo.
        m_programa = m_tmp.path() + QStringLiteral("/prog/bin");
        QDir().mkpath(m_programa);
    }

    void init()
    {
        // Removing the folders here makes each detecta row start with none of the four places
        // present.
        QDir(m_raiz).removeRecursively();
        QDir(m_tmp.path() + QStringLiteral("/prog/Quelo")).removeRecursively();
        QDir(m_tmp.path() + QStringLiteral("/prog/Bravik")).removeRecursively();
        // Set again before each test, because DefineLocaisIrmaos and local() both depend on it.
        plataforma::DefineRaizCompartilhamentos(m_raiz);
        // The fixed places stay the program's own ("C:\KYV\..."), reached under the share root.
        DefineLocaisIrmaos(m_programa, QString(), QString());
        // TConf is global state shared by every reader. Resetting it keeps values from a previous
        // row from making a comparison pass.
        TConf = TConfiguracao();
    }

    // Clears the sibling locations once all tests are done, since the folder they point into goes
    // away with m_tmp.
    void cleanupTestCase() { DefineLocaisIrmaos(QString(), QString(), QString()); }

    void locaisDosIrmaos()
    {
        // The fixed places are plain Windows paths and do not depend on the program folder.
        QCOMPARE(LocalFixoQuelo(), QStringLiteral("C:\\KYV\\Quelo\\Quelo.ini"));
        QCOMPARE(LocalFixoBravik(), QStringLiteral("C:\\KYV\\Bravik\\Bravik.ini"));
        // The default place is the program folder with "\..\Quelo\Quelo.ini" appended,
        // unnormalised. The next two lines compare absolute paths so the ".." is resolved before
        // comparing.
        QCOMPARE(LocalPadraoQuelo(), m_programa + QStringLiteral("\\..\\Quelo\\Quelo.ini"));
        QCOMPARE(QFileInfo(local(LocalPadraoQuelo())).absoluteFilePath(), QFileInfo(padraoQuelo()).absoluteFilePath());
        QCOMPARE(QFileInfo(local(LocalPadraoBravik())).absoluteFilePath(), QFileInfo(padraoBravik()).absoluteFilePath());
    }

    // init() left no files anywhere, so both reads fail. The check is that a failed read on a
    // missing file leaves CaminhoServer and DB exactly as they were.
    void arquivoAusenteNadaMuda()
    {
        TConf.CaminhoServer = QStringLiteral("antes");
        TConf.DB = QStringLiteral("banco");
        // A null argument makes the reader use the default place, as the leitor test relies on.
        QVERIFY(!LeIniQuelo(QString()));
        QVERIFY(!LeIniBravik(QStringLiteral("C:\\KYV\\Bravik\\Bravik.ini")));
        QCOMPARE(TConf.CaminhoServer, QStringLiteral("antes"));
        QCOMPARE(TConf.DB, QStringLiteral("banco"));
    }

    // One reader on one file: what it returns and leaves in TConf.
    void leitor_data()
    {
        QTest::addColumn<bool>("bravik");
        QTest::addColumn<QString>("pastaTrab");      // null: key missing
        QTest::addColumn<QString>("banco");          // null: key missing
        QTest::addColumn<bool>("criaIniNaPasta");
        QTest::addColumn<bool>("esperado");
        QTest::addColumn<QString>("caminhoServer");
        QTest::addColumn<QString>("db");

        // Written with its trailing separator; this is also the CaminhoServer several rows expect
        // back.
        const QString pasta = QStringLiteral("\\\\SERVIDOR\\KYV\\Quelo\\");
        QTest::newRow("quelo encontrado") << false << pasta << QStringLiteral("SERVIDOR:C:\\KYV\\Quelo\\QUELO.FDB") << true
                                          << true << pasta << QStringLiteral("SERVIDOR:C:\\KYV\\Quelo\\QUELO.FDB");
        // The reader appends the missing backslash: the row expects the pasta with it.
        QTest::newRow("sem barra final") << false << QStringLiteral("\\\\SERVIDOR\\KYV\\Quelo") << QStringLiteral("S:C:\\Q.FDB")
                                         << true << true << pasta << QStringLiteral("S:C:\\Q.FDB");
        // The reader returns false when the work folder lacks its .ini, yet it still leaves both
        // values it read in TConf.
        QTest::newRow("pasta sem Quelo.ini") << false << pasta << QStringLiteral("S:C:\\Q.FDB") << false << false << pasta
                                             << QStringLiteral("S:C:\\Q.FDB");
        // Without PastaTrab the read fails and CaminhoServer ends up empty, while DB is still
        // taken from the file.
        QTest::newRow("sem PastaTrab") << false << QString() << QStringLiteral("S:C:\\Q.FDB") << false << false << QString()
                                       << QStringLiteral("S:C:\\Q.FDB");
        // A missing database key still counts as success, with DB left empty; QCOMPARE treats null
        // and empty QString as equal.
        QTest::newRow("sem banco") << false << pasta << QString() << true << true << pasta << QString();
        // The accented path and the 0x80 byte must decode back to these characters, so the file is
        // read as Windows-1252.
        QTest::newRow("acentos Windows-1252") << false << QStringLiteral("\\\\SERVIDOR\\Cartório\\Quelo\\")
                                              << QStringLiteral("SERVIDOR:C:\\Cartório\\€\\QUELO.FDB") << true << true
                                              << QStringLiteral("\\\\SERVIDOR\\Cartório\\Quelo\\")
                                              << QStringLiteral("SERVIDOR:C:\\Cartório\\€\\QUELO.FDB");
        // A drive-letter work folder is kept as written, not converted to a share path.
        QTest::newRow("unidade mapeada") << false << QStringLiteral("F:\\KYV\\Quelo\\") << QStringLiteral("S:C:\\Q.FDB") << true
                                         << true << QStringLiteral("F:\\KYV\\Quelo\\") << QStringLiteral("S:C:\\Q.FDB");
        // Bravik's database key is "Local" where Quelo's is "_Local"; iniWindows also writes the
        // other key with a wrong value.
        QTest::newRow("bravik") << true << QStringLiteral("\\\\SERVIDOR\\KYV\\Bravik\\")
                                << QStringLiteral("SERVIDOR:E:\\DADOS\\BRAVIK\\BRAVIK.FDB") << true << true
                                << QStringLiteral("\\\\SERVIDOR\\KYV\\Bravik\\") << QStringLiteral("SERVIDOR:E:\\DADOS\\BRAVIK\\BRAVIK.FDB");
    }

    void leitor()
    {
        QFETCH(bool, bravik);
        QFETCH(QString, pastaTrab);
        QFETCH(QString, banco);
        QFETCH(bool, criaIniNaPasta);
        QFETCH(bool, esperado);
        QFETCH(QString, caminhoServer);
        QFETCH(QString, db);

        const QString nomeIni = bravik ? QStringLiteral("Bravik.ini") : QStringLiteral("Quelo.ini");
        const QString arquivo = bravik ? padraoBravik() : padraoQuelo();
        // The key name follows the product, so each reader is given its own key plus the decoy.
        escreve(arquivo, iniWindows(pastaTrab, bravik ? QStringLiteral("Local") : QStringLiteral("_Local"), banco));
        // Skipped for rows whose pastaTrab is null, so criaPastaTrab never sees a null folder.
        if (criaIniNaPasta)
            criaPastaTrab(pastaTrab, nomeIni);
        // The bytes are taken before the read so the file can be compared afterwards.
        const QByteArray antes = [&] {
            QFile f(arquivo);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();

        // Preset so that rows expecting an empty result prove the reader overwrote the field
        // rather than left it alone.
        TConf.CaminhoServer = QStringLiteral("valor antigo");
        TConf.DB = QStringLiteral("valor antigo");
        QCOMPARE(bravik ? LeIniBravik(QString()) : LeIniQuelo(QString()), esperado);
        QCOMPARE(TConf.CaminhoServer, caminhoServer);
        QCOMPARE(TConf.DB, db);

        // A sibling's settings are only read.
        QFile f(arquivo);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), antes);
    }

    void formasDoArquivo_data()
    {
        QTest::addColumn<QByteArray>("conteudo");
        // Section and key names match regardless of case, spaces around names and values are
        // trimmed, and ';' comment lines are skipped.
        QTest::newRow("nomes em outra caixa, espaços")
            << QByteArray("; comentario\r\n[geral]\r\n  pastatrab = \\\\SRV\\KYV\\Quelo\\  \r\n[Db]\r\n_LOCAL = SRV:C:\\Q.FDB\r\n");
        QTest::newRow("fins de linha LF") << QByteArray("[GERAL]\nPastaTrab=\\\\SRV\\KYV\\Quelo\\\n[DB]\n_Local=SRV:C:\\Q.FDB\n");
        QTest::newRow("fins de linha CR") << QByteArray("[GERAL]\rPastaTrab=\\\\SRV\\KYV\\Quelo\\\r[DB]\r_Local=SRV:C:\\Q.FDB\r");
        // Surrounding quotes are removed, the UTF-8 BOM is skipped, and a last line with no line
        // end is still read.
        QTest::newRow("aspas, UTF-8 com BOM, sem fim de linha")
            << QByteArray("\xEF\xBB\xBF[GERAL]\r\nPastaTrab=\"\\\\SRV\\KYV\\Quelo\\\"\r\n[DB]\r\n_Local=SRV:C:\\Q.FDB");
        // The second [GERAL] would give PastaTrab=X; the expected result shows only the first
        // section is used.
        QTest::newRow("seção repetida: vale a primeira")
            << QByteArray("[GERAL]\r\nPastaTrab=\\\\SRV\\KYV\\Quelo\\\r\n[DB]\r\n_Local=SRV:C:\\Q.FDB\r\n[GERAL]\r\nPastaTrab=X\r\n");
        // Keys with the same names in another section are ignored.
        QTest::newRow("outra seção com a mesma chave antes")
            << QByteArray("[OUTRA]\r\nPastaTrab=X\r\n_Local=Y\r\n[GERAL]\r\nPastaTrab=\\\\SRV\\KYV\\Quelo\\\r\n[DB]\r\n_Local=SRV:C:\\Q.FDB\r\n");
        // Saved by Notepad as "Unicode": the same reader as the program's own settings file.
        const QString texto = QStringLiteral("[GERAL]\r\nPastaTrab=\\\\SRV\\KYV\\Quelo\\\r\n[DB]\r\n_Local=SRV:C:\\Q.FDB\r\n");
        // Little-endian UTF-16: each character becomes its low byte then its high byte, after the
        // FF FE signature.
        QByteArray utf16("\xFF\xFE");
        for (QChar c : texto)
            utf16 += QByteArray(1, char(c.unicode() & 0xFF)) + QByteArray(1, char(c.unicode() >> 8));
        QTest::newRow("UTF-16 com assinatura") << utf16;
        // The same bytes without the two-byte signature, so the reader must recognise UTF-16
        // without it.
        QTest::newRow("UTF-16 sem assinatura") << utf16.mid(2);
    }

    // All rows describe the same settings in different encodings and layouts, so one set of
    // expectations covers them all.
    void formasDoArquivo()
    {
        QFETCH(QByteArray, conteudo);
        escreve(padraoQuelo(), conteudo);
        criaPastaTrab(QStringLiteral("\\\\SRV\\KYV\\Quelo\\"), QStringLiteral("Quelo.ini"));
        QVERIFY(LeIniQuelo(QString()));
        QCOMPARE(TConf.CaminhoServer, QStringLiteral("\\\\SRV\\KYV\\Quelo\\"));
        QCOMPARE(TConf.DB, QStringLiteral("SRV:C:\\Q.FDB"));
    }

    // The search order: which of the four places wins and what TConf holds afterwards.
    void detecta_data()
    {
        QTest::addColumn<QString>("arquivos");  // for each place (quelo padrão, quelo fixo, bravik padrão, bravik fixo):
                                                // '-' no file, 'x' a file whose work folder lacks its .ini, 'v' valid
        QTest::addColumn<bool>("esperado");
        QTest::addColumn<QString>("caminhoServer");
        QTest::addColumn<QString>("db");

        // Places are tried in the column order and the first valid one wins. Each place uses its
        // own server name (QP, QF, BP, BF), so the result shows which place was chosen.
        QTest::newRow("quelo no lugar padrão") << "vvvv" << true << "\\\\QP\\KYV\\Quelo\\" << "QP:C:\\KYV\\Quelo\\QUELO.FDB";
        QTest::newRow("quelo padrão sem Quelo.ini, depois o fixo") << "xvvv" << true << "\\\\QF\\KYV\\Quelo\\"
                                                                    << "QF:C:\\KYV\\Quelo\\QUELO.FDB";
        QTest::newRow("sem quelo: bravik padrão") << "--vv" << true << "\\\\BP\\KYV\\Bravik\\" << "BP:C:\\KYV\\Bravik\\BRAVIK.FDB";
        QTest::newRow("quelos sem .ini: bravik padrão") << "xxvv" << true << "\\\\BP\\KYV\\Bravik\\"
                                                        << "BP:C:\\KYV\\Bravik\\BRAVIK.FDB";
        // An invalid Quelo file at the fixed place does not stop the search from reaching the
        // Bravik fixed place.
        QTest::newRow("só o bravik fixo") << "-x-v" << true << "\\\\BF\\KYV\\Bravik\\" << "BF:C:\\KYV\\Bravik\\BRAVIK.FDB";
        // Each failing reader leaves values in TConf, yet the expected result has CaminhoServer
        // empty and DB back to what was set before the call.
        QTest::newRow("arquivos sem sucesso: DB volta ao de antes") << "xxxx" << false << "" << "DB DO ARQUIVO";
        QTest::newRow("nenhum arquivo") << "----" << false << "" << "DB DO ARQUIVO";
    }

    void detecta()
    {
        QFETCH(QString, arquivos);
        QFETCH(bool, esperado);
        QFETCH(QString, caminhoServer);
        QFETCH(QString, db);

        struct Lugar {
            QString arquivo;
            QString produto;
            QString servidor;
        };
        // Same order as the characters of the arquivos column.
        const Lugar lugares[4] = {
            {padraoQuelo(), QStringLiteral("Quelo"), QStringLiteral("QP")},
            {local(QStringLiteral("C:\\KYV\\Quelo\\Quelo.ini")), QStringLiteral("Quelo"), QStringLiteral("QF")},
            {padraoBravik(), QStringLiteral("Bravik"), QStringLiteral("BP")},
            {local(QStringLiteral("C:\\KYV\\Bravik\\Bravik.ini")), QStringLiteral("Bravik"), QStringLiteral("BF")},
        };
        for (int i = 0; i < 4; ++i) {
            if (arquivos[i] == QLatin1Char('-'))
                continue;
            const Lugar &l = lugares[i];
            // For the first place this gives "\\QP\KYV\Quelo\".
            const QString pasta = QStringLiteral("\\\\%1\\KYV\\%2\\").arg(l.servidor, l.produto);
            // For the first place this gives "QP:C:\KYV\Quelo\QUELO.FDB".
            const QString banco = QStringLiteral("%1:C:\\KYV\\%2\\%3.FDB").arg(l.servidor, l.produto, l.produto.toUpper());
            escreve(l.arquivo, iniWindows(pasta, l.produto == QLatin1String("Quelo") ? QStringLiteral("_Local") : QStringLiteral("Local"), banco));
            // Only 'v' places get the work folder's .ini. 'x' places have a settings file whose
            // reader returns false.
            if (arquivos[i] == QLatin1Char('v'))
                criaPastaTrab(pasta, l.produto + QStringLiteral(".ini"));
        }

        TConf.CaminhoServer.clear();
        // A marker value, so the rows can check whether DB is restored after a failed search.
        TConf.DB = QStringLiteral("DB DO ARQUIVO");
        QCOMPARE(DetectaServidor(), esperado);
        QCOMPARE(TConf.CaminhoServer, caminhoServer);
        QCOMPARE(TConf.DB, db);
    }

    void corte_data()
    {
        QTest::addColumn<QString>("s");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("pasta de compartilhamento") << "\\\\SERVIDOR\\KYV\\Quelo\\" << "\\\\SERVIDOR\\KYV\\";
        QTest::newRow("unidade mapeada") << "F:\\KYV\\Quelo\\" << "F:\\KYV\\";
        QTest::newRow("banco do quelo") << "SERVIDOR:C:\\KYV\\Quelo\\QUELO.FDB" << "SERVIDOR:C:\\KYV\\";
        QTest::newRow("banco do bravik") << "SERVIDOR:E:\\DADOS\\BRAVIK\\BRAVIK.FDB" << "SERVIDOR:E:\\DADOS\\";
        QTest::newRow("vazio") << "" << "";
        QTest::newRow("raiz da unidade fica") << "C:\\" << "C:\\";
        QTest::newRow("pasta na raiz") << "C:\\Quelo\\" << "C:\\";
        QTest::newRow("arquivo na raiz") << "SERVIDOR:C:\\QUELO.FDB" << "SERVIDOR:C:\\";
        QTest::newRow("só dois pontos") << "SERVIDOR:QUELO.FDB" << "";
        QTest::newRow("sem separador") << "QUELO.FDB" << "";
    }

    void corte()
    {
        QFETCH(QString, s);
        QFETCH(QString, esperado);
        QCOMPARE(CortaCaminho(s), esperado);
    }

    void derivacao_data()
    {
        QTest::addColumn<QString>("caminho");
        QTest::addColumn<QString>("db");
        QTest::addColumn<QString>("caminhoEsperado");
        QTest::addColumn<QString>("dbEsperado");
        QTest::newRow("quelo em compartilhamento") << "\\\\SERVIDOR\\KYV\\Quelo\\" << "SERVIDOR:C:\\KYV\\Quelo\\QUELO.FDB"
                                                   << "\\\\SERVIDOR\\KYV\\Tavolin\\" << "SERVIDOR:C:\\KYV\\Tavolin\\Tavolin.fdb";
        QTest::newRow("quelo em unidade mapeada") << "F:\\KYV\\Quelo\\" << "SERVIDOR:C:\\KYV\\Quelo\\QUELO.FDB"
                                                  << "F:\\KYV\\Tavolin\\" << "SERVIDOR:C:\\KYV\\Tavolin\\Tavolin.fdb";
        QTest::newRow("bravik: pasta e arquivo trocados") << "\\\\SERVIDOR\\KYV\\Bravik\\" << "SERVIDOR:E:\\DADOS\\BRAVIK\\BRAVIK.FDB"
                                                          << "\\\\SERVIDOR\\KYV\\Tavolin\\" << "SERVIDOR:E:\\DADOS\\Tavolin\\Tavolin.fdb";
        QTest::newRow("DB vazio") << "\\\\SERVIDOR\\KYV\\Quelo\\" << "" << "\\\\SERVIDOR\\KYV\\Tavolin\\" << "Tavolin\\Tavolin.fdb";
    }

    void derivacao()
    {
        QFETCH(QString, caminho);
        QFETCH(QString, db);
        QFETCH(QString, caminhoEsperado);
        QFETCH(QString, dbEsperado);
        TConf.CaminhoServer = caminho;
        TConf.DB = db;
        DerivaLocalizacao();
        QCOMPARE(TConf.CaminhoServer, caminhoEsperado);
        QCOMPARE(TConf.DB, dbEsperado);
    }
};

// Runs the tests without a GUI application. The .moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(TesteLocalizacaoBanco)
#include "TesteLocalizacaoBanco.moc"
