// The seal library bridge (nerix-ponte) against the real stand-in, spoken to frame by frame: its
// greeting, the calls, two bridges drawing from one stock at once, and the protocol errors (a frame
// cut short, a frame larger than any request, an unknown call, wrong arguments).
//
// The same test runs the Windows builds under Wine: NERIX_PONTE_PREFIXO names the command that
// runs them ("wine"), NERIX_PONTE_PROGRAMA, NERIX_PONTE_BIBLIOTECA and NERIX_PONTE_FERRAMENTA the
// bridge, the library and the stock tool to use instead of this build's.
#include "PonteProtocolo.h"

#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

namespace np = nerix::ponte;

namespace {

QString doAmbiente(const char *nome, const char *padrao)
{
    const QString v = qEnvironmentVariable(nome);
    return v.isEmpty() ? QString::fromUtf8(padrao) : v;
}

QStringList prefixo() { return qEnvironmentVariable("NERIX_PONTE_PREFIXO").split(QLatin1Char(' '), Qt::SkipEmptyParts); }

// A path as the programs under test take it: under Wine, the same file through drive Z:.
QString nativo(const QString &caminho)
{
    if (prefixo().isEmpty())
        return caminho;
    return QStringLiteral("Z:") + QString(caminho).replace(QLatin1Char('/'), QLatin1Char('\\'));
}

// Starts a program of the build under test.
void inicia(QProcess &p, const QString &programa, const QStringList &argumentos)
{
    QStringList comando = prefixo();
    comando << programa << argumentos;
    p.start(comando.takeFirst(), comando);
}

std::string s(const QByteArray &b) { return std::string(b.constData(), std::size_t(b.size())); }
QByteArray b(const std::string &t) { return QByteArray(t.data(), qsizetype(t.size())); }

// One bridge, spoken to frame by frame.
class Ponte {
public:
    explicit Ponte(const QString &biblioteca)
    {
        m_p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        inicia(m_p, doAmbiente("NERIX_PONTE_PROGRAMA", NERIX_PONTE), {nativo(biblioteca)});
    }
    ~Ponte()
    {
        m_p.closeWriteChannel();
        if (!m_p.waitForFinished(20000))
            m_p.kill();
        m_p.waitForFinished();
    }

    void Envia(const QByteArray &bytes) { m_p.write(bytes); m_p.waitForBytesWritten(20000); }
    void Pede(const np::Escritor &e) { Envia(b(np::Quadro(e.conteudo))); }

    // The next frame's content; empty when none came whole.
    QByteArray Quadro()
    {
        if (!le(4))
            return {};
        const QByteArray c = m_p.read(4);
        const quint32 n = np::LeU32(reinterpret_cast<const unsigned char *>(c.constData()));
        if (n == 0 || n > np::kMaiorQuadro || !le(n))
            return {};
        return m_p.read(n);
    }

    // Waits for the end; the exit code, -1 when it did not end normally.
    int Fim()
    {
        m_p.closeWriteChannel();
        if (!m_p.waitForFinished(30000))
            return -2;
        return m_p.exitStatus() == QProcess::NormalExit ? m_p.exitCode() : -1;
    }
    int FimSemFechar()
    {
        if (!m_p.waitForFinished(30000))
            return -2;
        return m_p.exitStatus() == QProcess::NormalExit ? m_p.exitCode() : -1;
    }
    QByteArray Resto() { return m_p.readAll(); }

