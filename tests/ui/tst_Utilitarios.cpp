// The small shared routines.
#include "apoio/ElfVersao.h"
#include "plataforma/Erro.h"
#include "ui/Utilitarios.h"

#include <QDate>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

#include <csignal>

#include <sys/resource.h>
#include <unistd.h>

using ElfVersao::Tabela;

namespace {

// Reads a whole file for comparison. A file that cannot be opened yields a fixed marker, so a
// missing file and a folder give the same value before and after a failed copy.
QByteArray le(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Replaces any old contents, and returns true only if the open succeeded and every byte was
// written.
bool grava(const QString &caminho, const QByteArray &dados)
{
    QFile f(caminho);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(dados) == dados.size();
}

}  // namespace

class TesteUtilitarios : public QObject {
    Q_OBJECT

private:
    // A single folder shared by all tests of the class. Tests that need an empty folder, or fixed
    // file names, create their own QTemporaryDir.
    QTemporaryDir m_pasta;

private slots:
    void initTestCase() { QVERIFY(m_pasta.isValid()); }

    // Pads on the left up to largura. Text that is already as long or longer comes back uncut, and
    // a zero or negative width pads nothing.
    void preencheEsquerda_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("largura");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("um digito") << "2" << 3 << "002";
        QTest::newRow("vazio") << "" << 3 << "000";
        QTest::newRow("ja na largura") << "123" << 3 << "123";
        QTest::newRow("mais longo nao corta") << "12345" << 3 << "12345";
        QTest::newRow("largura zero") << "7" << 0 << "7";
        QTest::newRow("largura negativa") << "7" << -4 << "7";
    }
    void preencheEsquerda()
    {
        QFETCH(QString, texto);
        QFETCH(int, largura);
        QFETCH(QString, esperado);
        QCOMPARE(PreencheEsquerda(texto, largura, QLatin1Char('0')), esperado);
    }

    void preencheOutroCaractere() { QCOMPARE(PreencheEsquerda("ab", 5, QLatin1Char(' ')), QStringLiteral("   ab")); }

    // Digits only, with no grouping. The maximum and minimum cover the full 64-bit range; the
    // minimum has no positive counterpart, so negating it first would overflow.
    void int64ParaTexto_data()
    {
        QTest::addColumn<qint64>("valor");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("zero") << qint64(0) << "0";
        QTest::newRow("milhar sem separador") << qint64(1234567) << "1234567";
        QTest::newRow("negativo") << qint64(-42) << "-42";
        QTest::newRow("maximo") << std::numeric_limits<qint64>::max() << "9223372036854775807";
        QTest::newRow("minimo") << std::numeric_limits<qint64>::min() << "-9223372036854775808";
    }
    void int64ParaTexto()
    {
        QFETCH(qint64, valor);
        QFETCH(QString, esperado);
        QCOMPARE(Int64ParaTexto(valor), esperado);
    }

    // Checks locale separators, rounding and the cap on decimals. For example, 999999.96 at 1
    // decimal rounds to 1000000.0, which gains a third group and becomes "1.000.000,0". A request
    // for 200 decimals gives exactly 15 digits after the comma. For -123456 the grouping counts
    // digits only, so no "." comes between the sign and "123".
    void formataNumero_data()
    {
        QTest::addColumn<QLocale>("local");
        QTest::addColumn<int>("decimais");
        QTest::addColumn<double>("valor");
        QTest::addColumn<QString>("esperado");
        const QLocale br(QLocale::Portuguese, QLocale::Brazil);  // "," decimal, "." thousands
        const QLocale us(QLocale::English, QLocale::UnitedStates);
        QTest::newRow("milhoes com 2 decimais") << br << 2 << 1234567.891 << "1.234.567,89";
        QTest::newRow("25 com 2 decimais") << br << 2 << 25.0 << "25,00";
        QTest::newRow("999 sem decimais") << br << 0 << 999.0 << "999";
        QTest::newRow("1000 sem decimais") << br << 0 << 1000.0 << "1.000";
        QTest::newRow("seis digitos") << br << 0 << 123456.0 << "123.456";
        QTest::newRow("arredonda para cima com milhar") << br << 1 << 999999.96 << "1.000.000,0";
        QTest::newRow("zero") << br << 3 << 0.0 << "0,000";
        QTest::newRow("fracao menor que um") << br << 2 << 0.456 << "0,46";
        QTest::newRow("decimais acima de 15 contam 15") << br << 200 << 0.5 << "0,500000000000000";
        QTest::newRow("15 decimais") << br << 15 << 1.25 << "1,250000000000000";
        QTest::newRow("separadores americanos") << us << 2 << 1234567.891 << "1,234,567.89";
        QTest::newRow("negativo sem separador antes do sinal") << br << 0 << -123456.0 << "-123.456";
    }
    void formataNumero()
    {
        QFETCH(QLocale, local);
        QFETCH(int, decimais);
        QFETCH(double, valor);
        QFETCH(QString, esperado);
        QCOMPARE(FormataNumero(decimais, valor, local), esperado);
    }

