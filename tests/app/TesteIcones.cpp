// The pictures the program shows are PNG files rendered from the SVG drawings in src/app/icones:
// each one must still be what its drawing gives at its size (a drawing changed without running
// scripts/icones.sh fails here), every PNG in the resources must be one of them, and the icons
// the windows use must load from them at their sizes.
#include "app/EstiloTavolin.h"
#include "app/Icones.h"
#include "app/MotorIconePng.h"
#include "app/RenderizaIcone.h"
#include "app/Temas.h"

#include <QDirIterator>
#include <QWidget>
#include <QSet>
#include <QtTest>

class TesteIcones : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { Temas::IniciaRecursos(); }

    void pngIgualAoDesenho_data()
    {
        QTest::addColumn<QString>("svg");
        QTest::addColumn<QString>("png");
        QTest::addColumn<int>("lado");
        for (const Icones::Png &p : Icones::Todos)
            QTest::newRow(p.png) << QString::fromLatin1(p.svg) << QString::fromLatin1(p.png) << p.lado;
    }

    void pngIgualAoDesenho()
    {
        QFETCH(QString, svg);
        QFETCH(QString, png);
        QFETCH(int, lado);
        const QImage esperada = RenderizaIcone(QStringLiteral(PASTA_ICONES "/") + svg + QStringLiteral(".svg"), lado);
        QVERIFY2(!esperada.isNull(), qPrintable(svg));
        QImage guardada(QStringLiteral(":/icones/") + png + QStringLiteral(".png"));
        QVERIFY2(!guardada.isNull(), qPrintable(png));
        guardada = guardada.convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(guardada.size(), QSize(lado, lado));
        // Equal to the rounding of the anti-aliasing: one step per channel.
        int diferentes = 0;
        for (int y = 0; y < lado; ++y)
            for (int x = 0; x < lado; ++x) {
                const QRgb a = esperada.pixel(x, y);
                const QRgb b = guardada.pixel(x, y);
                if (qAbs(qRed(a) - qRed(b)) > 1 || qAbs(qGreen(a) - qGreen(b)) > 1 || qAbs(qBlue(a) - qBlue(b)) > 1
                    || qAbs(qAlpha(a) - qAlpha(b)) > 1)
                    ++diferentes;
            }
        QVERIFY2(diferentes == 0, qPrintable(QStringLiteral("%1 pixels differ; run scripts/icones.sh").arg(diferentes)));
    }

    void nadaForaDaLista()
    {
        QSet<QString> listadas;
        for (const Icones::Png &p : Icones::Todos)
            listadas.insert(QStringLiteral(":/icones/") + QLatin1String(p.png) + QStringLiteral(".png"));
        QStringList nosRecursos;
        QDirIterator it(QStringLiteral(":/icones"), {QStringLiteral("*.png")});
        while (it.hasNext())
            nosRecursos << it.next();
        QCOMPARE(nosRecursos.size(), listadas.size());
        for (const QString &arquivo : nosRecursos)
            QVERIFY2(listadas.contains(arquivo), qPrintable(arquivo));
    }

    void iconesCarregam_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<int>("lado");
        QTest::newRow("toolbar") << QStringLiteral("usuarios") << 24;
        QTest::newRow("delivery mode") << QStringLiteral("clip") << 18;
        QTest::newRow("seal command") << QStringLiteral("certidao") << 24;
    }

    void iconesCarregam()
    {
        QFETCH(QString, nome);
        QFETCH(int, lado);
        const QIcon icone = Icones::Icone(nome.toLatin1().constData());
        QVERIFY(!icone.isNull());
        QCOMPARE(icone.pixmap(QSize(lado, lado), 1.0).size(), QSize(lado, lado));
        // The high-density picture is found beside the plain one (the screen here is of density 2,
        // see main: Qt adds the @2x file only where the screens ask for it).
        const QPixmap dupla = icone.pixmap(QSize(lado, lado), 2.0);
        QCOMPARE(dupla.size(), QSize(2 * lado, 2 * lado));
        QCOMPARE(dupla.toImage().convertToFormat(QImage::Format_ARGB32),
                 QImage(QStringLiteral(":/icones/%1@2x.png").arg(nome)).convertToFormat(QImage::Format_ARGB32));
    }

    // The file chosen for a size: the smallest at least as large, shrunk to fit; never enlarged.
    void tamanhoEscolhido_data()
    {
        QTest::addColumn<QSize>("pedido");
        QTest::addColumn<QString>("arquivo");
        QTest::addColumn<QSize>("entregue");
        QTest::newRow("exact") << QSize(18, 18) << QStringLiteral("clip") << QSize(18, 18);
        QTest::newRow("smaller") << QSize(16, 16) << QStringLiteral("clip") << QSize(16, 16);
        QTest::newRow("between") << QSize(24, 24) << QStringLiteral("clip@2x") << QSize(24, 24);
        QTest::newRow("double") << QSize(36, 36) << QStringLiteral("clip@2x") << QSize(36, 36);
        QTest::newRow("larger than every file") << QSize(100, 100) << QStringLiteral("clip@2x") << QSize(36, 36);
        QTest::newRow("not square") << QSize(18, 10) << QStringLiteral("clip") << QSize(10, 10);
    }

    void tamanhoEscolhido()
    {
        QFETCH(QSize, pedido);
        QFETCH(QString, arquivo);
        QFETCH(QSize, entregue);
        // Listed larger first: the choice does not depend on the order.
        MotorIconePng motor({{QStringLiteral(":/icones/clip@2x.png"), QSize(36, 36)},
                             {QStringLiteral(":/icones/clip.png"), QSize(18, 18)}});
        QCOMPARE(motor.actualSize(pedido, QIcon::Normal, QIcon::Off), entregue);
        const QImage imagem = motor.pixmap(pedido, QIcon::Normal, QIcon::Off).toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(imagem.size(), entregue);
        const QImage esperada = QPixmap::fromImage(QImage(QStringLiteral(":/icones/%1.png").arg(arquivo)))
                                    .scaled(entregue, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                    .toImage()
                                    .convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(imagem, esperada);
    }

    void desabilitadoEmCinza()
    {
        const QIcon icone = Icones::Icone("livro");
        const QImage normal = icone.pixmap(QSize(24, 24), 1.0, QIcon::Normal).toImage();
        const QImage cinza = icone.pixmap(QSize(24, 24), 1.0, QIcon::Disabled).toImage();
        QCOMPARE(cinza.size(), QSize(24, 24));
        QVERIFY(cinza != normal);
        for (int y = 0; y < cinza.height(); ++y)
            for (int x = 0; x < cinza.width(); ++x) {
                const QColor c = cinza.pixelColor(x, y);
                QVERIFY2(qAbs(c.red() - c.green()) <= 2 && qAbs(c.green() - c.blue()) <= 2,
                         qPrintable(QStringLiteral("(%1, %2) %3").arg(x).arg(y).arg(c.name(QColor::HexArgb))));
            }
    }

    // The greyed picture is made once and reused at the next paints (a toolbar of disabled
    // buttons is painted often), and made again when the palette changes.
    void cinzaGuardado()
    {
        const QIcon icone = Icones::Icone("livro");
        const QPixmap primeira = icone.pixmap(QSize(24, 24), 1.0, QIcon::Disabled);
        const QPixmap segunda = icone.pixmap(QSize(24, 24), 1.0, QIcon::Disabled);
        QVERIFY(!primeira.isNull());
        QCOMPARE(segunda.cacheKey(), primeira.cacheKey());
        const QPalette original = QGuiApplication::palette();
        QPalette escura = original;
        escura.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
        escura.setColor(QPalette::Base, QColor(0x10, 0x10, 0x10));
        QApplication::setPalette(escura);
        const QPixmap outraPaleta = icone.pixmap(QSize(24, 24), 1.0, QIcon::Disabled);
        QApplication::setPalette(original);
        QVERIFY(outraPaleta.cacheKey() != primeira.cacheKey());
        // Another size is a picture of its own.
        QCOMPARE(icone.pixmap(QSize(16, 16), 1.0, QIcon::Disabled).size(), QSize(16, 16));
    }

    // The menu bar's overflow arrow: Qt's own picture, the right way round, at the size asked.
    void setaDoMenu()
    {
        EstiloTavolin estilo;
        const QIcon seta = estilo.standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
        QCOMPARE(seta.actualSize(QSize(16, 16)), QSize(16, 10));
        QCOMPARE(seta.pixmap(QSize(16, 16), 1.0).toImage().convertToFormat(QImage::Format_ARGB32),
                 QImage(QStringLiteral(":/qt-project.org/styles/commonstyle/images/toolbar-ext-h-16.png"))
                     .convertToFormat(QImage::Format_ARGB32));
        QWidget direitaParaEsquerda;
        direitaParaEsquerda.setLayoutDirection(Qt::RightToLeft);
        QCOMPARE(estilo.standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, nullptr, &direitaParaEsquerda)
                     .pixmap(QSize(32, 32), 1.0)
                     .toImage()
                     .convertToFormat(QImage::Format_ARGB32),
                 QImage(QStringLiteral(":/qt-project.org/styles/commonstyle/images/toolbar-ext-h-rtl-32.png"))
                     .convertToFormat(QImage::Format_ARGB32));
        // Every other picture is the system style's own.
        QVERIFY(!estilo.standardIcon(QStyle::SP_DialogOkButton).isNull());
    }

    void iconeDoPrograma()
    {
        const QIcon icone = Icones::IconePrograma();
        const QList<QSize> tamanhos = icone.availableSizes();
        for (int lado : {16, 24, 32, 48, 64})
            QVERIFY2(tamanhos.contains(QSize(lado, lado)), qPrintable(QString::number(lado)));
        QCOMPARE(icone.pixmap(QSize(48, 48), 1.0).toImage().convertToFormat(QImage::Format_ARGB32),
                 QImage(QStringLiteral(":/icones/tavolin-48.png")).convertToFormat(QImage::Format_ARGB32));
    }
};

int main(int argc, char **argv)
{
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    TesteIcones teste;
    return QTest::qExec(&teste, argc, argv);
}
#include "TesteIcones.moc"