    // A draw's request, sent without waiting for the answer.
    void PedeSelo()
    {
        np::Escritor e;
        e.Byte(np::kGerarSelo);
        e.Int32(8);
        e.Texto("ESCREVENTE");
        e.Int32(0);
        e.Texto("TAVOLIN");
        Pede(e);
    }
    // The seal of a draw's answer; "?" when the answer is not one.
    QString Selo()
    {
        const std::string r = s(Quadro());
        np::Leitor l(r);
        if (l.Byte() != np::kOk)
            return QStringLiteral("?");
        const std::string selo = l.Texto();
        return l.Fim() ? QString::fromLatin1(selo.c_str()) : QStringLiteral("?");
    }
    // An int32 answer; -99 when the answer is not one.
    qint32 Inteiro()
    {
        const std::string r = s(Quadro());
        np::Leitor l(r);
        if (l.Byte() != np::kOk)
            return -99;
        const qint32 v = l.Int32();
        return l.Fim() ? v : -99;
    }

private:
    bool le(qint64 n)
    {
        while (m_p.bytesAvailable() < n)
            if (!m_p.waitForReadyRead(30000))
                return m_p.bytesAvailable() >= n;
        return true;
    }
    QProcess m_p;
};

}  // namespace

class tst_PonteSelos : public QObject {
    Q_OBJECT

private:
    QTemporaryDir *m_dir = nullptr;
    QString m_biblioteca;
    QString m_ini;

    int ferramenta(const QStringList &args, QString *saida = nullptr)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        inicia(p, doAmbiente("NERIX_PONTE_FERRAMENTA", NERIX_FERRAMENTA), QStringList{QStringLiteral("--ini"), nativo(m_ini)} + args);
        if (!p.waitForFinished(120000))
            return -2;
        if (saida)
            *saida = QString::fromUtf8(p.readAllStandardOutput());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    // The stand-in in a DLLs folder of its own with a stock of the given range.
    void preparaEstoque(const QString &faixa)
    {
        const QString origem = doAmbiente("NERIX_PONTE_BIBLIOTECA", NERIX_BIBLIOTECA);
        const QString pasta = m_dir->path() + QStringLiteral("/DLLs");
        QVERIFY(QDir().mkpath(pasta));
        m_biblioteca = pasta + QLatin1Char('/') + QFileInfo(origem).fileName();
        QVERIFY(QFile::copy(origem, m_biblioteca));
        m_ini = pasta + QStringLiteral("/NerixGeral.ini");
        QCOMPARE(ferramenta({QStringLiteral("carrega"), faixa}), 0);
    }

    // The greeting of a bridge whose library loaded.
    static void saudado(Ponte &p)
    {
        const std::string c = s(p.Quadro());
        QVERIFY(c.size() > np::kSaudacao.size() + 2);
        QCOMPARE(c.substr(0, np::kSaudacao.size()), np::kSaudacao);
        QCOMPARE(int(quint8(c[np::kSaudacao.size()])), int(np::kOk));
    }

private slots:
    void init()
    {
        m_dir = new QTemporaryDir;
        QVERIFY(m_dir->isValid());
    }
    void cleanup()
    {
        delete m_dir;
        m_dir = nullptr;
    }

