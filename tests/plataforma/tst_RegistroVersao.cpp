// Reading the version record of a program file.
#include "apoio/ElfVersao.h"
#include "plataforma/Plataforma.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using ElfVersao::Tabela;

class TesteRegistroVersao : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_pasta;

    QString comSecao(const QString &nome, const QByteArray &conteudo)
    {
        const QString destino = m_pasta.filePath(nome);
        const QString erro = ElfVersao::criaComSecao(QStringLiteral(OBJCOPY), QStringLiteral(PROGRAMA_SEM_VERSAO),
                                                     conteudo, destino);
        if (!erro.isEmpty())
            qFatal("%s", qPrintable(erro));
        return destino;
    }

private slots:
    void initTestCase() { QVERIFY(m_pasta.isValid()); }

    // The record the build writes into a program: the project's version and the build date.
    void registroDaConstrucao()
    {
        const auto r = plataforma::LeRegistroVersao(QStringLiteral(PROGRAMA_COM_VERSAO));
        QVERIFY(r.existe);
        QVERIFY(r.temTabela);
        QVERIFY(r.fileVersion.has_value());
        QCOMPARE(*r.fileVersion, QStringLiteral(VERSAO_PROJETO));
        QVERIFY(r.comments.has_value());
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d{2}/\\d{2}/\\d{4}$")).match(*r.comments).hasMatch(),
                 qPrintable(*r.comments));
    }

    void semRegistro_data()
    {
        QTest::addColumn<QString>("caminho");
        const QString texto = m_pasta.filePath(QStringLiteral("texto.txt"));
        QFile f(texto);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("VERSIONINFO\0" "040904E4\0FileVersion\0" "1.0\0\0\0", 34);
        f.close();
        QTest::newRow("programa sem a secao") << QStringLiteral(PROGRAMA_SEM_VERSAO);
        QTest::newRow("arquivo de texto com o conteudo") << texto;
        QTest::newRow("arquivo inexistente") << m_pasta.filePath(QStringLiteral("nao-existe"));
        QTest::newRow("pasta") << m_pasta.path();
        QTest::newRow("dispositivo sem fim") << QStringLiteral("/dev/zero");
    }
    void semRegistro()
    {
        QFETCH(QString, caminho);
        const auto r = plataforma::LeRegistroVersao(caminho);
        QVERIFY(!r.existe);
        QVERIFY(!r.temTabela);
        QVERIFY(!r.fileVersion);
        QVERIFY(!r.comments);
    }

    // A program file cut short must be read as having no record, without reading past the end.
    void programaTruncado_data()
    {
        QTest::addColumn<int>("bytes");
        QTest::newRow("so o cabecalho") << 64;
        QTest::newRow("metade") << -2;
        QTest::newRow("sem o ultimo byte") << -1;
    }
    void programaTruncado()
    {
        QFETCH(int, bytes);
        QFile origem(QStringLiteral(PROGRAMA_COM_VERSAO));
        QVERIFY(origem.open(QIODevice::ReadOnly));
        const QByteArray tudo = origem.readAll();
        const qsizetype n = bytes == -2 ? tudo.size() / 2 : bytes == -1 ? tudo.size() - 1 : bytes;
        const QString destino = m_pasta.filePath(QStringLiteral("truncado%1").arg(bytes));
        QFile f(destino);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(tudo.left(n));
        f.close();
        const auto r = plataforma::LeRegistroVersao(destino);
        // The section headers sit at the end of the file: without them there is no record.
        QVERIFY(!r.existe);
    }

    void tabelas_data()
    {
        QTest::addColumn<QByteArray>("conteudo");
        QTest::addColumn<bool>("existe");
        QTest::addColumn<bool>("temTabela");
        QTest::addColumn<QString>("fileVersion");  // "<none>" when absent
        QTest::addColumn<QString>("comments");

        const QString nada = QStringLiteral("<none>");
        QTest::newRow("as duas, valores crus")
            << ElfVersao::registro({Tabela{"040904E4", {{"FileVersion", " 2.0.2.2005\t"}, {"Comments", "16/03/2014"}}}})
            << true << true << QStringLiteral(" 2.0.2.2005\t") << QStringLiteral("16/03/2014");
        QTest::newRow("so Comments")
            << ElfVersao::registro({Tabela{"040904E4", {{"Comments", "16/03/2014"}}}}) << true << true << nada
            << QStringLiteral("16/03/2014");
        QTest::newRow("so FileVersion")
            << ElfVersao::registro({Tabela{"040904E4", {{"FileVersion", "1.2.3.4"}}}}) << true << true
            << QStringLiteral("1.2.3.4") << nada;
        QTest::newRow("outra tabela")
            << ElfVersao::registro({Tabela{"041604B0", {{"FileVersion", "1.2.3.4"}, {"Comments", "x"}}}}) << true
            << false << nada << nada;
        QTest::newRow("outra tabela antes da certa")
            << ElfVersao::registro({Tabela{"041604B0", {{"FileVersion", "9.9"}, {"Comments", "errado"}}},
                                    Tabela{"040904E4", {{"FileVersion", "1.0"}, {"Comments", "certo"}}}})
            << true << true << QStringLiteral("1.0") << QStringLiteral("certo");
        QTest::newRow("tabela vazia") << ElfVersao::registro({Tabela{"040904E4", {}}}) << true << true << nada << nada;
        QTest::newRow("sem tabelas") << ElfVersao::registro({}) << true << false << nada << nada;
        QTest::newRow("outras chaves ignoradas")
            << ElfVersao::registro({Tabela{"040904E4", {{"ProductName", "Tavolin"}, {"FileVersion", "3.1"}}}}) << true
            << true << QStringLiteral("3.1") << nada;
        QTest::newRow("acentos em UTF-8")
            << ElfVersao::registro({Tabela{"040904E4", {{"Comments", "versão"}}}}) << true << true << nada
            << QStringLiteral("versão");
        QTest::newRow("sem a marca VERSIONINFO") << QByteArray("OUTRA\0\0", 7) << false << false << nada << nada;
        QTest::newRow("secao vazia") << QByteArray() << false << false << nada << nada;
        // Cut inside the key: the table's name is there, its values are not.
        QTest::newRow("registro cortado no meio")
            << ElfVersao::registro({Tabela{"040904E4", {{"FileVersion", "1.0"}}}}).left(26) << true << true << nada
            << nada;
        QTest::newRow("registro cortado no valor")
            << ElfVersao::registro({Tabela{"040904E4", {{"FileVersion", "1.0"}}}}).left(34) << true << true << nada
            << nada;
    }
    void tabelas()
    {
        QFETCH(QByteArray, conteudo);
        QFETCH(bool, existe);
        QFETCH(bool, temTabela);
        QFETCH(QString, fileVersion);
        QFETCH(QString, comments);
        const QString arquivo = comSecao(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_')), conteudo);
        const auto r = plataforma::LeRegistroVersao(arquivo);
        QCOMPARE(r.existe, existe);
        QCOMPARE(r.temTabela, temTabela);
        QCOMPARE(r.fileVersion.value_or(QStringLiteral("<none>")), fileVersion);
        QCOMPARE(r.comments.value_or(QStringLiteral("<none>")), comments);
    }
};

QTEST_GUILESS_MAIN(TesteRegistroVersao)
#include "tst_RegistroVersao.moc"
