// tavolin-publica: the key pair, the three files of a release, and their check.
#include "PacoteAtualizacao.h"
#include "Publicacao.h"
#include "apoio/ElfVersao.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QByteArray le(const QString &arquivo)
{
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// codigo stays -1 when the program did not finish within the wait or crashed, so checks against 0
// fail in that case.
struct Execucao {
    int codigo = -1;
    QString saida;
    QString erro;
};

// TAVOLIN_PUBLICA is the program path given by the build. The wait is 60000 ms; if the program
// cannot start, waitForFinished returns false and -1 is returned.
Execucao executa(const QStringList &argumentos)
{
    QProcess p;
    p.start(QStringLiteral(TAVOLIN_PUBLICA), argumentos);
    Execucao e;
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
        return e;
    e.codigo = p.exitCode();
    e.saida = QString::fromUtf8(p.readAllStandardOutput());
    e.erro = QString::fromUtf8(p.readAllStandardError());
    return e;
}

}  // namespace

class TesteTavolinPublica : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_pasta;

    // A small program file whose version record holds the given FileVersion.
    QString programa(const QString &nome, const QByteArray &fileVersion)
    {
        // Copies the versionless program with the record added as a section, using the objcopy the
        // build names. On failure it prints the error and returns an empty path, which callers
        // check.
        const QString destino = m_pasta.filePath(nome);
        const QByteArray registro =
            ElfVersao::registro({{"040904E4", {{"FileVersion", fileVersion}, {"Comments", "13/12/2026"}}}});
        const QString erro = ElfVersao::criaComSecao(QStringLiteral(OBJCOPY), QStringLiteral(PROGRAMA_SEM_VERSAO), registro, destino);
        if (!erro.isEmpty())
            qWarning("%s", qPrintable(erro));
        return erro.isEmpty() ? destino : QString();
    }

