// The start-up's connection steps against real embedded databases: the location from a sibling
// product or from the server dialog, the guarded connect, the question and its one retry.
#include "apoio/RespondeModal.h"
#include "config/Configuracao.h"
#include "config/LocalizacaoBanco.h"
#include "config/uCaminhoServer.h"
#include "dados/ConexaoInicial.h"
#include "dados/CriaBanco.h"
#include "dados/uDM.h"
#include "plataforma/EnumeracaoRede.h"
#include "plataforma/Plataforma.h"
#include "ui/uDispMsg.h"
#include "ui/uWait.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

const QString Pergunta = QStringLiteral("Erro na conexão como banco de dados!\rDeseja selecionar o nome do servidor?");
const QString ErroFinal = QStringLiteral("Erro na conexão com o Banco de Dados");

void escreve(const QString &caminho, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    QFile f(caminho);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QString valor(const QString &chave)
{
    return LeValorConfiguracao(QStringLiteral("GERAL"), chave, QString());
}

// For the roads that must not show the server dialog: closes it, should it open, so that the
// test fails instead of waiting for ever. Lives for one test.
struct GuardaDialogo {
    QTimer timer;
    bool abriu = false;
    GuardaDialogo()
    {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (auto *dlg = qobject_cast<TfrmCaminhoServer *>(QApplication::activeModalWidget())) {
                abriu = true;
                dlg->reject();
            }
        });
        timer.start(10);
    }
};

}  // namespace

class TesteConexaoInicial : public QObject {
    Q_OBJECT

    QTemporaryDir m_tmp;
    QString m_ini;
    QString m_banco;   // a database created fresh for this class
    int m_carregou = 0;

    std::function<void()> carrega()
    {
        return [this] { ++m_carregou; };
    }

    void criaBanco(const QString &caminho)
    {
        OpcoesCriaBanco op;
        op.banco = caminho;
        try {
            CriaBanco(op);
        } catch (const std::exception &e) {
            QFAIL(e.what());
        }
    }

    // The server dialog, answered: choose a server and a drive and confirm, or cancel.
    std::shared_ptr<RespondeModal::Vigia> dialogo(const QString &servidor, const QString &unidade,
                                                  std::function<void()> antes = {})
    {
        return RespondeModal::quandoAbrir(
            [=](QWidget *janela) {
                auto *dlg = qobject_cast<TfrmCaminhoServer *>(janela);
                if (antes)
                    antes();
                if (servidor.isEmpty()) {
                    dlg->btnCancela->click();
                    return;
                }
                dlg->cbServidor->setCurrentText(servidor);
                dlg->cbDrive->setCurrentText(unidade);
                dlg->btnOK->click();
            },
            QStringLiteral("TfrmCaminhoServer"));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        m_banco = m_tmp.filePath(QStringLiteral("Tavolin.fdb"));
        criaBanco(m_banco);
        plataforma::DefineRaizCompartilhamentos(m_tmp.filePath(QStringLiteral("rede")));
        QDir().mkpath(m_tmp.filePath(QStringLiteral("prog/bin")));
        DefineLocaisIrmaos(m_tmp.filePath(QStringLiteral("prog/bin")), QString(), QString());
    }

    void init()
    {
        m_ini = m_tmp.filePath(QStringLiteral("Tavolin-%1.ini").arg(QTest::currentTestFunction()));
        QFile::remove(m_ini);
        DefineArquivoConfiguracao(m_ini);
        QDir(m_tmp.filePath(QStringLiteral("rede"))).removeRecursively();
        QDir(m_tmp.filePath(QStringLiteral("prog/Quelo"))).removeRecursively();
        TConf = TConfiguracao();
        m_carregou = 0;
        // The network holds one server, this machine, where no Firebird server has our database.
        plataforma::DefineEnumeradorRede([](quint32, const plataforma::RecursoRede *pai) {
            plataforma::ResultadoEnumeracao r;
            r.ok = true;
            if (!pai) {
                plataforma::RecursoRede s;
                s.dwDisplayType = plataforma::ExibeServidor;
                s.lpRemoteName = QStringLiteral("\\\\127.0.0.1");
                r.recursos.append(s);
            }
            return r;
        });
        DispMsgTeste::Ativa();
        DispMsgTeste::LimpaPerguntas();
        EsperaTeste::Zera();
    }

    void cleanup()
    {
        delete DM;
        DM = nullptr;
        plataforma::DefineEnumeradorRede({});
        DispMsgTeste::Desativa();
    }

    void cleanupTestCase() { DefineLocaisIrmaos(QString(), QString(), QString()); }