    // The greeting names every entry point the library has; the six calls work; the bridge ends
    // with code 0 when its input closes.
    void chamadas()
    {
        preparaEstoque(QStringLiteral("XBCD00001-XBCD00003"));
        Ponte p(m_biblioteca);
        const std::string c = s(p.Quadro());
        np::Leitor l(c);
        for (std::size_t i = 0; i < np::kSaudacao.size(); ++i)
            QCOMPARE(char(l.Byte()), np::kSaudacao[i]);
        QCOMPARE(int(l.Byte()), int(np::kOk));
        QCOMPARE(int(l.Byte()), 0x3F);  // all six
        QCOMPARE(l.Texto(), std::string());
        QVERIFY(l.Fim());

        p.PedeSelo();
        const QString selo = p.Selo();
        QCOMPARE(selo.size(), 13);
        QCOMPARE(selo.left(10), QStringLiteral("XBCD00001 "));

        auto confirma = [&](const QString &codigo) {
            np::Escritor e;
            e.Byte(np::kConfirmarSelo);
            e.Texto(selo.left(9).toStdString());
            e.Texto(codigo.toStdString());
            e.Int32(8);
            e.Texto("ESCREVENTE");
            e.Int64(0x100000001LL);  // both halves of the 64-bit record number travel
            for (const char *t : {"12", "034V", "5", "", "E"})
                e.Texto(t);
            e.Int32(0);
            e.Int32(0);
            e.Texto("CC");
            p.Pede(e);
            return p.Inteiro();
        };
        QCOMPARE(confirma(QStringLiteral("ZZZ")), 0);
        QCOMPARE(confirma(selo.mid(10, 3)), 1);

        auto devolve = [&](const QString &numero) {
            np::Escritor e;
            e.Byte(np::kCancelarSelo);
            e.Texto(numero.toStdString());
            e.Int32(0);
            e.Int32(0);
            e.Texto("ESCREVENTE");
            p.Pede(e);
            return p.Inteiro();
        };
        QCOMPARE(devolve(selo.left(9)), 0);  // used: not handed back
        p.PedeSelo();
        const QString segundo = p.Selo();
        QCOMPARE(segundo.left(9), QStringLiteral("XBCD00002"));
        QCOMPARE(devolve(segundo.left(9)), 1);

        for (np::Chamada lote : {np::kReservaDescriminada, np::kCancelarLoteSelo}) {
            np::Escritor e;
            e.Byte(lote);
            p.Pede(e);
            QCOMPARE(p.Inteiro(), 0);  // the stand-in refuses both
        }
        np::Escritor fim;
        fim.Byte(np::kFinalizaDLL);
        p.Pede(fim);
        QCOMPARE(p.Quadro(), QByteArray(1, char(np::kOk)));
        QCOMPARE(p.Fim(), 0);

        QString lista;
        QCOMPARE(ferramenta({QStringLiteral("lista")}, &lista), 0);
        const QStringList linhas = lista.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(linhas.size(), 3);
        const QStringList usado = linhas[0].split(QLatin1Char('\t'));
        QCOMPARE(usado.value(2), QStringLiteral("usado"));
        QCOMPARE(usado.mid(7, 6), (QStringList{QStringLiteral("4294967297"), QStringLiteral("12"), QStringLiteral("034V"),
                                               QStringLiteral("5"), QStringLiteral("E"), QStringLiteral("CC")}));
        QCOMPARE(linhas[1].split(QLatin1Char('\t')).value(2), QStringLiteral("devolvido"));
    }

    // A library that cannot be loaded: the greeting says so with the loader's words, and the
    // bridge ends.
    void bibliotecaQueNaoCarrega()
    {
        Ponte p(m_dir->path() + QStringLiteral("/DLLs/nada"));
        const std::string c = s(p.Quadro());
        np::Leitor l(c);
        for (std::size_t i = 0; i < np::kSaudacao.size(); ++i)
            l.Byte();
        QCOMPARE(int(l.Byte()), int(np::kNaoCarregou));
        QCOMPARE(int(l.Byte()), 0);
        QVERIFY(!l.Texto().empty());
        QVERIFY(l.Fim());
        QCOMPARE(p.FimSemFechar(), 0);
    }