    // RemoveCaractere removes every occurrence of the character. It is case-sensitive ("a" leaves
    // "A") and works on non-ASCII characters such as "ã".
    void removeCaractere_data()
    {
        QTest::addColumn<QChar>("caractere");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("espaco") << QChar(' ') << "XBCD 12345 ABC" << "XBCD12345ABC";
        QTest::newRow("hifen") << QChar('-') << "XBCD-12345" << "XBCD12345";
        QTest::newRow("barra vertical") << QChar('|') << "|A|B||" << "AB";
        QTest::newRow("e comercial do menu") << QChar('&') << "&Arquivo" << "Arquivo";
        QTest::newRow("vazio") << QChar('-') << "" << "";
        QTest::newRow("ausente") << QChar('#') << "Selo" << "Selo";
        QTest::newRow("distingue maiusculas") << QChar('a') << "AaAa" << "AA";
        QTest::newRow("acento") << QChar(u'ã') << "Não" << "No";
    }
    void removeCaractere()
    {
        QFETCH(QChar, caractere);
        QFETCH(QString, texto);
        QFETCH(QString, esperado);
        QCOMPARE(RemoveCaractere(caractere, texto), esperado);
    }

    // A wait of zero must simply return; the test passes if it ends.
    void aguardaZeroVolta() { Aguarda(0); }

    void aguardaEsperaAoMenosOTempo()
    {
        QElapsedTimer relogio;
        relogio.start();
        Aguarda(25);
        // The counter counts whole milliseconds, so the wait may start just before a tick.
        QVERIFY2(relogio.elapsed() >= 24, qPrintable(QString::number(relogio.elapsed())));
    }

    // The wait leaves the processor to others: the thread gives it up of its own accord, which a
    // loop reading the counter never does.
    void aguardaNaoOcupaOProcessador()
    {
        // Reads the voluntary context switches of the calling thread only. With RUSAGE_THREAD,
        // sleeps in other threads of the test process do not count.
        const auto trocasVoluntarias = [] {
            rusage uso{};
            getrusage(RUSAGE_THREAD, &uso);
            return uso.ru_nvcsw;
        };
        const long antes = trocasVoluntarias();
        Aguarda(60);
        // A wait that sleeps or blocks adds at least one voluntary switch. A loop that keeps
        // reading the clock is only preempted, which counts as involuntary and leaves this number
        // unchanged.
        QVERIFY(trocasVoluntarias() > antes);
    }

    void copiaArquivo_data()
    {
        QTest::addColumn<QByteArray>("origem");
        QTest::addColumn<QByteArray>("destinoAntes");  // "<none>": no destination file yet
        QTest::newRow("sobre arquivo mais longo") << QByteArray("curto") << QByteArray(100000, 'x');
        QTest::newRow("destino novo") << QByteArray("conteudo\0binario\xff", 17) << QByteArray("<none>");
        QTest::newRow("origem vazia sobre arquivo") << QByteArray() << QByteArray("antigo");
        // 3 MiB plus 17 bytes, set to i*31 mod 251. The pattern repeats every 251 bytes, and 251
        // is prime, so a stretch written at any power-of-two offset no longer matches. The extra
        // 17 bytes make the size a non-multiple of such sizes.
        QByteArray grande(3 * 1024 * 1024 + 17, '\0');
        for (qsizetype i = 0; i < grande.size(); ++i)
            grande[i] = char(i * 31 % 251);
        QTest::newRow("varios blocos") << grande << QByteArray("antigo");
    }
    void copiaArquivo()
    {
        QFETCH(QByteArray, origem);
        QFETCH(QByteArray, destinoAntes);
        // Each data tag becomes a file name, with spaces turned to underscores, so every row gets
        // its own pair of files in the shared folder.
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'));
        const QString arqOrigem = m_pasta.filePath(tag + QStringLiteral(".origem"));
        const QString arqDestino = m_pasta.filePath(tag + QStringLiteral(".destino"));
        QVERIFY(grava(arqOrigem, origem));
        if (destinoAntes != "<none>")
            QVERIFY(grava(arqDestino, destinoAntes));
        QVERIFY(CopiaArquivo(arqOrigem, arqDestino));
        QCOMPARE(le(arqDestino), origem);
        // The source must come through the copy unchanged as well.
        QCOMPARE(le(arqOrigem), origem);
    }

