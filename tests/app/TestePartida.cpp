// The program's start-up does only what its first window needs: when the login window is first
// painted, the print window has not been built and neither the CUPS client library nor the Samba
// client library (with the dozens of libraries it brings) is loaded; the first print and the first
// network walk load them. Nor are the self-update's download and unpacking libraries (libcurl,
// libarchive) or Qt Network loaded: the version check starts only after the clerk has logged in,
// so a start whose login is never completed never loads them at all, and the password hashing
// library waits for the first login too. The pictures, the themes' arrows among them, are read as
// PNG of a known format (no image plug-in probed, no SVG plug-in, no Qt Svg at all: the clipboard
// picture's SVG is written by the program), the first window's texts take their faces from one
// family, and Qt's own Portuguese texts, which that window does not show, are not read yet.
#include "apoio/BancoTeste.h"
#include "apoio/EstacaoTeste.h"
#include "app/Aplicacao.h"
#include "atualizacao/uCheckNewVersion.h"
#include "config/Configuracao.h"
#include "dados/uDM.h"
#include "estoque/uCarregaDLL.h"
#include "ui/CaixaMensagem.h"
#include "ui/uDispMsg.h"

#include <QFile>
#include <QMetaObject>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The names of the files mapped into this process whose line in /proc/self/maps passes `escolhe`.
template <typename Escolhe>
QStringList ArquivosMapeados(Escolhe escolhe)
{
    QFile mapas(QStringLiteral("/proc/self/maps"));
    if (!mapas.open(QIODevice::ReadOnly))
        return {};
    QStringList r;
    for (const QByteArray &linha : mapas.readAll().split('\n')) {
        const int barra = linha.lastIndexOf('/');
        if (barra >= 0 && escolhe(linha))
            r << QString::fromLocal8Bit(linha.mid(barra + 1));
    }
    r.removeDuplicates();
    return r;
}

// The shared libraries mapped into this process.
QStringList BibliotecasCarregadas()
{
    return ArquivosMapeados([](const QByteArray &linha) { return linha.contains(".so"); });
}

// The font files mapped into this process (the faces loaded so far).
QStringList FontesMapeadas()
{
    return ArquivosMapeados([](const QByteArray &linha) {
        return linha.endsWith(".ttf") || linha.endsWith(".otf") || linha.endsWith(".pfb");
    });
}

// What the process holds at the first paint of the login window, which then ends the run.
class NaPrimeiraPintura : public QObject {
public:
    bool pintou = false;
    QStringList bibliotecas;
    QStringList fontes;
    QStringList catalogos;  // translation files mapped
    QStringList janelas;
    bool conectado = false;
    bool listaUsuarios = true;  // the registry's user list read

    NaPrimeiraPintura() { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override
    {
        if (!pintou && evento->type() == QEvent::Paint && objeto->isWidgetType()
            && static_cast<QWidget *>(objeto)->window()->inherits("TFrmSenha")) {
            pintou = true;
            bibliotecas = BibliotecasCarregadas();
            fontes = FontesMapeadas();
            catalogos = ArquivosMapeados([](const QByteArray &linha) { return linha.endsWith(".qm"); });
            for (QWidget *w : QApplication::topLevelWidgets())
                janelas << QString::fromLatin1(w->metaObject()->className());
            conectado = DM && DM->Conectado();
            listaUsuarios = DM && DM->SQL_Usuarios.isActive();
            QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
        }
        return false;
    }
};

}  // namespace

