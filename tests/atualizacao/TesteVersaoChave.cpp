// The version key and its text order.
#include "atualizacao/VersaoChave.h"

#include <QTest>

// ChaveVersao takes the first three dot-separated parts and left-pads each with '0' to three
// characters. A part counts only when a dot follows it, so "7.3" gives 007000000 and "2.0.2" gives
// 002000000. ChaveMaior compares two keys as plain text.
class TesteVersaoChave : public QObject {
    Q_OBJECT
private slots:
    void chave_data();
    void chave();
    void ordem_data();
    void ordem();
};

void TesteVersaoChave::chave_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("chave");
    QTest::newRow("build and comments ignored") << "2.0.2.2005 - 16/03/2014" << "002000002";
    QTest::newRow("build only") << "2.0.2.1" << "002000002";
    QTest::newRow("no build number: third part 000") << "2.0.2" << "002000000";
    QTest::newRow("no dot at all") << "2" << "000000000";
    QTest::newRow("empty text") << "" << "000000000";
    QTest::newRow("one dot") << "7.3" << "007000000";
    // Parts are padded but never cut, so four digits make a ten-character key.
    QTest::newRow("part longer than three stays whole") << "1234.5.6.7" << "1234005006";
    QTest::newRow("empty parts padded") << "..." << "000000000";
    QTest::newRow("two-digit parts") << "10.20.30.40" << "010020030";
    // No digit check is made: letters are padded like digits.
    QTest::newRow("letters are kept") << "a.b.c.d" << "00a00b00c";
}

void TesteVersaoChave::chave()
{
    QFETCH(QString, texto);
    QFETCH(QString, chave);
    QCOMPARE(ChaveVersao(texto), chave);
}

// Text order decides. A proper beginning is smaller, and a longer key with the same beginning is
// greater. "1000000000" loses to "999000000" because '1' sorts under '9'. An empty running key is
// under any key that is not empty.
void TesteVersaoChave::ordem_data()
{
    QTest::addColumn<QString>("servidor");
    QTest::addColumn<QString>("atual");
    QTest::addColumn<bool>("maior");
    QTest::newRow("010 over 009") << "002000010" << "002000009" << true;
    QTest::newRow("009 under 010") << "002000009" << "002000010" << false;
    QTest::newRow("equal") << "002000002" << "002000002" << false;
    QTest::newRow("minor part") << "002001000" << "002000999" << true;
    QTest::newRow("not key form, leading digit over 0") << "3" << "002000002" << true;
    QTest::newRow("not key form, text 2.0.3") << "2.0.3" << "002000002" << true;
    QTest::newRow("proper beginning is smaller") << "00200000" << "002000000" << false;
    QTest::newRow("longer is greater") << "0020000020" << "002000002" << true;
    QTest::newRow("long part compares as text") << "1000000000" << "999000000" << false;
    QTest::newRow("empty running key") << "000000001" << "" << true;
}

void TesteVersaoChave::ordem()
{
    QFETCH(QString, servidor);
    QFETCH(QString, atual);
    QFETCH(bool, maior);
    QCOMPARE(ChaveMaior(servidor, atual), maior);
}

QTEST_GUILESS_MAIN(TesteVersaoChave)
#include "TesteVersaoChave.moc"