    // A frame that cannot be followed ends the bridge with code 3, without an answer, even when
    // the program keeps its pipe open.
    void quadroQueNaoSeSegue_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("fecha");
        QTest::newRow("cabeçalho curto") << QByteArray("\x05\x00", 2) << true;
        QTest::newRow("corpo curto") << QByteArray("\x0A\x00\x00\x00\x01\x08\x00", 7) << true;
        QTest::newRow("maior que o máximo") << QByteArray("\x01\x00\x01\x00", 4) << false;
        QTest::newRow("enorme") << QByteArray("\xFF\xFF\xFF\xFF", 4) << false;
        QTest::newRow("vazio") << QByteArray("\x00\x00\x00\x00", 4) << false;
    }
    void quadroQueNaoSeSegue()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, fecha);
        preparaEstoque(QStringLiteral("XBCD00001-XBCD00002"));
        Ponte p(m_biblioteca);
        saudado(p);
        p.Envia(bytes);
        QCOMPARE(fecha ? p.Fim() : p.FimSemFechar(), 3);
        QCOMPARE(p.Resto(), QByteArray());
    }

    // A request the bridge cannot serve gets a refusal with its reason, and the next request is
    // served: the stream is still in step.
    void pedidoRecusado_data()
    {
        QTest::addColumn<QByteArray>("pedido");
        QTest::addColumn<QByteArray>("motivo");
        QTest::newRow("chamada desconhecida") << QByteArray("\x63", 1) << QByteArray("chamada desconhecida 99");
        QTest::newRow("chamada zero") << QByteArray("\x00\x07", 2) << QByteArray("chamada desconhecida 0");
        QTest::newRow("argumentos curtos") << QByteArray("\x01\x08\x00\x00\x00\x05" "AB", 8)
                                           << QByteArray("argumentos inválidos para a chamada 1");
        QTest::newRow("argumento a mais") << QByteArray("\x04\x00", 2) << QByteArray("argumentos inválidos para a chamada 4");
        QTest::newRow("devolução sem usuário") << QByteArray("\x03\x01X\x00\x00\x00\x00\x00\x00\x00\x00", 11)
                                               << QByteArray("argumentos inválidos para a chamada 3");
    }
    void pedidoRecusado()
    {
        QFETCH(QByteArray, pedido);
        QFETCH(QByteArray, motivo);
        preparaEstoque(QStringLiteral("XBCD00001-XBCD00002"));
        Ponte p(m_biblioteca);
        saudado(p);
        p.Envia(b(np::Quadro(s(pedido))));
        const std::string r = s(p.Quadro());
        np::Leitor l(r);
        QCOMPARE(int(l.Byte()), int(np::kPedidoInvalido));
        QCOMPARE(b(l.Texto()), motivo);
        QVERIFY(l.Fim());
        p.PedeSelo();
        QCOMPARE(p.Selo().left(9), QStringLiteral("XBCD00001"));
        QCOMPARE(p.Fim(), 0);
        QString reservas;
        QCOMPARE(ferramenta({QStringLiteral("lista"), QStringLiteral("R")}, &reservas), 0);
        QCOMPARE(reservas.count(QLatin1Char('\n')), 1);  // the refused requests changed nothing
    }

    // Two bridges draw from one stock at once, each request sent to both before either answer is
    // read: every seal is drawn once, none twice, and both bridges got seals.
    void duasPontesAoMesmoTempo()
    {
        const int total = 60;
        preparaEstoque(QStringLiteral("XBCD00001-XBCD%1").arg(total, 5, 10, QLatin1Char('0')));
        Ponte a(m_biblioteca), b2(m_biblioteca);
        saudado(a);
        saudado(b2);
        QStringList deA, deB;
        bool fimA = false, fimB = false;
        while (!fimA || !fimB) {
            if (!fimA)
                a.PedeSelo();
            if (!fimB)
                b2.PedeSelo();
            if (!fimA) {
                const QString selo = a.Selo();
                QVERIFY(selo != QStringLiteral("?"));
                selo.isEmpty() ? void(fimA = true) : deA.append(selo);
            }
            if (!fimB) {
                const QString selo = b2.Selo();
                QVERIFY(selo != QStringLiteral("?"));
                selo.isEmpty() ? void(fimB = true) : deB.append(selo);
            }
        }
        QVERIFY(!deA.isEmpty());
        QVERIFY(!deB.isEmpty());
        const QStringList todos = deA + deB;
        QCOMPARE(todos.size(), total);
        QCOMPARE(QSet<QString>(todos.begin(), todos.end()).size(), total);
        QCOMPARE(a.Fim(), 0);
        QCOMPARE(b2.Fim(), 0);
        QString reservas;
        QCOMPARE(ferramenta({QStringLiteral("lista"), QStringLiteral("R")}, &reservas), 0);
        QCOMPARE(reservas.count(QLatin1Char('\n')), total);
    }
};

QTEST_MAIN(tst_PonteSelos)
#include "tst_PonteSelos.moc"
