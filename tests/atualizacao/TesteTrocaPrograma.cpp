// The program's swap for real: copies of a built program in a temporary folder, the new one with
// a newer version record written into its ".versioninfo" section; the old program starts the
// copier, the copier puts itself over the old file and restarts it with "@ASF", and the restarted
// program reports its version and removes the copier. A copy that cannot be written leaves the
// old program byte for byte.
#include "atualizacao/TrocaPrograma.h"
#include "ui/CaixaMensagem.h"
#include "ui/Utilitarios.h"
#include "ui/uDispMsg.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <unistd.h>

namespace {

const QString Programa = QStringLiteral(PROGRAMA_TROCA);

QByteArray Le(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool Grava(const QString &caminho, const QByteArray &conteudo)
{
    QFile f(caminho);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(conteudo) == conteudo.size();
}

// The processes running one of the program files (the detached launches of the swap).
QList<qint64> Processos(const QStringList &programas)
{
    QList<qint64> pids;
    const QDir proc(QStringLiteral("/proc"));
    for (const QString &n : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const qint64 pid = n.toLongLong(&ok);
        if (!ok)
            continue;
        QString exe = QFile::symLinkTarget(proc.filePath(n + QStringLiteral("/exe")));
        exe.remove(QStringLiteral(" (deleted)"));
        if (programas.contains(exe))
            pids << pid;
    }
    return pids;
}

// The version record of `base` with its first version number raised by one, same length.
QString CriaVersaoNova(const QString &base, const QString &destino, QString *versaoNova)
{
    const QString secao = destino + QStringLiteral(".secao");
    QProcess p;
    p.start(QStringLiteral("objcopy"), {QStringLiteral("-O"), QStringLiteral("binary"),
                                         QStringLiteral("--only-section=.versioninfo"), base, secao});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringLiteral("objcopy dump: ") + QString::fromLocal8Bit(p.readAllStandardError());
    QByteArray registro = Le(secao);
    const QByteArray chave("FileVersion");
    const qsizetype i = registro.indexOf(chave + '\0');
    if (i < 0)
        return QStringLiteral("no FileVersion in the record");
    const qsizetype inicio = i + chave.size() + 1;
    const qsizetype ponto = registro.indexOf('.', inicio);
    const QByteArray primeiro = registro.mid(inicio, ponto - inicio);
    const QByteArray novo = QByteArray::number(primeiro.toInt() + 1);
    if (novo.size() != primeiro.size())
        return QStringLiteral("the first version number would change length");
    registro.replace(inicio, primeiro.size(), novo);
    if (!Grava(secao, registro))
        return QStringLiteral("cannot write the section file");
    p.start(QStringLiteral("objcopy"), {QStringLiteral("--update-section"), QStringLiteral(".versioninfo=") + secao, base, destino});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringLiteral("objcopy update: ") + QString::fromLocal8Bit(p.readAllStandardError());
    QFile::remove(secao);
    *versaoNova = VersaoArquivo(destino);
    return {};
}

}  // namespace

class TesteTrocaPrograma : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void tipoDaExecucao_data();
    void tipoDaExecucao();
    void trocaCompleta();
    void copiaQueFalhaDeixaOAntigo();
    void semVersaoNovaNadaTroca();

private:
    // A program folder: the old program, "Update" with the new one, and the settings that make
    // the restarted program end by itself (no database: "no" to the connection question).
    void preparaPasta(const QString &pasta);
    QString m_versaoNova;
    QByteArray m_novo;
    QTemporaryDir m_modelo;
};

void TesteTrocaPrograma::initTestCase()
{
    QVERIFY(m_modelo.isValid());
    const QString erro = CriaVersaoNova(Programa, m_modelo.filePath(QStringLiteral("novo")), &m_versaoNova);
    QVERIFY2(erro.isEmpty(), qPrintable(erro));
    QVERIFY(!m_versaoNova.isEmpty());
    QVERIFY(m_versaoNova != VersaoArquivo(Programa));
    m_novo = Le(m_modelo.filePath(QStringLiteral("novo")));
    QVERIFY(m_novo.size() > 0 && m_novo != Le(Programa));
}