class TestePartida : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // No first user: creating one would hash its password in this process and load the
        // hashing library before the program starts.
        BancoTeste::Usuario nenhum;
        nenhum.login.clear();
        const QString banco = BancoTeste::Cria(nenhum);
        QVERIFY2(!banco.isEmpty(), qPrintable(BancoTeste::UltimoErro()));
        const EstacaoTeste::Pastas estacao = EstacaoTeste::Cria(m_dir.path());
        QVERIFY(estacao.valida());
        const QString programa = estacao.programa;
        DefinePastaPrograma(programa);
        DefineArquivoConfiguracao(programa + QStringLiteral("/Tavolin.ini"));
        QFile ini(programa + QStringLiteral("/Tavolin.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[GERAL]\r\nCaminhoServer=%1\r\nDB=%1\r\n").arg(banco).toUtf8());
        ini.close();
        DispMsgTeste::Ativa();
        CaixaMensagemTeste::Ativa();
    }

    void cleanupTestCase()
    {
        DispMsgTeste::Desativa();
        CaixaMensagemTeste::Desativa();
    }

    void soOQueALoginPrecisa()
    {
        VerificacaoTeste::ZeraInicios();
        NaPrimeiraPintura vigia;
        ExecutaPrograma(*static_cast<TAplicacao *>(qApp));
        QVERIFY2(vigia.pintou, "the program ended before its login window was painted");
        QVERIFY2(!vigia.janelas.contains(QStringLiteral("TFrmImpr")), qPrintable(vigia.janelas.join(u' ')));
        // Connected, but the user registry's list is left for the registry.
        QVERIFY(vigia.conectado);
        QVERIFY(!vigia.listaUsuarios);
        for (const QString &biblioteca : vigia.bibliotecas) {
            QVERIFY2(!biblioteca.startsWith(QLatin1String("libcups.so")), qPrintable(biblioteca));
            QVERIFY2(!biblioteca.startsWith(QLatin1String("libsmbclient.so")), qPrintable(biblioteca));
            QVERIFY2(!biblioteca.startsWith(QLatin1String("libcurl")), qPrintable(biblioteca));
            QVERIFY2(!biblioteca.startsWith(QLatin1String("libarchive.so")), qPrintable(biblioteca));
            QVERIFY2(!biblioteca.startsWith(QLatin1String("tavolin-transferencia")), qPrintable(biblioteca));
            QVERIFY2(!biblioteca.startsWith(QLatin1String("libQt6Network.so")), qPrintable(biblioteca));
            // No probe of the image plug-ins for a picture's format.
            QVERIFY2(!biblioteca.startsWith(QLatin1String("libqjpeg.so")), qPrintable(biblioteca));
            QVERIFY2(!biblioteca.startsWith(QLatin1String("libqgif.so")), qPrintable(biblioteca));
            QVERIFY2(!biblioteca.startsWith(QLatin1String("libqico.so")), qPrintable(biblioteca));
            // The themes' arrows come from the program's own pictures, not from the SVG plug-ins.
            QVERIFY2(!biblioteca.startsWith(QLatin1String("libqsvg.so")), qPrintable(biblioteca));
            QVERIFY2(!biblioteca.startsWith(QLatin1String("libqsvgicon.so")), qPrintable(biblioteca));
            QVERIFY2(!biblioteca.startsWith(QLatin1String("libQt6Svg.so")), qPrintable(biblioteca));
            // The password hashing library waits for the first login.
            QVERIFY2(!biblioteca.startsWith(QLatin1String("libsodium.so")), qPrintable(biblioteca));
        }
        // One family: the file names of its faces share the part before the style ("LiberationSans-
        // Regular.ttf", "LiberationSans-Bold.ttf").
        QVERIFY2(!vigia.fontes.isEmpty(), "no font mapped at the login window's paint");
        const QString familia = vigia.fontes.first().section(u'-', 0, 0).section(u'.', 0, 0);
        for (const QString &fonte : vigia.fontes)
            QVERIFY2(fonte.section(u'-', 0, 0).section(u'.', 0, 0) == familia, qPrintable(vigia.fontes.join(u' ')));
        QVERIFY2(vigia.catalogos.isEmpty(), qPrintable(vigia.catalogos.join(u' ')));
        // Nobody logged in: by the end of the run the check never started and loaded nothing.
        QCOMPARE(VerificacaoTeste::Inicios(), 0);
        for (const QString &biblioteca : BibliotecasCarregadas()) {
            QVERIFY2(!biblioteca.startsWith(QLatin1String("tavolin-transferencia")), qPrintable(biblioteca));
            QVERIFY2(!biblioteca.startsWith(QLatin1String("libcurl")), qPrintable(biblioteca));
            QVERIFY2(!biblioteca.startsWith(QLatin1String("libQt6Network.so")), qPrintable(biblioteca));
        }
        // The check itself sees libraries: the data module's client is there.
        QVERIFY2(vigia.bibliotecas.filter(QStringLiteral("libfbclient")).size() == 1, qPrintable(vigia.bibliotecas.join(u' ')));
        // The start is in the workstation's log, beside the settings file.
        QFile diario(m_dir.path() + QStringLiteral("/KYV/Tavolin/Tavolin.log"));
        QVERIFY(diario.open(QIODevice::ReadOnly));
        const QString linhas = QString::fromUtf8(diario.readAll());
        QVERIFY2(linhas.contains(QStringLiteral(" | - | programa iniciado, versão ")), qPrintable(linhas));
    }

private:
    QTemporaryDir m_dir;
};

int main(int argc, char **argv)
{
    TAplicacao app(argc, argv);
    TestePartida teste;
    return QTest::qExec(&teste, argc, argv);
}

#include "TestePartida.moc"
