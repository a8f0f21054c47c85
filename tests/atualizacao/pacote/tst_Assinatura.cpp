// The maker's signature over an update archive.
#include "PacoteAtualizacao.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sodium.h>

namespace {

// Reads a whole file. A missing or unreadable file gives an empty array, so a key file that is not
// there shows up as a size mismatch in initTestCase.
QByteArray le(const QString &arquivo)
{
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces any earlier content of the file. The QVERIFY2 and QCOMPARE here return only from this
// helper when they fail: the failure is recorded, but the calling test goes on.
void grava(const QString &arquivo, const QByteArray &conteudo)
{
    QFile f(arquivo);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(f.errorString()));
    QCOMPARE(f.write(conteudo), conteudo.size());
}

// Makes a detached libsodium signature of crypto_sign_BYTES bytes over `conteudo`. `secreta` must
// be a full crypto_sign_SECRETKEYBYTES key; initTestCase checks that size before any row runs.
QByteArray assina(const QByteArray &conteudo, const QByteArray &secreta)
{
    QByteArray sig(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char *>(sig.data()), nullptr,
                         reinterpret_cast<const unsigned char *>(conteudo.constData()),
                         static_cast<unsigned long long>(conteudo.size()),
                         reinterpret_cast<const unsigned char *>(secreta.constData()));
    return sig;
}

// The folder given by the build that holds teste.key and teste.pub.
const QString kChaves = QStringLiteral(CHAVES_TESTE);

}  // namespace

class TesteAssinatura : public QObject {
    Q_OBJECT

private:
    // One folder for the whole test object, so every row of verifica reuses the same file names in
    // it.
    QTemporaryDir m_pasta;
    QByteArray m_secreta;  // the test key pair, as committed
    QByteArray m_publica;

private slots:
    // sodium_init must succeed before any other libsodium call. The key files hold hex text, and
    // trimmed() drops a trailing newline before decoding.
    void initTestCase()
    {
        QVERIFY(sodium_init() >= 0);
        QVERIFY(m_pasta.isValid());
        m_secreta = QByteArray::fromHex(le(kChaves + QStringLiteral("/teste.key")).trimmed());
        m_publica = QByteArray::fromHex(le(kChaves + QStringLiteral("/teste.pub")).trimmed());
        QCOMPARE(m_secreta.size(), int(crypto_sign_SECRETKEYBYTES));
        QCOMPARE(m_publica.size(), int(crypto_sign_PUBLICKEYBYTES));
        // The two files are one pair: the secret key ends with its public half.
        QCOMPARE(m_secreta.right(crypto_sign_PUBLICKEYBYTES), m_publica);
    }

    void verifica_data()
    {
        QTest::addColumn<QByteArray>("conteudo");   // what was signed
        QTest::addColumn<QByteArray>("gravado");    // what lies on disk
        QTest::addColumn<int>("assinatura");        // 0 good, 1 cut to 63 bytes, 2 one byte more, 3 empty, 4 missing
        QTest::addColumn<int>("chave");             // 0 raw, 1 hex text of .pub, 2 another pair, 3 empty, 4 31 bytes, 5 bad hex
        QTest::addColumn<bool>("valida");

        // A varied 300000-byte pattern rather than one repeated byte, so flipping any single
        // position gives different content.
        QByteArray arquivo(300000, '\0');
        for (int i = 0; i < arquivo.size(); ++i)
            arquivo[i] = char((i * 131) ^ (i >> 7));
        // Copies the archive and flips only the lowest bit at `posicao`, so the size stays the
        // same and exactly one byte differs.
        const auto trocado = [&](qsizetype posicao) {
            QByteArray a = arquivo;
            a[posicao] = char(a[posicao] ^ 0x01);
            return a;
        };
        QTest::newRow("válida") << arquivo << arquivo << 0 << 0 << true;
        QTest::newRow("válida, chave em hex do .pub") << arquivo << arquivo << 0 << 1 << true;
        // Signed empty content that is present on disk is valid; arquivoAusente shows that the
        // same signature does not cover a file that is absent.
        QTest::newRow("arquivo vazio assinado") << QByteArray() << QByteArray() << 0 << 0 << true;
        QTest::newRow("primeiro byte trocado") << arquivo << trocado(0) << 0 << 0 << false;
        QTest::newRow("byte do meio trocado") << arquivo << trocado(arquivo.size() / 2) << 0 << 0 << false;
        QTest::newRow("último byte trocado") << arquivo << trocado(arquivo.size() - 1) << 0 << 0 << false;
        QTest::newRow("byte a mais no arquivo") << arquivo << arquivo + 'x' << 0 << 0 << false;
        QTest::newRow("arquivo cortado") << arquivo << arquivo.left(arquivo.size() - 1) << 0 << 0 << false;
        // The signature is good, but the key is from a fresh pair that verifica makes in case 2.
        QTest::newRow("outra chave") << arquivo << arquivo << 0 << 2 << false;
        QTest::newRow("assinatura cortada") << arquivo << arquivo << 1 << 0 << false;
        QTest::newRow("assinatura com byte a mais") << arquivo << arquivo << 2 << 0 << false;
        QTest::newRow("assinatura vazia") << arquivo << arquivo << 3 << 0 << false;
        QTest::newRow("sem assinatura") << arquivo << arquivo << 4 << 0 << false;
        QTest::newRow("chave vazia") << arquivo << arquivo << 0 << 3 << false;
        QTest::newRow("chave de 31 bytes") << arquivo << arquivo << 0 << 4 << false;
        QTest::newRow("chave hex inválida") << arquivo << arquivo << 0 << 5 << false;
    }

