// The stock tool: loading batches (ranges and files), refusing a whole batch for one bad line or one
// seal already there, counting per state and listing, converting the text form, refusing a seal
// number held twice, and reading through records torn by a crash.
#include "ApoioEstoque.h"

#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace apoio_estoque;

namespace {
// Where the stock of records keeps seal i (from 0) and its two copies; the header's two copies.
constexpr qint64 kRegistro = 512;
// Byte offset of copy qual (0 or 1) of seal selo: the records start at 1024, 512 bytes per seal,
// the second copy 256 bytes after the first; seal 2 gives 2048 for copy 0 and 2304 for copy 1.
qint64 copia(int selo, int qual) { return 1024 + selo * kRegistro + qual * 256; }
// Both header copies lie before the first record at 1024, so tearing a header never touches a
// seal's copies.
constexpr qint64 kCabecalho[2] = {256, 512};

// Bitwise CRC-32 in its usual reflected form: the register starts at all ones, each byte is folded
// in low bit first, and the result is inverted. The tests use it to give a hand-edited record a
// checksum the tool accepts.
quint32 crc32(const QByteArray &dados)
{
    quint32 c = 0xFFFFFFFFu;
    for (const char ch : dados) {
        c ^= quint8(ch);
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xFFFFFFFFu;
}

// Overwrites bytes in place at offset onde. ReadWrite does not truncate, so the rest of the file
// stays as it was. Fails if the open, the seek or a short write fails.
bool remenda(const QString &arquivo, qint64 onde, const QByteArray &bytes)
{
    QFile f(arquivo);
    return f.open(QIODevice::ReadWrite) && f.seek(onde) && f.write(bytes) == bytes.size();
}

// Reads up to tamanho bytes at onde. Gives an empty array if the file cannot be opened or the seek
// fails, and fewer bytes near the end of the file.
QByteArray trecho(const QString &arquivo, qint64 onde, qint64 tamanho)
{
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) && f.seek(onde) ? f.read(tamanho) : QByteArray();
}
}  // namespace

// Each test runs the stock tool as a separate process through RodaFerramenta in a fresh temporary
// folder. It reaches the stock either through an ini (--ini) or straight at a file (--estoque),
// then checks the exit code, the output and the bytes on disk.
class tst_FerramentaEstoque : public QObject {
    Q_OBJECT

private:
    QTemporaryDir *m_dir = nullptr;
    // Path of the ini inside the temporary folder. The file exists only once a load or the test
    // itself writes it.
    QString m_ini;

    // Every call rewrites the same lote.txt. An empty result means the write failed, and loading
    // that path then fails too.
    QString arquivoLote(const QByteArray &conteudo)
    {
        const QString nome = m_dir->path() + QStringLiteral("/lote.txt");
        QFile f(nome);
        if (!f.open(QIODevice::WriteOnly) || f.write(conteudo) != conteudo.size())
            return QString();
        return nome;
    }

    // origem is either a range "FIRST-LAST" or the path of a batch file; the tool tells them apart
    // itself.
    Saida carrega(const QString &origem)
    {
        return RodaFerramenta({QStringLiteral("--ini"), m_ini, QStringLiteral("carrega"), origem});
    }

