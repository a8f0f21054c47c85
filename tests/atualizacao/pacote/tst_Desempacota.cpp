// Unpacking an update archive: all of it, or nothing of it.
#include "LimitesDesempacota.h"
#include "PacoteAtualizacao.h"
#include "ZipTeste.h"

#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using PacoteAtualizacao::Resultado;
using ZipTeste::Entrada;

// These declarations let the types serve as QTest data columns and be read back by QFETCH.
Q_DECLARE_METATYPE(QList<ZipTeste::Entrada>)
Q_DECLARE_METATYPE(PacoteAtualizacao::Resultado)
Q_DECLARE_METATYPE(PacoteAtualizacao::Limites)

namespace {

// Unlike a plain read, this returns a marker text for an unreadable file. In retrato such a file
// then differs from an empty one instead of matching it.
QByteArray le(const QString &arquivo)
{
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<ilegível>");
}

void grava(const QString &arquivo, const QByteArray &conteudo)
{
    QFile f(arquivo);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(f.errorString()));
    QCOMPARE(f.write(conteudo), conteudo.size());
}

// Everything under `raiz`, links not followed: name, kind, and a file's bytes or a link's target.
QStringList retrato(const QString &raiz)
{
    QStringList itens;
    // Hidden and System make dot files, broken links, devices and sockets show up, so nothing that
    // unpacking leaves behind escapes the comparison. Links are not followed, so a link out of the
    // folder does not pull outside files in.
    QDirIterator it(raiz, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info = it.nextFileInfo();
        // Names stay relative to the root but keep their leading slash. For example, root "/tmp/x"
        // and file "/tmp/x/Update/TAVOLIN" give "/Update/TAVOLIN".
        const QString nome = info.absoluteFilePath().mid(raiz.size());
        // The link test comes first, so a link to a folder is reported with its target and not as
        // a folder.
        if (info.isSymLink())
            itens << nome + QStringLiteral(" -> ") + info.symLinkTarget();
        else if (info.isDir())
            itens << nome + QStringLiteral("/");
        else
            itens << nome + QStringLiteral(" = ") + QString::fromLatin1(le(info.absoluteFilePath()).toHex());
    }
    // Sorting makes two snapshots compare equal whatever order the iterator used.
    itens.sort();
    return itens;
}

// Content that starts like an ELF executable and differs from the "programa antigo" that
// preparaDestino writes, so a replaced file can be told apart from a kept one.
const QByteArray kPrograma = QByteArrayLiteral("\x7f" "ELF novo programa");

}  // namespace

class TesteDesempacota : public QObject {
    Q_OBJECT

private:
    // init empties and recreates this folder before every test, so snapshots of it hold only what
    // the test itself made.
    QTemporaryDir m_raiz;
    QString m_zip;
    QString m_destino;

    // A folder "Update" already holding an older program and a file of its own.
    void preparaDestino()
    {
        QVERIFY(QDir().mkpath(m_destino + QStringLiteral("/sub")));
        grava(m_destino + QStringLiteral("/TAVOLIN"), "programa antigo");
        grava(m_destino + QStringLiteral("/sub/antigo.txt"), "antigo");
        QVERIFY(QDir().mkpath(m_raiz.filePath(QStringLiteral("fora"))));
    }

private slots:
    void init()
    {
        QVERIFY(m_raiz.isValid());
        // removeRecursively and then mkpath give every test an empty root; QTemporaryDir still
        // deletes it when the object is destroyed.
        QDir(m_raiz.path()).removeRecursively();
        QVERIFY(QDir().mkpath(m_raiz.path()));
        m_zip = m_raiz.filePath(QStringLiteral("TAVOLIN.ZIP"));
        m_destino = m_raiz.filePath(QStringLiteral("Update"));
    }