void TesteTrocaPrograma::tipoDaExecucao_data()
{
    QTest::addColumn<QString>("proprio");  // relative to the folder made by the test
    QTest::addColumn<QString>("argumento");
    QTest::addColumn<int>("tipo");
    QTest::addColumn<bool>("comAlvo");
    const QString copiador = QStringLiteral("Update/@tavolin");
    QTest::newRow("none") << "tavolin" << QString() << int(TipoExecucao::Normal) << false;
    QTest::newRow("@ASF") << "tavolin" << "@ASF" << int(TipoExecucao::Atualizado) << false;
    QTest::newRow("@asf in lower case") << "tavolin" << "@asf" << int(TipoExecucao::Atualizado) << false;
    QTest::newRow("the copier with the old program's path") << copiador << "<pasta>/tavolin" << int(TipoExecucao::Copiador) << true;
    QTest::newRow("relative path") << copiador << "tavolin" << int(TipoExecucao::Normal) << false;
    QTest::newRow("absolute path, no file") << copiador << "<pasta>/outro" << int(TipoExecucao::Normal) << false;
    QTest::newRow("absolute path to a folder") << copiador << "<pasta>/Update" << int(TipoExecucao::Normal) << false;
    QTest::newRow("Windows form") << copiador << "C:\\TAVOLIN\\TAVOLIN.EXE" << int(TipoExecucao::Normal) << false;
    // Any other program started with a path must not overwrite it.
    QTest::newRow("not the copier of that file") << "tavolin" << "<pasta>/Update/@tavolin" << int(TipoExecucao::Normal) << false;
    QTest::newRow("a program file elsewhere") << copiador << "<pasta>/Update/tavolin" << int(TipoExecucao::Normal) << false;
}

