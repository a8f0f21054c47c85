// A program installed into a folder of the system keeps the settings file and the seal stock
// library's DLLs folder in the user's own folders; one run where it was built keeps them beside it.
#include "ApoioEstoque.h"
#include "config/Configuracao.h"
#include "estoque/uCarregaDLL.h"
#include "estoque/uSelos.h"
#include "plataforma/Plataforma.h"
#include "ui/CaixaMensagem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace apoio_estoque;

class tst_ProgramaInstalado : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString marca() const { return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("tavolin.instalado")); }
    QString config() const { return m_dir.filePath(QStringLiteral("config")); }
    QString dados() const { return m_dir.filePath(QStringLiteral("dados")); }

    void marcaInstalado()
    {
        QFile f(marca());
        QVERIFY(f.open(QIODevice::WriteOnly));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        qputenv("XDG_CONFIG_HOME", config().toLocal8Bit());
        qputenv("XDG_DATA_HOME", dados().toLocal8Bit());
    }

    void init()
    {
        CaixaMensagemTeste::Ativa();
        CaixaMensagemTeste::Limpa();
    }

    void cleanup()
    {
        FinalizaSelos();
        CaixaMensagemTeste::Desativa();
        QFile::remove(marca());
    }

    // Without the marker (a build or a copied folder) everything stays beside the program.
    void semMarcaFicaAoLadoDoPrograma()
    {
        QVERIFY(!plataforma::ProgramaInstalado());
        const QString programa = QCoreApplication::applicationDirPath();
        QCOMPARE(ArquivoConfiguracao(), QDir(programa).filePath(QStringLiteral("Tavolin.ini")));
        QCOMPARE(QDir(plataforma::PastaBaseDLLs()).absolutePath(), QFileInfo(programa).dir().absolutePath());
        QVERIFY(!QFileInfo::exists(config()));
    }

    // Installed: the settings are written to and read back from <config>/Tavolin/Tavolin.ini,
    // never beside the program.
    void instaladoGuardaConfiguracaoNoUsuario()
    {
        marcaInstalado();
        QVERIFY(plataforma::ProgramaInstalado());
        const QString esperado = config() + QStringLiteral("/Tavolin/Tavolin.ini");
        QCOMPARE(ArquivoConfiguracao(), esperado);

        const QString aoLado = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Tavolin.ini"));
        const bool existiaAoLado = QFileInfo::exists(aoLado);
        TConf.PosiSeloCX = 37;
        TConf.PosiSeloCY = 41;
        GravaPosicaoPredefinida(true, 0);
        QVERIFY(QFileInfo::exists(esperado));
        QCOMPARE(QFileInfo::exists(aoLado), existiaAoLado);

        TConf.SeloX[0] = 0;
        TConf.SeloY[0] = 0;
        LeConfiguracao();
        QCOMPARE(TConf.SeloX[0], 37);
        QCOMPARE(TConf.SeloY[0], 41);
    }

    // Installed: the seal stock library is loaded from <data>/Tavolin/DLLs, where the user's
    // stock lives.
    void instaladoCarregaBibliotecaDaPastaDoUsuario()
    {
        marcaInstalado();
        const QString dlls = dados() + QStringLiteral("/Tavolin/DLLs/");
        QCOMPARE(QDir(plataforma::PastaBaseDLLs()).filePath(QStringLiteral("DLLs")) + QLatin1Char('/'), dlls);
        QVERIFY(QDir().mkpath(dlls));
        QFile::remove(dlls + QStringLiteral("libNerixGeral.so"));
        QVERIFY(QFile::copy(QStringLiteral(NERIX_BIBLIOTECA), dlls + QStringLiteral("libNerixGeral.so")));
        QCOMPARE(RodaFerramenta({QStringLiteral("--ini"), dlls + QStringLiteral("NerixGeral.ini"), QStringLiteral("carrega"),
                                 QStringLiteral("TSTE00001-TSTE00003")})
                     .codigo,
                 0);

        CarregaDLLSelos(7, QString());
        QVERIFY(CaixaMensagemTeste::Registros().isEmpty());
        QVERIFY(BibliotecaSelosCarregada());
    }
};

QTEST_MAIN(tst_ProgramaInstalado)
#include "tst_ProgramaInstalado.moc"
