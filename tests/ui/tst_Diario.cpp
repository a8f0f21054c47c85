// The workstation's log: the line's form, the messages shown to the clerk, the rotation at its
// bound, a place that cannot be written, and several programs appending at once.
#include "ui/CaixaMensagem.h"
#include "ui/Diario.h"
#include "ui/uDispMsg.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

// "dd/MM/yyyy hh:mm:ss | workstation | user | event"
const QRegularExpression FormaLinha(QStringLiteral("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d \\| ([^|]+) \\| ([^|]+) \\| (.*)$"));

QStringList Linhas(const QString &arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The event part of each line; a line out of form fails the test.
QStringList Eventos(const QString &arquivo)
{
    QStringList eventos;
    for (const QString &l : Linhas(arquivo)) {
        const auto m = FormaLinha.match(l);
        if (!m.hasMatch()) {
            qWarning("line out of form: %s", qPrintable(l));
            return {QStringLiteral("<linha fora da forma>")};
        }
        eventos << m.captured(3);
    }
    return eventos;
}

}  // namespace

class TesteDiario : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_arquivo;
    QString m_usuario;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_arquivo = m_dir.filePath(QStringLiteral("Tavolin.log"));
        Diario::DefineFonteUsuario([this] { return m_usuario; });
        DispMsgTeste::Ativa();
        CaixaMensagemTeste::Ativa();
    }

    void init()
    {
        const QDir pasta(m_dir.path());
        for (const QString &n : pasta.entryList(QDir::Files))
            QFile::remove(pasta.filePath(n));
        Diario::DefineArquivo(m_arquivo);
        Diario::DefineLimite(1024 * 1024, 5);
        m_usuario = QStringLiteral("Ana Souza");
        DispMsgTeste::LimpaPerguntas();
        CaixaMensagemTeste::Limpa();
    }

    void cleanupTestCase() { Diario::DefineArquivo(QString()); }

    // Time, workstation, user, event; every line break of the event flattened.
    void linha_data()
    {
        QTest::addColumn<QString>("usuario");
        QTest::addColumn<QString>("evento");
        QTest::addColumn<QString>("usuarioVisto");
        QTest::addColumn<QString>("eventoVisto");
        QTest::newRow("simples") << "Ana Souza" << "selo XBCD-12345 ABC tirado do estoque para livro"
                                 << "Ana Souza" << "selo XBCD-12345 ABC tirado do estoque para livro";
        QTest::newRow("ninguém logado") << "" << "programa iniciado" << "-" << "programa iniciado";
        QTest::newRow("quebras de linha") << "Ana" << "Erro na inclusão do ato\rsem conexão\r\nfim\nx"
                                          << "Ana" << "Erro na inclusão do ato / sem conexão / fim / x";
        QTest::newRow("tabulação e controle") << "Ana" << QStringLiteral("a\tb\x01" "c") << "Ana" << "a b c";
    }
    void linha()
    {
        QFETCH(QString, usuario);
        QFETCH(QString, evento);
        QFETCH(QString, usuarioVisto);
        QFETCH(QString, eventoVisto);
        m_usuario = usuario;
        Diario::Escreve(evento);
        const QStringList linhas = Linhas(m_arquivo);
        QCOMPARE(linhas.size(), 1);
        const auto m = FormaLinha.match(linhas[0]);
        QVERIFY2(m.hasMatch(), qPrintable(linhas[0]));
        QCOMPARE(m.captured(1), QSysInfo::machineHostName());
        QCOMPARE(m.captured(2), usuarioVisto);
        QCOMPARE(m.captured(3), eventoVisto);
    }

    // Every error or notice shown to the clerk is logged, through the program's dialog or a plain
    // box; a question is not.
    void mensagens_data()
    {
        QTest::addColumn<int>("via");  // 0 DisplayMsg, 1 plain box
        QTest::addColumn<int>("tipo");  // DisplayMsg's kind, or the box's icon
        QTest::addColumn<bool>("erro");
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<QString>("esperado");  // empty: nothing logged
        QTest::newRow("Aviso de erro") << 0 << 1 << true << "ATENÇÃO" << "erro [ATENÇÃO] Erro na inclusão do ato / texto";
        QTest::newRow("Aviso simples") << 0 << 1 << false << "ATENÇÃO" << "aviso [ATENÇÃO] Erro na inclusão do ato / texto";
        QTest::newRow("pergunta com ícone de erro") << 0 << 2 << true << "Conexão" << "erro [Conexão] Erro na inclusão do ato / texto";
        QTest::newRow("pergunta") << 0 << 2 << false << "Selo Eletrônico" << "";
        QTest::newRow("caixa crítica") << 1 << int(QMessageBox::Critical) << false << "Tavolin" << "erro [Tavolin] Erro na inclusão do ato / texto";
        QTest::newRow("caixa de aviso") << 1 << int(QMessageBox::Warning) << false << "Selo Eletrônico"
                                        << "aviso [Selo Eletrônico] Erro na inclusão do ato / texto";
        QTest::newRow("caixa sem ícone") << 1 << int(QMessageBox::NoIcon) << false << "Tavolin" << "aviso [Tavolin] Erro na inclusão do ato / texto";
        QTest::newRow("caixa de pergunta") << 1 << int(QMessageBox::Question) << false << "Versão atualizada" << "";
    }
    void mensagens()
    {
        QFETCH(int, via);
        QFETCH(int, tipo);
        QFETCH(bool, erro);
        QFETCH(QString, titulo);
        QFETCH(QString, esperado);
        const QString texto = QStringLiteral("Erro na inclusão do ato\rtexto");
        if (via == 0)
            DisplayMsg(texto, titulo, tipo, QString(), erro);
        else
            CaixaMensagem::Mostra(QMessageBox::Icon(tipo), titulo, texto);
        QCOMPARE(Eventos(m_arquivo), esperado.isEmpty() ? QStringList() : QStringList{esperado});
    }

    // A password hash that reaches a message (a database's error quoting a value) is blanked.
    void hashNaoEntra()
    {
        const QString hash = QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$c2FsdHNhbHQ$aGFzaGhhc2hoYXNo");
        Aviso(QStringLiteral("violação de chave: ") + hash + QStringLiteral(" já existe"), true);
        const QStringList eventos = Eventos(m_arquivo);
        QCOMPARE(eventos, QStringList{QStringLiteral("erro [ATENÇÃO] violação de chave: [removido] já existe")});
    }

    // At the bound the file becomes .1, .1 becomes .2 and so on; the oldest beyond the kept
    // copies goes. No line is split, and the kept lines run on without a gap.
    void rotacao()
    {
        const qint64 limite = 2000;
        const int copias = 3;
        Diario::DefineLimite(limite, copias);
        const int total = 200;
        for (int i = 0; i < total; ++i)
            Diario::Escreve(QStringLiteral("evento %1 ").arg(i, 4, 10, QLatin1Char('0')) + QString(60, QLatin1Char('x')));

        const QString ultimaCopia = m_arquivo + QLatin1Char('.') + QString::number(copias);
        QVERIFY(QFile::exists(ultimaCopia));
        QVERIFY(!QFile::exists(m_arquivo + QLatin1Char('.') + QString::number(copias + 1)));
        QStringList eventos;
        for (int n = copias; n >= 1; --n) {
            const QString copia = m_arquivo + QLatin1Char('.') + QString::number(n);
            // A rotated file holds the bound, give or take its last line.
            QVERIFY2(QFileInfo(copia).size() >= limite, qPrintable(copia));
            QVERIFY2(QFileInfo(copia).size() < limite + 200, qPrintable(copia));
            eventos << Eventos(copia);
        }
        QVERIFY(QFileInfo(m_arquivo).size() < limite);
        eventos << Eventos(m_arquivo);
        QVERIFY(eventos.size() < total);
        const int primeiro = total - int(eventos.size());
        for (int i = 0; i < eventos.size(); ++i)
            QVERIFY2(eventos[i].startsWith(QStringLiteral("evento %1 ").arg(primeiro + i, 4, 10, QLatin1Char('0'))),
                     qPrintable(eventos[i]));
    }

    // A log that cannot be written is skipped: the message still reaches the clerk.
    void semLocalGravavel()
    {
        Diario::DefineArquivo(m_dir.filePath(QStringLiteral("nao-existe/Tavolin.log")));
        DispMsgTeste::Enfileira(QChar('O'));
        QCOMPARE(DisplayMsg(QStringLiteral("Erro"), QStringLiteral("ATENÇÃO"), 1, QString(), true), QChar('O'));
        QCOMPARE(DispMsgTeste::Perguntas().size(), 1);
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("nao-existe/Tavolin.log"))));
    }

    // Three programs of one workstation appending at once: every line whole, none lost.
    void variosProgramas()
    {
        const int quantos = 400;
        QList<QProcess *> programas;
        for (const QString &tag : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}) {
            auto *p = new QProcess(this);
            p->start(QStringLiteral(ESCREVE_DIARIO), {m_arquivo, tag, QString::number(quantos)});
            programas << p;
        }
        for (QProcess *p : programas) {
            QVERIFY(p->waitForFinished(120000));
            QCOMPARE(p->exitCode(), 0);
            delete p;
        }
        const QStringList eventos = Eventos(m_arquivo);
        QCOMPARE(eventos.size(), 3 * quantos);
        const QRegularExpression inteira(QStringLiteral("^[ABC] \\d+ x{300}$"));
        QMap<QString, int> proximo;
        for (const QString &e : eventos) {
            QVERIFY2(inteira.match(e).hasMatch(), qPrintable(e));
            const QString tag = e.left(1);
            QCOMPARE(e.section(QLatin1Char(' '), 1, 1).toInt(), proximo[tag]++);
        }
    }
};

QTEST_MAIN(TesteDiario)
#include "tst_Diario.moc"