void TesteTrocaPrograma::tipoDaExecucao()
{
    QFETCH(QString, proprio);
    QFETCH(QString, argumento);
    QFETCH(int, tipo);
    QFETCH(bool, comAlvo);
    QTemporaryDir pasta;
    QVERIFY(pasta.isValid());
    QVERIFY(QDir().mkpath(pasta.filePath(QStringLiteral("Update"))));
    for (const char *n : {"tavolin", "Update/@tavolin", "Update/tavolin"}) {
        QVERIFY(Grava(pasta.filePath(QLatin1String(n)), "programa"));
        QVERIFY(QFile::setPermissions(pasta.filePath(QLatin1String(n)), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    argumento.replace(QStringLiteral("<pasta>"), pasta.path());
    QStringList argumentos{pasta.filePath(proprio)};
    if (!argumento.isNull())
        argumentos << argumento;
    QString obtido;
    QCOMPARE(int(TipoDaExecucao(argumentos, pasta.filePath(proprio), &obtido)), tipo);
    QCOMPARE(obtido, comAlvo ? argumento : QString());
}

void TesteTrocaPrograma::preparaPasta(const QString &pasta)
{
    QVERIFY(QDir().mkpath(pasta + QStringLiteral("/Update")));
    QVERIFY(QFile::copy(Programa, pasta + QStringLiteral("/tavolin")));
    QVERIFY(QFile::setPermissions(pasta + QStringLiteral("/tavolin"),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                      | QFile::ExeGroup | QFile::ExeOther));
    QVERIFY(QFile::copy(m_modelo.filePath(QStringLiteral("novo")), pasta + QStringLiteral("/Update/tavolin")));
    QVERIFY(Grava(pasta + QStringLiteral("/Tavolin.ini"),
                  QStringLiteral("[GERAL]\r\nCaminhoServer=%1/\r\nDB=%1/nao-existe/Tavolin.fdb\r\n"
                                 "[ATUALIZACAO]\r\nServidor1=127.0.0.1\r\nPorta1=1\r\nServidor2=127.0.0.1\r\nPorta2=1\r\n")
                      .arg(pasta).toUtf8()));
}

void TesteTrocaPrograma::trocaCompleta()
{
    QTemporaryDir pasta;
    QVERIFY(pasta.isValid());
    const QString dir = pasta.path();
    preparaPasta(dir);
    const QString antigo = dir + QStringLiteral("/tavolin");
    const QString copiador = dir + QStringLiteral("/Update/@tavolin");
    const QString registro = dir + QStringLiteral("/registro.txt");
    const QFile::Permissions permissoes = QFile::permissions(antigo);
    qputenv("TAVOLIN_TROCA_REGISTRO", QFile::encodeName(registro));
    const QString anterior = QDir::currentPath();
    QDir::setCurrent(dir);

    // The old program: the new file becomes the copier and is launched with the old path.
    QVERIFY(TemAtualizacaoBaixada(antigo));
    QVERIFY(AplicaAtualizacao(antigo));
    QDir::setCurrent(anterior);
    QVERIFY(!QFile::exists(dir + QStringLiteral("/Update/tavolin")));

    // The copier waits 2000 ms, copies, restarts the old path with "@ASF"; that run reports the
    // new version, removes the copier and ends at the connection question.
    const QString mensagem = QStringLiteral("[box] Sistema atualizado para a versão\r") + m_versaoNova + QLatin1Char('\n');
    QTRY_VERIFY_WITH_TIMEOUT(QString::fromUtf8(Le(registro)).contains(mensagem), 90000);
    QTRY_VERIFY_WITH_TIMEOUT(Processos({antigo, copiador}).isEmpty(), 60000);
    const QString texto = QString::fromUtf8(Le(registro));
    QVERIFY2(texto.contains(QStringLiteral("[run] ") + antigo + QLatin1Char('\n')), qPrintable(texto));
    QVERIFY2(texto.contains(QStringLiteral("[run] @ASF\n")), qPrintable(texto));
    // The one box of the three runs is the new version's message.
    QCOMPARE(texto.count(QStringLiteral("[box] ")), 1);
    QCOMPARE(Le(antigo), m_novo);
    QCOMPARE(QFile::permissions(antigo), permissoes);
    QCOMPARE(VersaoArquivo(antigo), m_versaoNova);
    QVERIFY(!QFile::exists(copiador));
    QVERIFY(!QFile::exists(dir + QStringLiteral("/.tavolin.novo")));
}

void TesteTrocaPrograma::copiaQueFalhaDeixaOAntigo()
{
    QTemporaryDir pasta, saida;
    QVERIFY(pasta.isValid() && saida.isValid());
    const QString dir = pasta.path();
    preparaPasta(dir);
    const QString antigo = dir + QStringLiteral("/tavolin");
    const QString copiador = dir + QStringLiteral("/Update/@tavolin");
    QVERIFY(QFile::rename(dir + QStringLiteral("/Update/tavolin"), copiador));
    const QByteArray original = Le(antigo);
    const QString registro = saida.filePath(QStringLiteral("registro.txt"));

    // The program folder cannot be written: as root (where permissions do not stop writes) the
    // copier runs as nobody; otherwise the folder is made read-only.
    const auto leitura = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    for (const QString &d : {dir, dir + QStringLiteral("/Update")})
        QVERIFY(QFile::setPermissions(d, leitura));
    QVERIFY(QFile::setPermissions(saida.path(), leitura | QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther));
    QVERIFY(QFile::setPermissions(copiador, leitura));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TAVOLIN_TROCA_REGISTRO"), registro);
    env.insert(QStringLiteral("HOME"), saida.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), saida.path());
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(dir);
    if (::geteuid() == 0)
        p.start(QStringLiteral("setpriv"), {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                             QStringLiteral("--clear-groups"), copiador, antigo});
    else
        p.start(copiador, {antigo});
    QVERIFY(p.waitForFinished(120000));
    const QString texto = QString::fromUtf8(Le(registro));
    QFile::setPermissions(dir, leitura | QFile::WriteOwner);
    QFile::setPermissions(dir + QStringLiteral("/Update"), leitura | QFile::WriteOwner);
    QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, p.readAllStandardError().constData());

    QCOMPARE(Le(antigo), original);
    QVERIFY(QFileInfo(antigo).isExecutable());
    QVERIFY(!QFile::exists(dir + QStringLiteral("/.tavolin.novo")));
    // The copier told why and did not restart the old program.
    QVERIFY2(texto.contains(QStringLiteral("[run] ") + antigo), qPrintable(texto));
    QVERIFY2(texto.contains(QStringLiteral("[box] ")), qPrintable(texto));
    QVERIFY2(!texto.contains(QStringLiteral("@ASF")), qPrintable(texto));
    QVERIFY(Processos({antigo}).isEmpty());
}

void TesteTrocaPrograma::semVersaoNovaNadaTroca()
{
    QTemporaryDir pasta;
    QVERIFY(pasta.isValid());
    const QString dir = pasta.path();
    preparaPasta(dir);
    const QString antigo = dir + QStringLiteral("/tavolin");
    // The same version in "Update": a forced update is downloaded but never installed.
    QVERIFY(QFile::remove(dir + QStringLiteral("/Update/tavolin")));
    QVERIFY(QFile::copy(Programa, dir + QStringLiteral("/Update/tavolin")));
    const QString anterior = QDir::currentPath();
    QDir::setCurrent(dir);
    const bool aplicou = AplicaAtualizacao(antigo);
    // A program without a version record cannot be compared: the clerk is told.
    DispMsgTeste::Ativa();
    QVERIFY(!TemAtualizacaoBaixada(dir + QStringLiteral("/Tavolin.ini")));
    const auto perguntas = DispMsgTeste::Perguntas();
    DispMsgTeste::Desativa();
    QDir::setCurrent(anterior);
    QVERIFY(!aplicou);
    QVERIFY(QFile::exists(dir + QStringLiteral("/Update/tavolin")));
    QVERIFY(!QFile::exists(dir + QStringLiteral("/Update/@tavolin")));
    QCOMPARE(Le(antigo), Le(Programa));
    QCOMPARE(perguntas.size(), 1);
    QCOMPARE(perguntas.at(0).texto, QStringLiteral("Erro na verificação da atualização do sistema."));
    QCOMPARE(perguntas.at(0).titulo, QStringLiteral("ATENÇÃO"));
}

QTEST_MAIN(TesteTrocaPrograma)
#include "TesteTrocaPrograma.moc"
