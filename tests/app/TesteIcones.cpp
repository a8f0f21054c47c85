// The pictures the program shows are PNG files rendered from the SVG drawings in src/app/icones:
// each one must still be what its drawing gives at its size (a drawing changed without running
// scripts/icones.sh fails here), every PNG in the resources must be one of them, and the icons
// the windows use must load from them at their sizes.
#include "app/Icones.h"
#include "app/RenderizaIcone.h"
#include "app/Temas.h"

#include <QDirIterator>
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
        QDirIterator it(QStringLiteral(":/icones"));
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