    // mencao is the path the error text must name. It is the source when the source cannot be
    // read, and the destination when the destination cannot be written.
    void copiaArquivoFalha_data()
    {
        QTest::addColumn<QString>("origem");
        QTest::addColumn<QString>("destino");
        QTest::addColumn<QString>("mencao");  // the path the error text must name
        const QString existente = m_pasta.filePath(QStringLiteral("existente"));
        QVERIFY(grava(existente, "dados"));
        const QString ausente = m_pasta.filePath(QStringLiteral("ausente"));
        const QString semPasta = m_pasta.filePath(QStringLiteral("nao/existe/destino"));
        QTest::newRow("origem ausente") << ausente << m_pasta.filePath(QStringLiteral("d1")) << ausente;
        QTest::newRow("origem e pasta") << m_pasta.path() << m_pasta.filePath(QStringLiteral("d2")) << m_pasta.path();
        QTest::newRow("destino em pasta inexistente") << existente << semPasta << semPasta;
        QTest::newRow("destino e pasta") << existente << m_pasta.path() << m_pasta.path();
    }
    void copiaArquivoFalha()
    {
        QFETCH(QString, origem);
        QFETCH(QString, destino);
        QFETCH(QString, mencao);
        // For a missing destination, or one that is a folder, le gives the marker. Comparing after
        // the failure checks that the destination is in the same state, whatever that state was.
        const QByteArray antes = le(destino);
        try {
            CopiaArquivo(origem, destino);
            // Reached only if CopiaArquivo returned without throwing, whatever it returned.
            QFAIL("no error raised");
        } catch (const Erro &e) {
            QVERIFY2(e.texto().contains(mencao), qPrintable(e.texto()));
        }
        QCOMPARE(le(destino), antes);
    }

    // A missing source leaves an existing destination untouched.
    void origemAusenteNaoApagaDestino()
    {
        const QString destino = m_pasta.filePath(QStringLiteral("preservado"));
        QVERIFY(grava(destino, "precioso"));
        QVERIFY_THROWS_EXCEPTION(Erro, CopiaArquivo(m_pasta.filePath(QStringLiteral("sumiu")), destino));
        QCOMPARE(le(destino), QByteArray("precioso"));
    }

    // The same file under another name must not be emptied by the copy onto itself.
    void copiaSobreSiMesmo_data()
    {
        QTest::addColumn<QString>("outroNome");  // how the destination names the source
        QTest::newRow("mesmo caminho") << "mesmo";
        QTest::newRow("com ponto") << "./mesmo";
        QTest::newRow("ligacao simbolica") << "ligacao";
        QTest::newRow("ligacao fisica") << "fisica";
    }
    void copiaSobreSiMesmo()
    {
        QFETCH(QString, outroNome);
        // A fresh folder for each row, so the two links made below never meet an existing name
        // from an earlier row.
        QTemporaryDir pasta;
        const QString arquivo = pasta.filePath(QStringLiteral("mesmo"));
        QVERIFY(grava(arquivo, "biblioteca"));
        // QFile::link makes a symbolic link. ::link makes a hard link sharing the same inode,
        // which comparing paths, even resolved ones, would not reveal.
        QVERIFY(QFile::link(arquivo, pasta.filePath(QStringLiteral("ligacao"))));
        QCOMPARE(::link(QFile::encodeName(arquivo).constData(), QFile::encodeName(pasta.filePath(QStringLiteral("fisica"))).constData()), 0);
        // Copying a file onto itself under any of these names must report success and leave the
        // contents whole.
        QVERIFY(CopiaArquivo(arquivo, pasta.path() + QLatin1Char('/') + outroNome));
        QCOMPARE(le(arquivo), QByteArray("biblioteca"));
    }