    // The stock file named by the ini that the first load writes. Missing reads as empty, so a
    // comparison of before and after still holds byte for byte.
    QByteArray estoqueEmDisco() const
    {
        QFile f(m_dir->path() + QStringLiteral("/NerixGeral.estoque"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    void init()
    {
        m_dir = new QTemporaryDir;
        QVERIFY(m_dir->isValid());
        m_ini = m_dir->path() + QStringLiteral("/NerixGeral.ini");
    }

    // Deleting the QTemporaryDir removes the folder with the ini and stock, so no test sees
    // another's seals.
    void cleanup()
    {
        delete m_dir;
        m_dir = nullptr;
    }

    void faixaCriaIniEEstoque()
    {
        const Saida s = carrega(QStringLiteral("XBCD00001-XBCD01000"));
        QCOMPARE(s.codigo, 0);
        QFile ini(m_ini);
        QVERIFY(ini.open(QIODevice::ReadOnly));
        // The first load creates the ini with CRLF line ends and a stock file name relative to the
        // ini's folder.
        QCOMPARE(ini.readAll(), QByteArray("[Estoque]\r\nArquivo=NerixGeral.estoque\r\n"));

        const QList<QStringList> linhas = Lista(m_ini);
        QCOMPARE(linhas.size(), 1000);
        QCOMPARE(linhas.first().value(0), QStringLiteral("XBCD00001"));
        QCOMPARE(linhas.last().value(0), QStringLiteral("XBCD01000"));
        QSet<QString> codigos;
        for (const QStringList &l : linhas) {
            QCOMPARE(l.size(), 3);
            QVERIFY2(QRegularExpression(QStringLiteral("^[A-Z0-9]{3}$")).match(l[1]).hasMatch(), qPrintable(l[1]));
            QCOMPARE(l[2], QStringLiteral("livre"));
            codigos.insert(l[1]);
        }
        QVERIFY(codigos.size() > 100);  // random codes, not one code for all

        // A second batch goes after the first, in load order.
        QCOMPARE(carrega(QStringLiteral("XBCE00001-XBCE00010")).codigo, 0);
        // The second range is appended, so its first seal sits at index 1000, right after the
        // first batch's 1000 seals.
        const QList<QStringList> depois = Lista(m_ini);
        QCOMPARE(depois.size(), 1010);
        QCOMPARE(depois[1000].value(0), QStringLiteral("XBCE00001"));
    }

    void arquivoDeLinhas()
    {
        // Blank lines are skipped, surrounding blanks trimmed, a tab separates as well as a space,
        // CRLF and LF both end lines, and one file may mix prefixes.
        const QString lote = arquivoLote("XBCD12345 ABC\r\n\r\n  XBCD12346\tA1Z  \nXYZW00001 999\n");
        QCOMPARE(carrega(lote).codigo, 0);
        const QList<QStringList> linhas = Lista(m_ini);
        QCOMPARE(linhas, (QList<QStringList>{{QStringLiteral("XBCD12345"), QStringLiteral("ABC"), QStringLiteral("livre")},
                                             {QStringLiteral("XBCD12346"), QStringLiteral("A1Z"), QStringLiteral("livre")},
                                             {QStringLiteral("XYZW00001"), QStringLiteral("999"), QStringLiteral("livre")}}));
    }

    // One bad line, or one seal already in the stock, refuses the whole batch: the stock on disk is
    // byte for byte what it was, and the message names the line.
    void loteRecusadoInteiro_data()
    {
        QTest::addColumn<QByteArray>("lote");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("número curto") << QByteArray("XBCE00001 ABC\nXBCE0002 ABC\n") << QStringLiteral("linha 2");
        QTest::newRow("código longo") << QByteArray("XBCE00001 ABCD\n") << QStringLiteral("linha 1");
        QTest::newRow("sem código") << QByteArray("XBCE00001 ABC\n\nXBCE00002\n") << QStringLiteral("linha 3");
        QTest::newRow("minúsculas") << QByteArray("xbce00001 ABC\n") << QStringLiteral("linha 1");
        QTest::newRow("campo a mais") << QByteArray("XBCE00001 ABC X\n") << QStringLiteral("linha 1");
        QTest::newRow("acento") << QByteArray("XBCÉ0001 ABC\n") << QStringLiteral("linha 1");
        // XBCD00003 is inside the 00001-00005 range that the test loads first.
        QTest::newRow("já no estoque") << QByteArray("XBCE00001 ABC\nXBCD00003 ABC\n") << QStringLiteral("linha 2");
        // Within the batch, the second occurrence of a number is the one reported.
        QTest::newRow("repetido no lote") << QByteArray("XBCE00001 ABC\nXBCE00002 ABC\nXBCE00001 ABD\n")
                                          << QStringLiteral("linha 3");
    }

    void loteRecusadoInteiro()
    {
        QFETCH(QByteArray, lote);
        QFETCH(QString, mensagem);
        // A stock with five seals gives the refused batch something to leave untouched.
        QCOMPARE(carrega(QStringLiteral("XBCD00001-XBCD00005")).codigo, 0);
        const QByteArray antes = estoqueEmDisco();
        const Saida s = carrega(arquivoLote(lote));
        QCOMPARE(s.codigo, 1);
        // A refusal exits with 1 and names the offending line on standard error.
        QVERIFY2(s.err.contains(mensagem), qPrintable(s.err));
        QCOMPARE(estoqueEmDisco(), antes);
    }

    void faixaRecusada_data()
    {
        QTest::addColumn<QString>("faixa");
        QTest::newRow("invertida") << QStringLiteral("XBCD00010-XBCD00001");
        QTest::newRow("prefixos diferentes") << QStringLiteral("XBCD00001-XBCE00010");
        QTest::newRow("sem algarismos") << QStringLiteral("XBCDEFGHI-XBCDEFGHJ");
        // 00004-00008 overlaps the 00001-00005 loaded below, even though 00006-00008 are new.
        QTest::newRow("sobrepõe o estoque") << QStringLiteral("XBCD00004-XBCD00008");
    }

    void faixaRecusada()
    {
        QFETCH(QString, faixa);
        QCOMPARE(carrega(QStringLiteral("XBCD00001-XBCD00005")).codigo, 0);
        const QByteArray antes = estoqueEmDisco();
        const Saida s = carrega(faixa);
        QCOMPARE(s.codigo, 1);
        // The message quotes the range exactly as given.
        QVERIFY2(s.err.contains(faixa), qPrintable(s.err));
        QCOMPARE(estoqueEmDisco(), antes);
    }

    void resumoPorEstado()
    {
        const QString estoque = m_dir->path() + QStringLiteral("/e.txt");
        QFile f(estoque);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Text form: one tab-separated line per seal, with the state as a letter (U, R, D, L).
        // Lines starting with '#' are not seals.
        f.write("# comentario\n"
                "XBCD00001\tAAA\tU\tJOSÉ\t8\tTAVOLIN\t2026-01-01 10:00:00\t57\t12\t034V\t5\tE\tCC\tJOSÉ\t2026-01-01 10:01:00\n"
                "XBCD00002\tAAB\tR\tMARIA\t8\tTAVOLIN\t2026-01-01 10:02:00\n"
                "XBCD00003\tAAC\tD\tMARIA\t2026-01-01 10:03:00\n"
                "XBCD00004\tAAD\tL\n"
                "XBCD00005\tAAE\tL\n");
        f.close();
        // --estoque reads the given file directly, with no ini.
        const Saida s = RodaFerramenta({QStringLiteral("--estoque"), estoque, QStringLiteral("resumo")});
        QCOMPARE(s.codigo, 0);
        // States are counted and printed in a fixed order, followed by the total.
        QCOMPARE(s.out, QStringLiteral("livre: 2\nreservado: 1\nusado: 1\ndevolvido: 1\ntotal: 5\n"));

        const Saida usados = RodaFerramenta({QStringLiteral("--estoque"), estoque, QStringLiteral("lista"), QStringLiteral("U")});
        // Listing by state prints every field of the matching lines, with the letter written out
        // as the state's word.
        QCOMPARE(usados.out, QStringLiteral("XBCD00001\tAAA\tusado\tJOSÉ\t8\tTAVOLIN\t2026-01-01 10:00:00\t57\t12\t034V\t5\tE\tCC\tJOSÉ\t2026-01-01 10:01:00\n"));
        const Saida livres = RodaFerramenta({QStringLiteral("--estoque"), estoque, QStringLiteral("lista"), QStringLiteral("L")});
        QCOMPARE(livres.out.count(QLatin1Char('\n')), 2);
    }

    void usoErrado_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("codigo");
        QTest::newRow("sem nada") << QStringList{} << 2;
        QTest::newRow("sem estoque") << QStringList{QStringLiteral("resumo")} << 2;
        // A stock named "x" that does not exist still yields 2, so bad commands and states are
        // reported before the stock is opened.
        QTest::newRow("comando desconhecido") << QStringList{QStringLiteral("--estoque"), QStringLiteral("x"), QStringLiteral("apaga")} << 2;
        QTest::newRow("estado desconhecido") << QStringList{QStringLiteral("--estoque"), QStringLiteral("x"), QStringLiteral("lista"), QStringLiteral("Z")} << 2;
        // Exit 1 is for a stock that cannot be read; exit 2 is for wrong usage.
        QTest::newRow("estoque ausente") << QStringList{QStringLiteral("--estoque"), QStringLiteral("nao-existe.txt"), QStringLiteral("resumo")} << 1;
    }

    void usoErrado()
    {
        QFETCH(QStringList, args);
        QFETCH(int, codigo);
        QCOMPARE(RodaFerramenta(args).codigo, codigo);
    }

    // A stock of the text form becomes one of records: the same listing, the text form kept
    // beside it, and later loads go into the new form.
    void converteFormaDeTexto()
    {
        const QString estoque = m_dir->path() + QStringLiteral("/NerixGeral.estoque");
        QFile ini(m_ini);
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Estoque]\r\nArquivo=NerixGeral.estoque\r\n");
        ini.close();
        const QByteArray texto = "# comentario\n"
                                 "XBCD00001\tAAA\tU\tJOSÉ\t8\tTAVOLIN\t2026-01-01 10:00:00\t57\t12\t034V\t5\tE\tCC\tJOSÉ\t2026-01-01 10:01:00\n"
                                 "XBCD00002\tAAB\tR\tMARIA\t8\tTAVOLIN\t2026-01-01 10:02:00\n"
                                 "XBCD00003\tAAC\tD\tMARIA\t2026-01-01 10:03:00\n"
                                 "XBCD00004\tAAD\tU\t" + QByteArray(300, 'x') + "\t8\tTAVOLIN\tx\t1\t1\t1\t0\tE\tCC\tJO\\tSE\tx\n"
                                 "XBCD00005\tAAE\tL\n";
        QFile f(estoque);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(texto);
        f.close();
        // Permissions other than the default, so the check below can see whether the new file took
        // them from the old one.
        QVERIFY(::chmod(QFile::encodeName(estoque).constData(), 0664) == 0);
        const QList<QStringList> antes = Lista(m_ini);
        QCOMPARE(antes.size(), 5);

        const Saida s = RodaFerramenta({QStringLiteral("--ini"), m_ini, QStringLiteral("converte")});
        QVERIFY2(s.codigo == 0, qPrintable(s.err));
        // The record form is recognised by this leading tag.
        QVERIFY(estoqueEmDisco().startsWith("NERIXEST"));
        if (Prefixo().isEmpty())  // Windows files take their folder's permissions: nothing to keep
            QCOMPARE(QFileInfo(estoque).permissions(), QFileInfo(estoque + QStringLiteral(".antigo")).permissions());
        QFile antigo(estoque + QStringLiteral(".antigo"));
        QVERIFY(antigo.open(QIODevice::ReadOnly));
        // The text form is kept byte for byte beside the new file under the suffix .antigo.
        QCOMPARE(antigo.readAll(), texto);
        QCOMPARE(Lista(m_ini), antes);
        // XBCD00004 is also in state U, which makes two used seals.
        QCOMPARE(RodaFerramenta({QStringLiteral("--ini"), m_ini, QStringLiteral("resumo")}).out,
                 QStringLiteral("livre: 1\nreservado: 1\nusado: 2\ndevolvido: 1\ntotal: 5\n"));

        // Converting again changes nothing; loading goes on in the new form.
        const QByteArray convertido = estoqueEmDisco();
        QCOMPARE(RodaFerramenta({QStringLiteral("--ini"), m_ini, QStringLiteral("converte")}).codigo, 0);
        QCOMPARE(estoqueEmDisco(), convertido);
        QCOMPARE(carrega(QStringLiteral("XBCD00006-XBCD00007")).codigo, 0);
        // XBCD00005 came over in the conversion, so loading it again is refused.
        QCOMPARE(carrega(QStringLiteral("XBCD00005-XBCD00005")).codigo, 1);
        const QList<QStringList> depois = Lista(m_ini);
        QCOMPARE(depois.size(), 7);
        // The converted seals keep their order and content; new loads come after them.
        QCOMPARE(depois.mid(0, 5), antes);
        QCOMPARE(depois[6].value(0), QStringLiteral("XBCD00007"));
    }

    // A seal number held twice would be handed out twice: the whole stock is refused, in either form.
    void seloRepetidoRecusado_data()
    {
        QTest::addColumn<QString>("forma");
        QTest::newRow("texto") << QStringLiteral("texto");
        QTest::newRow("registros fixos") << QStringLiteral("fixo");
    }

    void seloRepetidoRecusado()
    {
        QFETCH(QString, forma);
        const QString estoque = m_dir->path() + QStringLiteral("/NerixGeral.estoque");
        if (forma == QLatin1String("texto")) {
            QFile ini(m_ini);
            QVERIFY(ini.open(QIODevice::WriteOnly));
            ini.write("[Estoque]\r\nArquivo=NerixGeral.estoque\r\n");
            ini.close();
            QFile f(estoque);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Two lines carry XBCD00001, with different codes and states.
            f.write("XBCD00001\tAAA\tU\tJOSE\t8\tTAVOLIN\tx\t1\t1\t1\t0\tE\tCC\tJOSE\tx\nXBCD00002\tAAB\tL\nXBCD00001\tAAC\tL\n");
        } else {
            QCOMPARE(carrega(QStringLiteral("XBCD00001-XBCD00003")).codigo, 0);
            // The third record made to carry the first one's number, with a right checksum.
            QByteArray c = trecho(estoque, copia(2, 0), 256);
            // The seal number sits at bytes 8 to 16 of a record copy.
            c.replace(8, 9, "XBCD00001");
            // The checksum covers everything after its own four bytes, so it must be recomputed
            // after the edit or the copy would read as torn rather than duplicated.
            const quint32 crc = crc32(c.mid(4));
            for (int k = 0; k < 4; ++k)
                c[k] = char(crc >> (8 * k));
            QVERIFY(remenda(estoque, copia(2, 0), c));
        }
        const QByteArray antes = estoqueEmDisco();
        // Every command that reads the stock refuses it, not only the check.
        for (const QString &comando : {QStringLiteral("verifica"), QStringLiteral("resumo"), QStringLiteral("lista")}) {
            const Saida s = RodaFerramenta({QStringLiteral("--ini"), m_ini, comando});
            QCOMPARE(s.codigo, 1);
            QVERIFY2(s.err.contains(QStringLiteral("XBCD00001")) && s.err.contains(QStringLiteral("duas vezes")), qPrintable(s.err));
        }
        // A load into a stock with a repeated number is refused too, and no command rewrites the
        // file.
        QCOMPARE(carrega(QStringLiteral("XBCE00001-XBCE00002")).codigo, 1);
        QCOMPARE(estoqueEmDisco(), antes);
    }

    // A copy of a record torn by a crash (bytes of a half-done write): the record reads as its
    // other copy, and the check rewrites the torn one. Both copies torn is a damaged stock.
    void registroRasgado_data()
    {
        QTest::addColumn<QList<qint64>>("rasgos");
        QTest::addColumn<QString>("estado");  // of XBCD00001 afterwards; empty: refused
        QTest::addColumn<int>("reparados");
        QTest::newRow("cópia nova: volta ao que era") << QList<qint64>{copia(0, 1)} << QStringLiteral("livre") << 1;
        QTest::newRow("cópia antiga: fica a nova") << QList<qint64>{copia(0, 0)} << QStringLiteral("reservado") << 1;
        QTest::newRow("cabeçalho A") << QList<qint64>{kCabecalho[0]} << QStringLiteral("reservado") << 0;
        QTest::newRow("cabeçalho B") << QList<qint64>{kCabecalho[1]} << QStringLiteral("reservado") << 0;
        QTest::newRow("as duas cópias") << QList<qint64>{copia(0, 0), copia(0, 1)} << QString() << 0;
        QTest::newRow("os dois cabeçalhos") << QList<qint64>{kCabecalho[0], kCabecalho[1]} << QString() << 0;
    }

    void registroRasgado()
    {
        QFETCH(QList<qint64>, rasgos);
        QFETCH(QString, estado);
        QFETCH(int, reparados);
        const QString estoque = m_dir->path() + QStringLiteral("/NerixGeral.estoque");
        QCOMPARE(carrega(QStringLiteral("XBCD00001-XBCD00003")).codigo, 0);
        // A reservation written the way the library writes it: the new copy, sequence one higher.
        QByteArray nova = trecho(estoque, copia(0, 0), 256);
        nova[4] = char(nova[4] + 1);
        nova[20] = 'R';
        nova[21] = 1;
        nova.replace(24, 6, QByteArray("\x05JOSE!", 6));
        const quint32 crc = crc32(nova.mid(4));
        for (int k = 0; k < 4; ++k)
            nova[k] = char(crc >> (8 * k));
        QVERIFY(remenda(estoque, copia(0, 1), nova));
        // Before any damage the copy with the higher sequence wins, so the seal reads as reserved.
        QCOMPARE(Lista(m_ini).value(0).value(2), QStringLiteral("reservado"));

        for (const qint64 onde : rasgos)
            QVERIFY(remenda(estoque, onde + 100, QByteArray(40, '\xA5')));
        const Saida v = RodaFerramenta({QStringLiteral("--ini"), m_ini, QStringLiteral("verifica")});
        if (estado.isEmpty()) {
            QCOMPARE(v.codigo, 1);
            QVERIFY2(v.err.contains(QStringLiteral("ilegível")), qPrintable(v.err));
            return;
        }
        QVERIFY2(v.codigo == 0, qPrintable(v.err));
        // A torn header is not counted as a repair; only seal copies are.
        QVERIFY2(v.out.contains(QStringLiteral("reparados: %1\n").arg(reparados)), qPrintable(v.out));
        QCOMPARE(Lista(m_ini).value(0).value(2), estado);
        if (reparados)
            QCOMPARE(trecho(estoque, copia(0, 0), 256), trecho(estoque, copia(0, 1), 256));
        // A second check finds nothing left to repair.
        QVERIFY(RodaFerramenta({QStringLiteral("--ini"), m_ini, QStringLiteral("verifica")}).out.contains(QStringLiteral("reparados: 0\n")));
        // No damage case loses a seal or adds one.
        QCOMPARE(Lista(m_ini).size(), 3);
    }
};

QTEST_MAIN(tst_FerramentaEstoque)
#include "tst_FerramentaEstoque.moc"
