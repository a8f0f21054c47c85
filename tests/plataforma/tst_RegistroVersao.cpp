// Reading the version record of a program file.
#include "apoio/ElfVersao.h"
#include "plataforma/Plataforma.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <functional>
#include <elf.h>

using ElfVersao::Tabela;

namespace {

// A 4 KB ELF file made by hand: the section headers at 64 (none, names, record), the name table
// at 512, the record at 1024. `estraga` changes the headers before they are written.
QByteArray elfFeito(const std::function<void(Elf64_Ehdr &, Elf64_Shdr *)> &estraga)
{
    // The buffer is zero-filled, so section header 0 (the null entry) and every gap between
    // headers, name table and record stay zero.
    QByteArray arquivo(4096, '\0');
    Elf64_Ehdr eh{};
    std::memcpy(eh.e_ident, ELFMAG, SELFMAG);
    eh.e_ident[EI_CLASS] = ELFCLASS64;
    eh.e_ident[EI_DATA] = ELFDATA2LSB;
    eh.e_ident[EI_VERSION] = EV_CURRENT;
    eh.e_type = ET_EXEC;
    eh.e_machine = EM_X86_64;
    eh.e_version = EV_CURRENT;
    eh.e_ehsize = sizeof(Elf64_Ehdr);
    // The section headers start right after the 64-byte Elf64 header. Three of 64 bytes each end
    // at 256, before the name table at 512.
    eh.e_shoff = 64;
    eh.e_shentsize = sizeof(Elf64_Shdr);
    eh.e_shnum = 3;
    // Section 1 is the name string table, so every sh_name below is an offset into the bytes
    // written at 512.
    eh.e_shstrndx = 1;
    // The length is given explicitly so the embedded NULs are kept: ".shstrtab" plus NUL is 10
    // bytes, ".versioninfo" plus NUL is 13, and the literal's own terminator makes 24.
    const QByteArray nomes(".shstrtab\0.versioninfo\0", 24);  // ".versioninfo" at 10
    // One table holding FileVersion 6.6, the value elfForjado expects when the headers are left
    // intact.
    const QByteArray registro = ElfVersao::registro({Tabela{"040904E4", {{"FileVersion", "6.6"}}}});
    Elf64_Shdr sh[3]{};
    sh[1].sh_name = 0;
    sh[1].sh_type = SHT_STRTAB;
    sh[1].sh_offset = 512;
    sh[1].sh_size = quint64(nomes.size());
    sh[2].sh_name = 10;
    sh[2].sh_type = SHT_PROGBITS;
    sh[2].sh_offset = 1024;
    sh[2].sh_size = quint64(registro.size());
    // estraga runs after every field is set and before anything is copied, so any value a row
    // forges is the one written to the file.
    estraga(eh, sh);
    std::memcpy(arquivo.data(), &eh, sizeof eh);
    // sizeof sh is the whole array, 3 × 64 = 192 bytes.
    std::memcpy(arquivo.data() + 64, sh, sizeof sh);
    std::memcpy(arquivo.data() + 512, nomes.constData(), size_t(nomes.size()));
    std::memcpy(arquivo.data() + 1024, registro.constData(), size_t(registro.size()));
    return arquivo;
}

}  // namespace

using Estrago = std::function<void(Elf64_Ehdr &, Elf64_Shdr *)>;
// Registers the std::function alias with Qt's metatype system, so a QTest data column can carry a
// lambda per row.
Q_DECLARE_METATYPE(Estrago)

class TesteRegistroVersao : public QObject {
    Q_OBJECT

private:
    // One temporary folder for the whole test case. Every file the rows write lives in it and is
    // removed when the object is destroyed.
    QTemporaryDir m_pasta;

    QString comSecao(const QString &nome, const QByteArray &conteudo)
    {
        const QString destino = m_pasta.filePath(nome);
        // Builds a copy of the version-less program with conteudo as its section, using the
        // objcopy path and program path fixed at build time.
        const QString erro = ElfVersao::criaComSecao(QStringLiteral(OBJCOPY), QStringLiteral(PROGRAMA_SEM_VERSAO),
                                                     conteudo, destino);
        // qFatal stops the whole run, not only the row, when the copy cannot be made.
        if (!erro.isEmpty())
            qFatal("%s", qPrintable(erro));
        return destino;
    }

private slots:
    // Every later file path is taken from m_pasta, so an invalid folder must stop the case here.
    void initTestCase() { QVERIFY(m_pasta.isValid()); }