    // A program that has the destination loaded keeps running on the old library: the copy is a
    // new file put in place by a rename, never the old file cut and rewritten under it.
    void copiaSobreBibliotecaCarregada()
    {
        // By the values read below, BIBLIOTECA_1 answers 1 and BIBLIOTECA_2 answers 2, so each
        // answer shows which build a process is running.
        QTemporaryDir pasta;
        const QString destino = pasta.filePath(QStringLiteral("libNerixGeral.so"));
        QVERIFY(QFile::copy(QStringLiteral(BIBLIOTECA_1), destino));
        QProcess filho;
        filho.start(QStringLiteral(CARREGA_BIBLIOTECA), {destino});
        QVERIFY(filho.waitForStarted());
        QVERIFY(filho.waitForReadyRead());
        // "pronto" is printed only after dlopen and dlsym succeed, so the child already has the
        // first build mapped when the copy starts.
        QCOMPARE(filho.readLine(), QByteArray("pronto\n"));

        QVERIFY(CopiaArquivo(QStringLiteral(BIBLIOTECA_2), destino));
        QCOMPARE(le(destino), le(QStringLiteral(BIBLIOTECA_2)));
        // The copy carries the source's permission bits, so an executable library stays
        // executable.
        QCOMPARE(QFile::permissions(destino), QFile::permissions(QStringLiteral(BIBLIOTECA_2)));
        // Nothing is left beside it.
        QCOMPARE(QDir(pasta.path()).entryList(QDir::Files), QStringList{QStringLiteral("libNerixGeral.so")});

        // Any line makes the child call valor again. A "1" shows it still runs the build it mapped
        // before the copy replaced the file under that name.
        filho.write("?\n");
        QVERIFY(filho.waitForReadyRead());
        QCOMPARE(filho.readLine(), QByteArray("1\n"));
        // Closing stdin ends the child's fgets loop, so it exits normally with 0.
        filho.closeWriteChannel();
        QVERIFY(filho.waitForFinished());
        QCOMPARE(filho.exitStatus(), QProcess::NormalExit);
        QCOMPARE(filho.exitCode(), 0);

        // A program started now gets the new library.
        QProcess novo;
        // A new process opens the name afresh and must see the second build: "pronto", then "2".
        novo.start(QStringLiteral(CARREGA_BIBLIOTECA), {destino});
        QVERIFY(novo.waitForStarted());
        novo.write("?\n");
        novo.closeWriteChannel();
        QVERIFY(novo.waitForFinished());
        QCOMPARE(novo.readAll(), QByteArray("pronto\n2\n"));
    }