private slots:
    void initTestCase() { QVERIFY(m_pasta.isValid()); }

    void ajuda()
    {
        // The help must show each command's usage line and the environment variable's name.
        const Execucao e = executa({QStringLiteral("--help")});
        QCOMPARE(e.codigo, 0);
        for (const char *palavra : {"chaves PREFIXO", "pacote PROGRAMA PASTA-SAIDA --chave PREFIXO.key",
                                    "verifica ARQUIVO ARQUIVO.sig CHAVE.pub", "TAVOLIN_CHAVE_ATUALIZACAO"})
            QVERIFY2(e.saida.contains(QLatin1String(palavra)), palavra);
        // A command with too few arguments must fail.
        QVERIFY(executa({QStringLiteral("pacote"), QStringLiteral("só-um")}).codigo != 0);
    }

    void publicaEVerifica()
    {
        const QString prefixo = m_pasta.filePath(QStringLiteral("fabricante"));
        Execucao e = executa({QStringLiteral("chaves"), prefixo});
        QVERIFY2(e.codigo == 0, qPrintable(e.erro));
        // The secret key file must have only owner read and write bits, with no group or other
        // access.
        QCOMPARE(QFileInfo(prefixo + QStringLiteral(".key")).permissions(),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
        const QByteArray publica = le(prefixo + QStringLiteral(".pub"));
        // 64 hex characters is a 32-byte public key; 128 is a 64-byte secret key.
        QCOMPARE(publica.trimmed().size(), 64);
        QCOMPARE(le(prefixo + QStringLiteral(".key")).trimmed().size(), 128);

        // An existing key is never replaced.
        const QByteArray secreta = le(prefixo + QStringLiteral(".key"));
        // A second "chaves" on the same prefix fails, and the .key bytes stay exactly as before.
        QVERIFY(executa({QStringLiteral("chaves"), prefixo}).codigo != 0);
        QCOMPARE(le(prefixo + QStringLiteral(".key")), secreta);

        const QString prog = programa(QStringLiteral("tavolin"), "3.1.4.15");
        QVERIFY(!prog.isEmpty());
        const QString saida = m_pasta.filePath(QStringLiteral("release"));
        e = executa({QStringLiteral("pacote"), prog, saida, QStringLiteral("--chave"), prefixo + QStringLiteral(".key")});
        QVERIFY2(e.codigo == 0, qPrintable(e.erro));
        QCOMPARE(le(saida + QStringLiteral("/TAVOLIN.Ver")).split('\n').first(), QByteArray("003001004"));

        const QString zip = saida + QStringLiteral("/TAVOLIN.ZIP");
        const QString sig = zip + QStringLiteral(".sig");
        // The signature file holds the 64 raw bytes, not hex text.
        QCOMPARE(le(sig).size(), 64);
        // The library check takes the .pub file's hex text directly as the key.
        QVERIFY(PacoteAtualizacao::AssinaturaValida(zip, sig, publica));
        e = executa({QStringLiteral("verifica"), zip, sig, prefixo + QStringLiteral(".pub")});
        QVERIFY2(e.codigo == 0, qPrintable(e.saida + e.erro));

        // The archive holds the program under its own name, byte for byte and still runnable.
        const QString update = m_pasta.filePath(QStringLiteral("Update"));
        QCOMPARE(PacoteAtualizacao::Desempacota(zip, update), PacoteAtualizacao::Resultado::Ok);
        QCOMPARE(QDir(update).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("tavolin")});
        QCOMPARE(le(update + QStringLiteral("/tavolin")), le(prog));
        QVERIFY(QFileInfo(update + QStringLiteral("/tavolin")).permissions() & QFileDevice::ExeOwner);

        // One byte changed in the archive: the check fails.
        QByteArray bytes = le(zip);
        // Flips one bit in the middle byte. verifica must then exit with code 1 exactly, not just
        // any non-zero code.
        bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x20);
        QFile f(zip);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        e = executa({QStringLiteral("verifica"), zip, sig, prefixo + QStringLiteral(".pub")});
        QCOMPARE(e.codigo, 1);
    }

    void pacoteRecusado_data()
    {
        QTest::addColumn<int>("caso");
        QTest::newRow("programa sem registro de versão") << 0;
        QTest::newRow("chave secreta danificada") << 1;
        QTest::newRow("chave pública no lugar da secreta") << 2;
    }

    void pacoteRecusado()
    {
        QFETCH(int, caso);
        // Each row gets its own folder and key pair, so no row sees another's files.
        QTemporaryDir pasta;
        const QString prefixo = pasta.filePath(QStringLiteral("k"));
        QCOMPARE(executa({QStringLiteral("chaves"), prefixo}).codigo, 0);
        QString prog = programa(QStringLiteral("com-versao"), "2.0.2.1");
        QString chave = prefixo + QStringLiteral(".key");
        switch (caso) {
        case 0:
            prog = QStringLiteral(PROGRAMA_SEM_VERSAO);
            break;
        case 1: {
            QByteArray texto = le(chave);
            // Switches the character between 'a' and 'b', so it always changes but stays a valid
            // hex digit: the key's value is damaged, not its format.
            texto[10] = texto[10] == 'a' ? 'b' : 'a';
            QFile f(chave);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(texto);
            break;
        }
        case 2:
            // The public key file is given where the secret one is expected.
            chave = prefixo + QStringLiteral(".pub");
            break;
        }
        const QString saida = pasta.filePath(QStringLiteral("release"));
        const Execucao e = executa({QStringLiteral("pacote"), prog, saida, QStringLiteral("--chave"), chave});
        QVERIFY(e.codigo != 0);
        QVERIFY(!e.erro.isEmpty());
        // A refused release must leave neither the signature nor the version file behind.
        QVERIFY(!QFileInfo::exists(saida + QStringLiteral("/TAVOLIN.ZIP.sig")));
        QVERIFY(!QFileInfo::exists(saida + QStringLiteral("/TAVOLIN.Ver")));
    }
};

QTEST_GUILESS_MAIN(TesteTavolinPublica)
#include "tst_TavolinPublica.moc"