    // The record the build writes into a program: the project's version and the build date.
    void registroDaConstrucao()
    {
        // PROGRAMA_COM_VERSAO and VERSAO_PROJETO come from the build, so the record is compared
        // with the version the build wrote.
        const auto r = plataforma::LeRegistroVersao(QStringLiteral(PROGRAMA_COM_VERSAO));
        QVERIFY(r.existe);
        QVERIFY(r.temTabela);
        QVERIFY(r.fileVersion.has_value());
        QCOMPARE(*r.fileVersion, QStringLiteral(VERSAO_PROJETO));
        QVERIFY(r.comments.has_value());
        // Only the dd/mm/yyyy shape of Comments is checked, since the date is whenever the build
        // ran.
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d{2}/\\d{2}/\\d{4}$")).match(*r.comments).hasMatch(),
                 qPrintable(*r.comments));
    }

    void semRegistro_data()
    {
        QTest::addColumn<QString>("caminho");
        // A plain file holding the first 34 bytes of marker, table name and key text, so a record
        // cannot be found merely by scanning for those bytes.
        const QString texto = m_pasta.filePath(QStringLiteral("texto.txt"));
        QFile f(texto);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("VERSIONINFO\0" "040904E4\0FileVersion\0" "1.0\0\0\0", 34);
        f.close();
        QTest::newRow("programa sem a secao") << QStringLiteral(PROGRAMA_SEM_VERSAO);
        QTest::newRow("arquivo de texto com o conteudo") << texto;
        QTest::newRow("arquivo inexistente") << m_pasta.filePath(QStringLiteral("nao-existe"));
        // A folder and /dev/zero, which never reaches an end, must both come back with no record;
        // the latter only returns if the reader does not read until end of file.
        QTest::newRow("pasta") << m_pasta.path();
        QTest::newRow("dispositivo sem fim") << QStringLiteral("/dev/zero");
    }
    void semRegistro()
    {
        QFETCH(QString, caminho);
        const auto r = plataforma::LeRegistroVersao(caminho);
        // With no record, all four results are empty: no flags and no values.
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
        // -2 and -1 are markers that programaTruncado turns into half the file's size and the size
        // minus one.
        QTest::newRow("metade") << -2;
        QTest::newRow("sem o ultimo byte") << -1;
    }
    void programaTruncado()
    {
        QFETCH(int, bytes);
        QFile origem(QStringLiteral(PROGRAMA_COM_VERSAO));
        QVERIFY(origem.open(QIODevice::ReadOnly));
        const QByteArray tudo = origem.readAll();
        // A 20000-byte program gives 10000 bytes for -2, 19999 for -1, and 64 for the header-only
        // row.
        const qsizetype n = bytes == -2 ? tudo.size() / 2 : bytes == -1 ? tudo.size() - 1 : bytes;
        // The marker goes into the file name, so rows write distinct files: truncado64,
        // truncado-2, truncado-1.
        const QString destino = m_pasta.filePath(QStringLiteral("truncado%1").arg(bytes));
        QFile f(destino);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(tudo.left(n));
        f.close();
        const auto r = plataforma::LeRegistroVersao(destino);
        // The section headers sit at the end of the file: without them there is no record.
        QVERIFY(!r.existe);
    }

    // Offsets and sizes that point outside the file, some of them wrapping around 2^64 back into
    // it, give no record and read nothing outside the file.
    void elfForjado_data()
    {
        QTest::addColumn<Estrago>("estraga");
        QTest::addColumn<bool>("existe");
        const quint64 menos4k = ~quint64(0) - 4095;  // 2^64 - 4096
        QTest::newRow("intacto") << Estrago([](Elf64_Ehdr &, Elf64_Shdr *) {}) << true;
        // The name table "starts" 4 KB before the file and runs into it: offset + size wraps.
        QTest::newRow("tabela de nomes dando a volta") << Estrago([menos4k](Elf64_Ehdr &, Elf64_Shdr *sh) {
            // An offset of 2^64 − 4096 with size 5120 wraps around to end at 1024, which looks in
            // range to an unchecked sum.
            sh[1].sh_offset = menos4k;
            sh[1].sh_size = 4096 + 1024;
            // Measured from the wrapped start, 4096 + 512 + 10 lands on byte 522, the real
            // ".versioninfo" name. Only a reader that adds without checking for wrap would find
            // the record.
            sh[2].sh_name = 4096 + 512 + 10;
        }) << false;
        QTest::newRow("registro dando a volta") << Estrago([](Elf64_Ehdr &, Elf64_Shdr *sh) {
            // Offset 2^64 − 16 with size 64 wraps around to end at 48.
            sh[2].sh_offset = ~quint64(0) - 15;
            sh[2].sh_size = 64;
        }) << false;
        QTest::newRow("cabecalhos de secao dando a volta") << Estrago([](Elf64_Ehdr &eh, Elf64_Shdr *) {
            // Three 64-byte headers from 2^64 − 64 would wrap around to end at 128.
            eh.e_shoff = ~quint64(0) - 63;
        }) << false;
        QTest::newRow("cabecalhos alem do fim") << Estrago([](Elf64_Ehdr &eh, Elf64_Shdr *) {
            // Headers at 4032 need 192 bytes, but only 64 are left before the file's end.
            eh.e_shoff = 4096 - 64;
        }) << false;
        QTest::newRow("muitas secoes") << Estrago([](Elf64_Ehdr &eh, Elf64_Shdr *) {
            // 65535 headers of 64 bytes need about 4 MB, far past the 4096-byte file.
            eh.e_shnum = 0xFFFF;
            eh.e_shstrndx = 1;
        }) << false;
        QTest::newRow("registro alem do fim") << Estrago([](Elf64_Ehdr &, Elf64_Shdr *sh) {
            // A 4096-byte record starting at 1024 would end at 5120.
            sh[2].sh_size = 4096;
        }) << false;
        QTest::newRow("nome alem da tabela") << Estrago([](Elf64_Ehdr &, Elf64_Shdr *sh) {
            sh[2].sh_name = 20;  // ".versioninfo" would run past the table's 24 bytes
        }) << false;
        QTest::newRow("indice da tabela de nomes fora") << Estrago([](Elf64_Ehdr &eh, Elf64_Shdr *) {
            // Index 3 equals e_shnum, one past the last header.
            eh.e_shstrndx = 3;
        }) << false;
    }
    void elfForjado()
    {
        QFETCH(Estrago, estraga);
        QFETCH(bool, existe);
        const QString destino = m_pasta.filePath(QStringLiteral("forjado"));
        QFile f(destino);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The file is always exactly 4096 bytes, the size every forged offset above is measured
        // against.
        QCOMPARE(f.write(elfFeito(estraga)), qint64(4096));
        f.close();
        const auto r = plataforma::LeRegistroVersao(destino);
        QCOMPARE(r.existe, existe);
        // An absent FileVersion compares as an empty string, so intact rows must yield exactly
        // "6.6" and all others nothing.
        QCOMPARE(r.fileVersion.value_or(QString()), existe ? QStringLiteral("6.6") : QString());
    }

    void tabelas_data()
    {
        QTest::addColumn<QByteArray>("conteudo");
        QTest::addColumn<bool>("existe");
        QTest::addColumn<bool>("temTabela");
        QTest::addColumn<QString>("fileVersion");  // "<none>" when absent
        QTest::addColumn<QString>("comments");

        const QString nada = QStringLiteral("<none>");
        // Values come back raw: the leading space and trailing tab of FileVersion are not trimmed.
        QTest::newRow("as duas, valores crus")
            << ElfVersao::registro({Tabela{"040904E4", {{"FileVersion", " 2.0.2.2005\t"}, {"Comments", "16/03/2014"}}}})
            << true << true << QStringLiteral(" 2.0.2.2005\t") << QStringLiteral("16/03/2014");
        QTest::newRow("so Comments")
            << ElfVersao::registro({Tabela{"040904E4", {{"Comments", "16/03/2014"}}}}) << true << true << nada
            << QStringLiteral("16/03/2014");
        QTest::newRow("so FileVersion")
            << ElfVersao::registro({Tabela{"040904E4", {{"FileVersion", "1.2.3.4"}}}}) << true << true
            << QStringLiteral("1.2.3.4") << nada;
        // Only the 040904E4 table is read. A record holding only another table exists but has no
        // table, and neither value.
        QTest::newRow("outra tabela")
            << ElfVersao::registro({Tabela{"041604B0", {{"FileVersion", "1.2.3.4"}, {"Comments", "x"}}}}) << true
            << false << nada << nada;
        // Table order does not matter: the values come from 040904E4 even when another table comes
        // first with its own values.
        QTest::newRow("outra tabela antes da certa")
            << ElfVersao::registro({Tabela{"041604B0", {{"FileVersion", "9.9"}, {"Comments", "errado"}}},
                                    Tabela{"040904E4", {{"FileVersion", "1.0"}, {"Comments", "certo"}}}})
            << true << true << QStringLiteral("1.0") << QStringLiteral("certo");
        // An empty 040904E4 table still sets temTabela, while a record with no tables does not.
        QTest::newRow("tabela vazia") << ElfVersao::registro({Tabela{"040904E4", {}}}) << true << true << nada << nada;
        QTest::newRow("sem tabelas") << ElfVersao::registro({}) << true << false << nada << nada;
        QTest::newRow("outras chaves ignoradas")
            << ElfVersao::registro({Tabela{"040904E4", {{"ProductName", "Tavolin"}, {"FileVersion", "3.1"}}}}) << true
            << true << QStringLiteral("3.1") << nada;
        QTest::newRow("acentos em UTF-8")
            << ElfVersao::registro({Tabela{"040904E4", {{"Comments", "versão"}}}}) << true << true << nada
            << QStringLiteral("versão");
        // Without the VERSIONINFO marker, or with an empty section, even existe is false.
        QTest::newRow("sem a marca VERSIONINFO") << QByteArray("OUTRA\0\0", 7) << false << false << nada << nada;
        QTest::newRow("secao vazia") << QByteArray() << false << false << nada << nada;
        // Cut inside the key: the table's name is there, its values are not.
        QTest::newRow("registro cortado no meio")
            << ElfVersao::registro({Tabela{"040904E4", {{"FileVersion", "1.0"}}}}).left(26) << true << true << nada
            << nada;
        // A value cut short is reported as absent, not as a shortened string.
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
        // Each row writes its own program, named after its data tag with spaces turned into
        // underscores.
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