    void verifica()
    {
        QFETCH(QByteArray, conteudo);
        QFETCH(QByteArray, gravado);
        QFETCH(int, assinatura);
        QFETCH(int, chave);
        QFETCH(bool, valida);

        // Every row writes to these same paths. Removing the .sig first is what makes case 4
        // really have no signature file, instead of the previous row's file.
        const QString zip = m_pasta.filePath(QStringLiteral("TAVOLIN.ZIP"));
        const QString sig = zip + QStringLiteral(".sig");
        QFile::remove(sig);
        grava(zip, gravado);
        // The signature always covers `conteudo`, while `gravado` is what lands on disk, so the
        // rows where the two differ test tampering with the archive.
        const QByteArray boa = assina(conteudo, m_secreta);
        switch (assinatura) {
        case 0: grava(sig, boa); break;
        // crypto_sign_BYTES is 64, so this writes 63 bytes; case 2 writes 65.
        case 1: grava(sig, boa.left(boa.size() - 1)); break;
        case 2: grava(sig, boa + '\0'); break;
        case 3: grava(sig, {}); break;
        case 4: break;
        }
        QByteArray k;
        switch (chave) {
        case 0: k = m_publica; break;
        // Passes the .pub file's raw hex text, newline included if there is one. The row expects
        // it to be accepted like the 32 raw bytes.
        case 1: k = le(kChaves + QStringLiteral("/teste.pub")); break;
        case 2: {
            // A new random pair on every run. Only its public half is used, so no signature made
            // with the test key can match it.
            unsigned char pk[crypto_sign_PUBLICKEYBYTES];
            unsigned char sk[crypto_sign_SECRETKEYBYTES];
            crypto_sign_keypair(pk, sk);
            k = QByteArray(reinterpret_cast<const char *>(pk), sizeof pk);
            break;
        }
        case 3: break;
        case 4: k = m_publica.left(31); break;
        // toHex gives 64 characters; putting 'g' in the first one keeps that length but stops it
        // from being valid hex.
        case 5: k = m_publica.toHex().replace(0, 1, "g"); break;
        }
        QCOMPARE(PacoteAtualizacao::AssinaturaValida(zip, sig, k), valida);
    }

    void arquivoAusente()
    {
        const QString sig = m_pasta.filePath(QStringLiteral("ausente.sig"));
        // The signature covers empty content, but no file named "ausente" is ever written.
        grava(sig, assina({}, m_secreta));
        // An empty signed text must not stand for a file that is not there.
        QVERIFY(!PacoteAtualizacao::AssinaturaValida(m_pasta.filePath(QStringLiteral("ausente")), sig, m_publica));
    }

    // The key the build was given, decoded; with none, nothing is ever accepted.
    void chaveDaCompilacao()
    {
        // The build key comes as hex text. Trimming and lower-casing it lets it be compared with
        // toHex(), which writes lower-case digits.
        const QByteArray esperada = QByteArrayLiteral(CHAVE_DA_COMPILACAO).trimmed().toLower();
        QCOMPARE(PacoteAtualizacao::ChavePublica().toHex(), esperada);

        const QString zip = m_pasta.filePath(QStringLiteral("compilacao.zip"));
        const QString sig = zip + QStringLiteral(".sig");
        grava(zip, "conteúdo assinado com a chave de teste");
        grava(sig, assina("conteúdo assinado com a chave de teste", m_secreta));
        // Signed with the test key: accepted exactly when the build trusts the test key.
        QCOMPARE(PacoteAtualizacao::AssinaturaValida(zip, sig), esperada == m_publica.toHex());
    }
};

// A QCoreApplication-based main with no widgets, since nothing here opens a window.
QTEST_GUILESS_MAIN(TesteAssinatura)
#include "tst_Assinatura.moc"