    void arquivoBomEntraInteiro()
    {
        preparaDestino();
        // The entries cover a set-user-id mode, a folder entry, a backslash separator, a "./"
        // prefix and a doubled slash. The expected tree shows the backslash turned into a
        // subfolder and "./" and "//" dropped.
        const QString erro = ZipTeste::grava(
            m_zip, {ZipTeste::arquivo("TAVOLIN", kPrograma, 04755), ZipTeste::pasta("vazia/"),
                    ZipTeste::arquivo("sub\\windows.txt", "barras invertidas"), ZipTeste::arquivo("./ponto.txt", "p"),
                    ZipTeste::arquivo("fundo//mais/dados.bin", QByteArray(70000, 'x'))});
        QVERIFY2(erro.isEmpty(), qPrintable(erro));

        QString detalhe;
        QCOMPARE(PacoteAtualizacao::Desempacota(m_zip, m_destino, &detalhe), Resultado::Ok);
        QVERIFY2(detalhe.isEmpty(), qPrintable(detalhe));

        // In retrato's sorted order. /TAVOLIN now holds kPrograma instead of "programa antigo".
        const QStringList esperado{
            QStringLiteral("/TAVOLIN = ") + QString::fromLatin1(kPrograma.toHex()),
            QStringLiteral("/fundo/"),
            QStringLiteral("/fundo/mais/"),
            QStringLiteral("/fundo/mais/dados.bin = ") + QString::fromLatin1(QByteArray(70000, 'x').toHex()),
            QStringLiteral("/ponto.txt = ") + QString::fromLatin1(QByteArray("p").toHex()),
            QStringLiteral("/sub/"),
            // The file of the folder that the archive does not hold stays.
            QStringLiteral("/sub/antigo.txt = ") + QString::fromLatin1(QByteArray("antigo").toHex()),
            QStringLiteral("/sub/windows.txt = ") + QString::fromLatin1(QByteArray("barras invertidas").toHex()),
            QStringLiteral("/vazia/"),
        };
        QCOMPARE(retrato(m_destino), esperado);
        // Nothing else beside the folder: no work folder left behind.
        QStringList aoLado = QDir(m_raiz.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        aoLado.sort();
        QCOMPARE(aoLado, (QStringList{QStringLiteral("TAVOLIN.ZIP"), QStringLiteral("Update"), QStringLiteral("fora")}));

        // The program can still be run; a set-user-id bit never comes out of an archive.
        struct stat st {};
        // 04755 keeps the owner execute bit but loses S_ISUID and S_ISGID. ponto.txt had the
        // default 0644, so it must get no execute bit.
        QCOMPARE(::stat(QFile::encodeName(m_destino + QStringLiteral("/TAVOLIN")).constData(), &st), 0);
        QVERIFY(st.st_mode & S_IXUSR);
        QCOMPARE(st.st_mode & (S_ISUID | S_ISGID), mode_t(0));
        QCOMPARE(::stat(QFile::encodeName(m_destino + QStringLiteral("/ponto.txt")).constData(), &st), 0);
        QCOMPARE(st.st_mode & S_IXUSR, mode_t(0));
    }

    void destinoAusenteECriado()
    {
        // Missing parent levels ("novo/nivel") must be created along with the destination.
        QVERIFY2(ZipTeste::grava(m_zip, {ZipTeste::arquivo("TAVOLIN", kPrograma, 0755)}).isEmpty(), "zip");
        const QString destino = m_raiz.filePath(QStringLiteral("novo/nivel/Update"));
        QCOMPARE(PacoteAtualizacao::Desempacota(m_zip, destino), Resultado::Ok);
        QCOMPARE(le(destino + QStringLiteral("/TAVOLIN")), kPrograma);
    }

    void entradaInseguraRecusaTudo_data()
    {
        QTest::addColumn<QList<Entrada>>("entradas");
        QTest::addColumn<QByteArray>("nomeMudado");  // an entry whose type is changed afterwards
        QTest::addColumn<quint32>("tipo");

        // "@RAIZ@" stands for the test's own folder, so that an escape would show in it.
        const auto linha = [](const char *nome, QList<Entrada> ruins, QByteArray mudado = {}, quint32 tipo = 0) {
            QList<Entrada> entradas{ZipTeste::arquivo("TAVOLIN", kPrograma, 0755), ZipTeste::arquivo("sub/bom.txt", "bom")};
            entradas += ruins;
            QTest::newRow(nome) << entradas << mudado << tipo;
        };
        linha("../x", {ZipTeste::arquivo("../x", "fora")});
        linha("a/../../x", {ZipTeste::arquivo("a/../../x", "fora")});
        linha("./../x", {ZipTeste::arquivo("./../x", "fora")});
        linha("..", {ZipTeste::arquivo("..", "fora")});
        linha("pasta ../../fora", {ZipTeste::pasta("../../fora/")});
        // After "@RAIZ@" is replaced, this is an absolute path inside the test's root, where an
        // escape would show in the snapshot.
        linha("/absoluto", {ZipTeste::arquivo("@RAIZ@/abs", "fora")});
        linha("..\\x", {ZipTeste::arquivo("..\\x", "fora")});
        linha("a\\..\\..\\x", {ZipTeste::arquivo("a\\..\\..\\x", "fora")});
        linha("\\absoluto", {ZipTeste::arquivo("\\abs", "fora")});
        linha("C:\\x", {ZipTeste::arquivo("C:\\x", "fora")});
        linha("link para /etc", {ZipTeste::link("etc", "/etc")});
        linha("link para ../..", {ZipTeste::link("acima", "../..")});
        // Even a link whose target stays inside the folder is expected to be refused.
        linha("link dentro da pasta", {ZipTeste::link("atalho", "sub")});
        // The link points outside, and the next entry would write through it.
        linha("link e arquivo por ele", {ZipTeste::link("l", "@RAIZ@/fora"), ZipTeste::arquivo("l/x", "fora")});
        // A ZIP cannot carry a hard link, and the reader gives a named pipe as a plain file.
        linha("dispositivo de caractere", {ZipTeste::arquivo("dev", "")}, "dev", 0020000);
        linha("dispositivo de bloco", {ZipTeste::arquivo("blk", "")}, "blk", 0060000);
        linha("socket", {ZipTeste::arquivo("sock", "")}, "sock", 0140000);
    }

    void entradaInseguraRecusaTudo()
    {
        QFETCH(QList<Entrada>, entradas);
        QFETCH(QByteArray, nomeMudado);
        QFETCH(quint32, tipo);
        preparaDestino();
        for (Entrada &e : entradas) {
            // Paths go in as bytes in the local file name encoding, as the archive writer takes
            // them.
            e.nome.replace("@RAIZ@", QFile::encodeName(m_raiz.path()));
            e.conteudo.replace("@RAIZ@", QFile::encodeName(m_raiz.path()));
        }
        const QString erro = ZipTeste::grava(m_zip, entradas);
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        if (!nomeMudado.isEmpty())
            QVERIFY(ZipTeste::mudaTipo(m_zip, nomeMudado, tipo));
        // The snapshot covers the whole root and not only the destination, so writes into "fora"
        // or beside Update are caught too.
        const QStringList antes = retrato(m_raiz.path());

        QString detalhe;
        QCOMPARE(PacoteAtualizacao::Desempacota(m_zip, m_destino, &detalhe), Resultado::EntradaInsegura);
        QVERIFY(!detalhe.isEmpty());
        // An equal snapshot means the old TAVOLIN and sub/antigo.txt are untouched and no new file
        // appeared anywhere.
        QCOMPARE(retrato(m_raiz.path()), antes);
    }

    void arquivoIlegivel_data()
    {
        QTest::addColumn<int>("caso");
        QTest::newRow("não é zip") << 0;
        QTest::newRow("vazio") << 1;
        QTest::newRow("ausente") << 2;
        QTest::newRow("cortado ao meio") << 3;
        QTest::newRow("um byte trocado nos dados") << 4;
        QTest::newRow("arquivo e pasta com o mesmo nome") << 5;
    }

    void arquivoIlegivel()
    {
        QFETCH(int, caso);
        preparaDestino();
        // A good first entry, then the damage: nothing of the first may land either.
        const QList<Entrada> bom{ZipTeste::arquivo("TAVOLIN", kPrograma, 0755),
                                 ZipTeste::arquivo("dados.txt", "MARCADOR-DOS-DADOS-DO-ARQUIVO")};
        switch (caso) {
        case 0:
            grava(m_zip, "isto não é um arquivo zip, só texto");
            break;
        case 1:
            grava(m_zip, {});
            break;
        case 2:
            // Nothing is written, and init cleared the root, so the archive path does not exist.
            break;
        case 3: {
            QVERIFY(ZipTeste::grava(m_zip, bom).isEmpty());
            const QByteArray zip = le(m_zip);
            // Keeping only the first half drops the end of the archive, where the ZIP central
            // directory lies.
            grava(m_zip, zip.left(zip.size() / 2));
            break;
        }
        case 4: {
            // Stored uncompressed so the marker appears as is in the file. Changing one of its
            // bytes breaks that entry's CRC-32 while the headers still parse. The check p > 0
            // makes sure the marker was found.
            QVERIFY(ZipTeste::grava(m_zip, bom, true).isEmpty());
            QByteArray zip = le(m_zip);
            const qsizetype p = zip.indexOf("MARCADOR-DOS-DADOS");
            QVERIFY(p > 0);
            zip[p + 3] = 'X';
            grava(m_zip, zip);
            break;
        }
        case 5:
            // "a" is a file and "a/b" needs "a" to be a folder; this row expects ArquivoIlegivel,
            // not a write failure.
            QVERIFY(ZipTeste::grava(m_zip, {ZipTeste::arquivo("a", "arquivo"), ZipTeste::arquivo("a/b", "dentro")}).isEmpty());
            break;
        }
        const QStringList antes = retrato(m_raiz.path());

        QString detalhe;
        QCOMPARE(PacoteAtualizacao::Desempacota(m_zip, m_destino, &detalhe), Resultado::ArquivoIlegivel);
        QVERIFY(!detalhe.isEmpty());
        QCOMPARE(retrato(m_raiz.path()), antes);
    }

    void limites_data()
    {
        QTest::addColumn<PacoteAtualizacao::Limites>("limites");
        QTest::addColumn<QList<Entrada>>("entradas");
        QTest::addColumn<Resultado>("esperado");
        // Each Limites starts from its defaults, and only one field is lowered per row, so only
        // that limit is tested. The folder entry "3/" counts as one of the three entries.
        PacoteAtualizacao::Limites entradas3;
        entradas3.entradas = 3;
        const QList<Entrada> tres{ZipTeste::arquivo("1", "1"), ZipTeste::arquivo("2", "2"), ZipTeste::pasta("3/")};
        QTest::newRow("entradas no limite") << entradas3 << tres << Resultado::Ok;
        QTest::newRow("entradas acima") << entradas3 << (tres + QList<Entrada>{ZipTeste::arquivo("4", "4")})
                                        << Resultado::EntradaInsegura;
        PacoteAtualizacao::Limites bytes100;
        bytes100.bytes = 100;
        // 50 + 50 = 100 bytes is exactly the limit and is accepted; in "bytes acima", 50 + 51 =
        // 101 is refused.
        QTest::newRow("bytes no limite") << bytes100
                                         << QList<Entrada>{ZipTeste::arquivo("a", QByteArray(50, 'a')),
                                                           ZipTeste::arquivo("b", QByteArray(50, 'b'))}
                                         << Resultado::Ok;
        // Zeros compress to almost nothing: what counts is what would be written.
        QTest::newRow("bytes acima") << bytes100
                                     << QList<Entrada>{ZipTeste::arquivo("a", QByteArray(50, '\0')),
                                                       ZipTeste::arquivo("b", QByteArray(51, '\0'))}
                                     << Resultado::EntradaInsegura;
        PacoteAtualizacao::Limites nome10;
        nome10.tamanhoNome = 10;
        // A name of 10 characters is at the limit; the 11-character one is refused.
        QTest::newRow("nome no limite") << nome10 << QList<Entrada>{ZipTeste::arquivo("0123456789", "x")} << Resultado::Ok;
        QTest::newRow("nome acima") << nome10 << QList<Entrada>{ZipTeste::arquivo("0123456789a", "x")}
                                    << Resultado::EntradaInsegura;
    }

    void limites()
    {
        QFETCH(PacoteAtualizacao::Limites, limites);
        QFETCH(QList<Entrada>, entradas);
        QFETCH(Resultado, esperado);
        QVERIFY(ZipTeste::grava(m_zip, entradas).isEmpty());
        QString detalhe;
        QCOMPARE(PacoteAtualizacao::DesempacotaComLimites(m_zip, m_destino, &detalhe, limites), esperado);
        // All entries in these rows are at the top level, so the listing count equals the entry
        // count. On refusal, preparaDestino was never called, so the destination must not even
        // have been created.
        if (esperado == Resultado::Ok)
            QCOMPARE(QDir(m_destino).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), entradas.size());
        else
            QVERIFY(!QFileInfo::exists(m_destino));
    }