    void conectaComOsAjustes()
    {
        GravaValorConfiguracao(QStringLiteral("GERAL"), QStringLiteral("CaminhoServer"), QStringLiteral("\\\\SRV\\KYV\\Tavolin\\"));
        GravaValorConfiguracao(QStringLiteral("GERAL"), QStringLiteral("DB"), m_banco);
        const QByteArray antes = [&] { QFile f(m_ini); return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray(); }();
        const GuardaDialogo semDialogo;

        QCOMPARE(ConexaoInicial(carrega()), ResultadoConexao::Conectado);
        QVERIFY(!semDialogo.abriu);
        QCOMPARE(m_carregou, 1);
        QVERIFY(DM && DM->Conectado());
        QVERIFY(DispMsgTeste::Perguntas().isEmpty());
        QCOMPARE(EsperaTeste::VezesMostrada(), 0);  // no server dialog
        QFile f(m_ini);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), antes);  // a location in hand is not written again
    }

    // Quelo on this workstation: our folder and database beside its own, written at once.
    void irmaoEncontrado()
    {
        // A database string with backslashes, as the sibling writes it; here the backslashes are
        // part of a file name, so the derived string names a real database in the folder.
        const QString base = m_tmp.filePath(QStringLiteral("irmao"));
        criaBanco(base + QStringLiteral("\\Tavolin\\Tavolin.fdb"));
        GravaValorConfiguracao(QStringLiteral("GERAL"), QStringLiteral("DB"), QStringLiteral("valor que o irmão substitui"));
        escreve(m_tmp.filePath(QStringLiteral("prog/Quelo/Quelo.ini")),
                QStringLiteral("[GERAL]\r\nPastaTrab=\\\\SRV\\KYV\\Quelo\r\n[DB]\r\n_Local=%1\\Quelo\\QUELO.FDB\r\n").arg(base).toLatin1());
        escreve(plataforma::CaminhoLocal(QStringLiteral("\\\\SRV\\KYV\\Quelo\\Quelo.ini")), "[GERAL]\r\n");
        const GuardaDialogo semDialogo;

        QCOMPARE(ConexaoInicial(carrega()), ResultadoConexao::Conectado);
        QVERIFY(!semDialogo.abriu);
        QCOMPARE(m_carregou, 1);
        QCOMPARE(TConf.CaminhoServer, QStringLiteral("\\\\SRV\\KYV\\Tavolin\\"));
        QCOMPARE(TConf.DB, base + QStringLiteral("\\Tavolin\\Tavolin.fdb"));
        QCOMPARE(valor(QStringLiteral("CaminhoServer")), TConf.CaminhoServer);
        QCOMPARE(valor(QStringLiteral("DB")), TConf.DB);
        QVERIFY(DispMsgTeste::Perguntas().isEmpty());
        QCOMPARE(EsperaTeste::VezesMostrada(), 0);
    }

    // A sibling file that leads nowhere must not leave its database string behind.
    void irmaoSemSucessoMantemODbDosAjustes()
    {
        GravaValorConfiguracao(QStringLiteral("GERAL"), QStringLiteral("DB"), m_banco);
        escreve(m_tmp.filePath(QStringLiteral("prog/Quelo/Quelo.ini")),
                "[GERAL]\r\nPastaTrab=\\\\SRV\\KYV\\Quelo\\\r\n[DB]\r\n_Local=/outro/produto/QUELO.FDB\r\n");
        const auto vigia = dialogo(QString(), QString());  // the clerk cancels the server dialog

        QCOMPARE(ConexaoInicial(carrega()), ResultadoConexao::Conectado);
        QVERIFY(vigia->executada);
        QCOMPARE(TConf.DB, m_banco);
        QVERIFY(TConf.CaminhoServer.isEmpty());
        QCOMPARE(valor(QStringLiteral("CaminhoServer")), QString());
        QCOMPARE(m_carregou, 1);
    }

    // No sibling: the server dialog comes before any connection attempt; cancelled, nothing is
    // written and the connection is tried with the DB in hand.
    void semIrmaoDialogoCanceladoEPerguntaNao()
    {
        bool perguntouAntes = true;
        const auto vigia = dialogo(QString(), QString(), [&] { perguntouAntes = !DispMsgTeste::Perguntas().isEmpty(); });
        DispMsgTeste::Enfileira(QChar(u'N'));

        QCOMPARE(ConexaoInicial(carrega()), ResultadoConexao::EncerraPrograma);
        QVERIFY(vigia->executada);
        QVERIFY(!perguntouAntes);
        QCOMPARE(m_carregou, 0);
        QVERIFY(DM == nullptr);
        const auto perguntas = DispMsgTeste::Perguntas();
        QCOMPARE(perguntas.size(), 1);
        QCOMPARE(perguntas[0].texto, Pergunta);
        QCOMPARE(perguntas[0].titulo, QStringLiteral("Servidor"));
        QCOMPARE(perguntas[0].tipo, 2);
        QVERIFY(perguntas[0].erro);
        QVERIFY(!QFile::exists(m_ini));  // nothing written at all
    }

    void semIrmaoDialogoEscolheEGrava()
    {
        const auto vigia = dialogo(QStringLiteral("\\\\127.0.0.1"), QStringLiteral("D:"));
        DispMsgTeste::Enfileira(QChar(u'N'));

        QCOMPARE(ConexaoInicial(carrega()), ResultadoConexao::EncerraPrograma);
        QVERIFY(vigia->executada);
        const QString escolhido = QStringLiteral("127.0.0.1:D:\\KYV\\Tavolin\\Tavolin.fdb");
        QCOMPARE(valor(QStringLiteral("CaminhoServer")), escolhido);
        QCOMPARE(valor(QStringLiteral("DB")), escolhido);  // the connection went to the server chosen
        QCOMPARE(DispMsgTeste::Perguntas().size(), 1);
        QCOMPARE(m_carregou, 0);
    }

    // Connection fails, 'S', the dialog, the retry fails too: the last message, and the end.
    void retentativaFalha()
    {
        GravaValorConfiguracao(QStringLiteral("GERAL"), QStringLiteral("CaminhoServer"), QStringLiteral("\\\\SRV\\KYV\\Tavolin\\"));
        GravaValorConfiguracao(QStringLiteral("GERAL"), QStringLiteral("DB"), m_tmp.filePath(QStringLiteral("nao-existe.fdb")));
        DispMsgTeste::Enfileira(QChar(u'S'));
        const auto vigia = dialogo(QStringLiteral("\\\\127.0.0.1"), QStringLiteral("E:"));

        QCOMPARE(ConexaoInicial(carrega()), ResultadoConexao::EncerraPrograma);
        QVERIFY(vigia->executada);
        QCOMPARE(m_carregou, 0);
        QVERIFY(DM == nullptr || !DM->Conectado());
        const auto perguntas = DispMsgTeste::Perguntas();
        QCOMPARE(perguntas.size(), 2);
        QCOMPARE(perguntas[0].texto, Pergunta);
        QCOMPARE(perguntas[1].texto, ErroFinal);
        QCOMPARE(perguntas[1].tipo, 1);
        QVERIFY(perguntas[1].erro);
        QCOMPARE(EsperaTeste::Texto(), QStringLiteral("EXAMINANDO..."));
        // The choice was written before the retry; nothing else follows on this road.
        const QString escolhido = QStringLiteral("127.0.0.1:E:\\KYV\\Tavolin\\Tavolin.fdb");
        QCOMPARE(valor(QStringLiteral("CaminhoServer")), escolhido);
        QCOMPARE(valor(QStringLiteral("DB")), escolhido);
    }

    // The database comes up while the clerk looks at the dialog; cancelled, the retry uses the
    // DB in hand and connects.
    void retentativaConecta()
    {
        const QString banco = m_tmp.filePath(QStringLiteral("atrasado.fdb"));
        GravaValorConfiguracao(QStringLiteral("GERAL"), QStringLiteral("CaminhoServer"), QStringLiteral("\\\\SRV\\KYV\\Tavolin\\"));
        GravaValorConfiguracao(QStringLiteral("GERAL"), QStringLiteral("DB"), banco);
        DispMsgTeste::Enfileira(QChar(u'S'));
        const auto vigia = dialogo(QString(), QString(), [&] { criaBanco(banco); });

        QCOMPARE(ConexaoInicial(carrega()), ResultadoConexao::Conectado);
        QVERIFY(vigia->executada);
        QCOMPARE(m_carregou, 1);
        QVERIFY(DM && DM->Conectado());
        QCOMPARE(DispMsgTeste::Perguntas().size(), 1);
        QCOMPARE(valor(QStringLiteral("DB")), banco);
    }

    void conectaBancoGuardado()
    {
        TConf.DB = m_tmp.filePath(QStringLiteral("nao-existe.fdb"));
        QVERIFY(!ConectaBanco());
        QVERIFY(DM == nullptr);
        TConf.DB.clear();
        QVERIFY(!ConectaBanco());
        TConf.DB = m_banco;
        QVERIFY(ConectaBanco());
        QVERIFY(DM && DM->Conectado());
        TDM *primeiro = DM;
        DM->Desconecta();
        QVERIFY(ConectaBanco());  // the same module, connected again
        QCOMPARE(DM, primeiro);
        QVERIFY(DM->Conectado());
    }
};

QTEST_MAIN(TesteConexaoInicial)
#include "TesteConexaoInicial.moc"