    // A copy that stops midway (here: the file size limit, as a full disk) leaves the old
    // destination whole and no piece of the new one.
    void copiaInterrompidaMantemODestino()
    {
        QTemporaryDir pasta;
        const QString origem = pasta.filePath(QStringLiteral("nova.so"));
        const QString destino = pasta.filePath(QStringLiteral("antiga.so"));
        QVERIFY(grava(origem, QByteArray(1024 * 1024, 'n')));
        QVERIFY(grava(destino, QByteArray(100, 'a')));
        // The soft file-size limit is set to 64 KiB, below the 1 MiB source, so writing the new
        // file fails partway, as on a full disk.
        rlimit antes{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &antes), 0);
        rlimit limite = antes;
        limite.rlim_cur = 64 * 1024;
        // Going past RLIMIT_FSIZE raises SIGXFSZ, whose default action ends the process. Ignoring
        // it makes the write fail with an error instead.
        const auto sinalAntes = std::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limite), 0);
        // Either a false return or an Erro counts as a failed copy.
        bool copiou = true;
        try {
            copiou = CopiaArquivo(origem, destino);
        } catch (const Erro &) {
            copiou = false;
        }
        // The limit and the signal are restored before any check, because a failing QVERIFY
        // returns at once and would leave them in force for later tests.
        setrlimit(RLIMIT_FSIZE, &antes);
        std::signal(SIGXFSZ, sinalAntes);
        QVERIFY(!copiou);
        QCOMPARE(le(destino), QByteArray(100, 'a'));
        // Only the two original files remain, so no partial temporary file is left beside the
        // destination.
        QCOMPARE(QDir(pasta.path()).entryList(QDir::Files),
                 (QStringList{QStringLiteral("antiga.so"), QStringLiteral("nova.so")}));
    }

    // The version text the build writes into the program files.
    void versaoDoProgramaConstruido()
    {
        // Expects "version - dd/MM/yyyy", where the version equals VERSAO_PROJETO and the date is
        // valid and not later than today.
        const QString versao = VersaoArquivo(QStringLiteral(PROGRAMA_COM_VERSAO));
        const auto m = QRegularExpression(QStringLiteral("^(.*) - (\\d{2}/\\d{2}/\\d{4})$")).match(versao);
        QVERIFY2(m.hasMatch(), qPrintable(versao));
        QCOMPARE(m.captured(1), QStringLiteral(VERSAO_PROJETO));
        const QDate data = QDate::fromString(m.captured(2), QStringLiteral("dd/MM/yyyy"));
        QVERIFY(data.isValid());
        QVERIFY(data <= QDate::currentDate());
    }

    void versaoArquivo_data()
    {
        QTest::addColumn<QByteArray>("secao");  // "<none>": the program without the section
        QTest::addColumn<QString>("esperado");
        QTest::newRow("sem a secao") << QByteArray("<none>") << "";
        QTest::newRow("as duas")
            << ElfVersao::registro({Tabela{"040904E4", {{"FileVersion", "2.0.2.2005"}, {"Comments", "16/03/2014"}}}})
            << "2.0.2.2005 - 16/03/2014";
        QTest::newRow("so FileVersion") << ElfVersao::registro({Tabela{"040904E4", {{"FileVersion", "2.0.2.2005"}}}})
                                        << "2.0.2.2005";
        // With only Comments, the " - " separator stays in front of the date although the version
        // is empty. With only FileVersion, as in the row above, no separator is added.
        QTest::newRow("so Comments") << ElfVersao::registro({Tabela{"040904E4", {{"Comments", "16/03/2014"}}}})
                                     << " - 16/03/2014";
        // Leading and trailing blanks and control characters are trimmed from each value; the row
        // below shows that inner blanks stay.
        QTest::newRow("brancos e controles aparados")
            << ElfVersao::registro(
                   {Tabela{"040904E4", {{"FileVersion", " \t2.0.2.2005\r\n\x01"}, {"Comments", "\x1f 16/03/2014  "}}}})
            << "2.0.2.2005 - 16/03/2014";
        QTest::newRow("brancos internos ficam")
            << ElfVersao::registro({Tabela{"040904E4", {{"FileVersion", "2.0 beta"}}}}) << "2.0 beta";
        // A Comments value made only of blanks trims to empty, yet the separator is still added.
        QTest::newRow("Comments em branco")
            << ElfVersao::registro({Tabela{"040904E4", {{"FileVersion", "1.0"}, {"Comments", "   "}}}}) << "1.0 - ";
        // Only the table named 040904E4 is read, so the same values under another table name give
        // an empty result.
        QTest::newRow("sem a tabela 040904E4")
            << ElfVersao::registro({Tabela{"041604B0", {{"FileVersion", "2.0.2.2005"}, {"Comments", "16/03/2014"}}}})
            << "";
        QTest::newRow("registro sem tabelas") << ElfVersao::registro({}) << "";
    }
    void versaoArquivo()
    {
        QFETCH(QByteArray, secao);
        QFETCH(QString, esperado);
        QString arquivo = QStringLiteral(PROGRAMA_SEM_VERSAO);
        if (secao != "<none>") {
            arquivo = m_pasta.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_')));
            // Uses objcopy to write a copy of PROGRAMA_SEM_VERSAO that carries the section, at a
            // path named after the row. An empty return means success; otherwise the text is shown
            // as the failure.
            const QString erro = ElfVersao::criaComSecao(QStringLiteral(OBJCOPY), QStringLiteral(PROGRAMA_SEM_VERSAO),
                                                         secao, arquivo);
            QVERIFY2(erro.isEmpty(), qPrintable(erro));
        }
        QCOMPARE(VersaoArquivo(arquivo), esperado);
    }

    // A text file that contains the words, and a file that does not exist, both give an empty
    // string rather than an exception.
    void versaoDeArquivoQueNaoEPrograma()
    {
        const QString texto = m_pasta.filePath(QStringLiteral("leia-me.txt"));
        QVERIFY(grava(texto, "FileVersion 2.0.2.2005\n"));
        QCOMPARE(VersaoArquivo(texto), QString());
        QCOMPARE(VersaoArquivo(m_pasta.filePath(QStringLiteral("nao-existe.exe"))), QString());
    }
};

// Runs the tests without creating a GUI application object.
QTEST_GUILESS_MAIN(TesteUtilitarios)
#include "tst_Utilitarios.moc"