    void falhaEscrita_data()
    {
        QTest::addColumn<int>("caso");
        QTest::newRow("o destino é um arquivo") << 0;
        QTest::newRow("uma pasta no lugar de um arquivo, depois de outros") << 1;
        QTest::newRow("um link no lugar de uma pasta") << 2;
        QTest::newRow("o caminho passa por um arquivo") << 3;
    }

    void falhaEscrita()
    {
        QFETCH(int, caso);
        QString destino = m_destino;
        QList<Entrada> entradas{ZipTeste::arquivo("TAVOLIN", kPrograma, 0755), ZipTeste::arquivo("b", "novo b")};
        switch (caso) {
        case 0:
            // Update already exists as a plain file, so no folder can be made there.
            grava(m_destino, "um arquivo chamado Update");
            break;
        case 1:
            // "TAVOLIN" and "b" are moved in before "z" fails: they must be put back.
            preparaDestino();
            // A non-empty folder "z" sits where the archive has a file "z".
            QVERIFY(QDir().mkpath(m_destino + QStringLiteral("/z")));
            grava(m_destino + QStringLiteral("/z/dentro.txt"), "dentro");
            entradas << ZipTeste::arquivo("z", "um arquivo z");
            break;
        case 2:
            preparaDestino();
            // "w" is a link in the destination to "fora". The entry's own name is harmless, so
            // this is expected as a write failure, and "fora" must stay empty.
            QVERIFY(QFile::link(m_raiz.filePath(QStringLiteral("fora")), m_destino + QStringLiteral("/w")));
            entradas << ZipTeste::arquivo("w/escapou.txt", "fora");
            break;
        case 3:
            grava(m_raiz.filePath(QStringLiteral("arquivo")), "arquivo comum");
            // The path runs through a regular file, so the destination folder can never be
            // created.
            destino = m_raiz.filePath(QStringLiteral("arquivo/Update"));
            break;
        }
        QVERIFY(ZipTeste::grava(m_zip, entradas).isEmpty());
        const QStringList antes = retrato(m_raiz.path());

        QString detalhe;
        QCOMPARE(PacoteAtualizacao::Desempacota(m_zip, destino, &detalhe), Resultado::FalhaEscrita);
        QVERIFY(!detalhe.isEmpty());
        // An unchanged snapshot means "TAVOLIN" and "b", already moved in, were put back as they
        // were.
        QCOMPARE(retrato(m_raiz.path()), antes);
    }
};

QTEST_GUILESS_MAIN(TesteDesempacota)
#include "tst_Desempacota.moc"
