// Every look keeps every text readable: a contrast of at least 4.5:1 between each text colour and
// the colours it is drawn on, read from the looks' style sheets and from the main window as drawn;
// and the chosen delivery mode stands out from the other one. The themes' arrows are drawn, from
// the program's own pictures.
#include "app/RadioGroup.h"
#include "app/Temas.h"
#include "app/uMain.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QtTest>

#include <cmath>
#include <numeric>

namespace {

double Luminancia(const QColor &cor)
{
    const auto canal = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * canal(cor.redF()) + 0.7152 * canal(cor.greenF()) + 0.0722 * canal(cor.blueF());
}

// The contrast ratio of two colours, 1 to 21.
double Contraste(const QColor &a, const QColor &b)
{
    double la = Luminancia(a);
    double lb = Luminancia(b);
    if (la < lb)
        std::swap(la, lb);
    return (la + 0.05) / (lb + 0.05);
}

QList<QColor> Cores(const QString &valor)
{
    QList<QColor> cores;
    static const QRegularExpression hex(QStringLiteral("#[0-9a-fA-F]{6}\\b"));
    for (auto it = hex.globalMatch(valor); it.hasNext();)
        cores.append(QColor(it.next().captured()));
    return cores;
}

// One rule of a style sheet: its selector and its properties.
struct Regra {
    QString seletor;
    QHash<QString, QString> propriedades;
    QList<QColor> cor(const QString &nome) const { return Cores(propriedades.value(nome)); }
    QList<QColor> fundo() const
    {
        return propriedades.contains(QStringLiteral("background")) ? cor(QStringLiteral("background"))
                                                                    : cor(QStringLiteral("background-color"));
    }
};

QList<Regra> LeFolha(const QString &texto)
{
    QString semComentarios = texto;
    semComentarios.remove(QRegularExpression(QStringLiteral("/\\*.*?\\*/"), QRegularExpression::DotMatchesEverythingOption));
    QList<Regra> regras;
    static const QRegularExpression regra(QStringLiteral("([^{}]+)\\{([^}]*)\\}"));
    for (auto it = regra.globalMatch(semComentarios); it.hasNext();) {
        const auto m = it.next();
        Regra r;
        r.seletor = m.captured(1).simplified();
        for (const QString &p : m.captured(2).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const qsizetype doisPontos = p.indexOf(QLatin1Char(':'));
            if (doisPontos > 0)
                r.propriedades.insert(p.left(doisPontos).trimmed(), p.mid(doisPontos + 1).trimmed());
        }
        regras.append(r);
    }
    return regras;
}

QString FolhaDoAspecto(const QString &nome)
{
    Temas::IniciaRecursos();
    QFile arquivo(QStringLiteral(":/temas/%1.qss").arg(nome));
    return arquivo.open(QIODevice::ReadOnly) ? QString::fromUtf8(arquivo.readAll()) : QString();
}

// The most frequent colour of the image's rectangle: the background behind a control's text.
QColor CorDeFundo(const QImage &imagem, const QRect &area)
{
    QHash<QRgb, int> contagem;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++contagem[imagem.pixel(x, y) | 0xff000000u];
    QRgb melhor = 0;
    int vezes = -1;
    for (auto it = contagem.cbegin(); it != contagem.cend(); ++it) {
        if (it.value() > vezes) {
            melhor = it.key();
            vezes = it.value();
        }
    }
    return QColor::fromRgb(melhor);
}

// The rows of the rectangle holding the arrows' grey (#7a7a7a), each with its count of such pixels
// (only the rows from the first to the last that hold any).
QList<int> LinhasDaSeta(const QImage &imagem, const QRect &area)
{
    QList<int> linhas;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        int n = 0;
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = imagem.pixelColor(x, y);
            if (qAbs(c.red() - 0x7a) <= 6 && qAbs(c.green() - 0x7a) <= 6 && qAbs(c.blue() - 0x7a) <= 6)
                ++n;
        }
        if (n > 0 || !linhas.isEmpty())
            linhas.append(n);
    }
    while (!linhas.isEmpty() && linhas.last() == 0)
        linhas.removeLast();
    return linhas;
}

// True when the rows describe a triangle pointing down: its first row wider than its last.
bool ApontaParaBaixo(const QList<int> &linhas)
{
    return linhas.size() >= 2 && linhas.first() > linhas.last();
}

// The same, pointing up.
bool ApontaParaCima(const QList<int> &linhas)
{
    return linhas.size() >= 2 && linhas.first() < linhas.last();
}

QStringList Aspectos()
{
    return QStringList{Temas::Windows} + Temas::Disponiveis();
}

}  // namespace

class TesteTemas : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { Temas::IniciaRecursos(); }
    void cleanup() { qApp->setStyleSheet(QString()); }

    // Each text colour of each style sheet against each colour it is drawn on (every stop of a
    // gradient): the rule's own background; for a rule without one, the background of the place
    // where such text stands. Disabled text is not counted.
    void folhas_data()
    {
        QTest::addColumn<QString>("aspecto");
        for (const QString &a : Aspectos())
            QTest::newRow(qPrintable(a)) << a;
    }
    void folhas()
    {
        QFETCH(QString, aspecto);
        const QList<Regra> regras = LeFolha(FolhaDoAspecto(aspecto));
        QVERIFY(!regras.isEmpty());
        // The plain look is the system's own: its sheet names single controls, no kind of control.
        if (aspecto == Temas::Windows) {
            for (const Regra &r : regras)
                QVERIFY2(r.seletor.contains(QLatin1Char('#')), qPrintable(r.seletor));
        }
        QHash<QString, Regra> porSeletor;
        for (const Regra &r : regras)
            porSeletor.insert(r.seletor, r);

        // Where text stands without a background of its own: the window (white in the plain look)
        // and the choice groups; the status bar's labels on the status bar.
        QList<QColor> janela{QColor(Qt::white)};
        if (porSeletor.contains(QStringLiteral("QMainWindow, QDialog, QWidget#CentroPrincipal")))
            janela = porSeletor.value(QStringLiteral("QMainWindow, QDialog, QWidget#CentroPrincipal")).fundo();
        QList<QColor> grupos = porSeletor.value(QStringLiteral("QGroupBox")).fundo();
        const QHash<QString, QList<QColor>> lugar{
            {QStringLiteral("QWidget"), janela + grupos},
            {QStringLiteral("QLabel#lblUsuario"), janela},
            {QStringLiteral("QLabel#lblTraslado"), janela},
            {QStringLiteral("QStatusBar QLabel"), porSeletor.value(QStringLiteral("QStatusBar")).fundo()},
        };

        int pares = 0;
        const auto confere = [&](const QString &oque, const QColor &texto, const QList<QColor> &fundos) {
            QVERIFY2(!fundos.isEmpty(), qPrintable(oque + QStringLiteral(": no background known")));
            for (const QColor &f : fundos) {
                ++pares;
                const double c = Contraste(texto, f);
                QVERIFY2(c >= 4.5, qPrintable(QStringLiteral("%1: %2 on %3 = %4").arg(oque, texto.name(), f.name()).arg(c, 0, 'f', 2)));
            }
        };
        for (const Regra &r : regras) {
            if (r.seletor.contains(QLatin1String(":disabled")))
                continue;
            const QList<QColor> texto = r.cor(QStringLiteral("color"));
            if (!texto.isEmpty()) {
                const QList<QColor> fundo = r.fundo();
                confere(r.seletor, texto.first(), fundo.isEmpty() ? lugar.value(r.seletor) : fundo);
            }
            const QList<QColor> selecao = r.cor(QStringLiteral("selection-color"));
            if (!selecao.isEmpty())
                confere(r.seletor + QStringLiteral(" (selection)"), selecao.first(), r.cor(QStringLiteral("selection-background-color")));
            // A button's or menu item's other states keep the text colour of the plain state.
            if (texto.isEmpty() && !r.fundo().isEmpty()) {
                for (const QString &base : {QStringLiteral("QPushButton"), QStringLiteral("QMenuBar")}) {
                    if (r.seletor.startsWith(base + QLatin1Char(':')))
                        confere(r.seletor, porSeletor.value(base).cor(QStringLiteral("color")).value(0), r.fundo());
                }
            }
        }
        QVERIFY(pares >= 4);
    }

    // The main window as drawn in each look: the texts the clerk reads against what is behind
    // them, and the chosen delivery button against the other one.
    void janelaDesenhada_data() { folhas_data(); }
    void janelaDesenhada()
    {
        QFETCH(QString, aspecto);
        QVERIFY(Temas::DefineTema(aspecto));
        TMainFrm j;
        j.lblUsuario->setText(QStringLiteral("Administrador"));
        j.defineTextoTraslado(QStringLiteral("TRASLADO"));
        j.lblTraslado->show();
        j.BtnClip->setChecked(true);
        const QImage imagem = j.grab().toImage();

        const QList<QWidget *> textos{j.lblUsuario, j.LblUsuarioLogado, j.lblTraslado, j.LblAto, j.LblLivro,
                                      j.LblFolha, j.LblTermo, j.RG_Cobranca->item(1), j.RG_LocalPrnCert->item(2)};
        for (QWidget *w : textos) {
            const QRect area(w->mapTo(&j, QPoint(0, 0)), w->size());
            const QColor texto = w->palette().color(w->foregroundRole());
            const QColor fundo = CorDeFundo(imagem, area);
            const double c = Contraste(texto, fundo);
            QVERIFY2(c >= 4.5, qPrintable(QStringLiteral("%1: %2 on %3 = %4").arg(w->objectName(), texto.name(), fundo.name()).arg(c, 0, 'f', 2)));
        }

        // The buttons' captions fit (the chosen delivery button's too).
        for (QPushButton *b : {j.BtnClip, j.BtnPrn, j.BtnSelaLivro, j.BtnSelaCert}) {
            for (bool marcado : {true, false}) {
                if (b->isCheckable())
                    b->setChecked(marcado);
                b->ensurePolished();
                QVERIFY2(b->sizeHint().width() <= b->width(),
                         qPrintable(QStringLiteral("%1: %2 of %3").arg(b->objectName()).arg(b->sizeHint().width()).arg(b->width())));
            }
        }

        // The fill of the chosen button differs plainly from the other's, in both directions.
        for (bool clip : {true, false}) {
            (clip ? j.BtnClip : j.BtnPrn)->setChecked(true);
            const QImage agora = j.grab().toImage();
            QPushButton *escolhido = clip ? j.BtnClip : j.BtnPrn;
            QPushButton *outro = clip ? j.BtnPrn : j.BtnClip;
            const QColor a = CorDeFundo(agora, QRect(escolhido->mapTo(&j, QPoint(0, 0)), escolhido->size()).adjusted(3, 3, -3, -3));
            const QColor b = CorDeFundo(agora, QRect(outro->mapTo(&j, QPoint(0, 0)), outro->size()).adjusted(3, 3, -3, -3));
            const double c = Contraste(a, b);
            QVERIFY2(c >= 3.0, qPrintable(QStringLiteral("%1 chosen: %2 against %3 = %4").arg(escolhido->objectName(), a.name(), b.name()).arg(c, 0, 'f', 2)));
        }
    }

    // The themes' arrows (pictures named by the style sheets and made by the program's own icon
    // factory) are drawn on drop-down lists and spin boxes, pointing the right way.
    void setas_data()
    {
        QTest::addColumn<QString>("aspecto");
        for (const QString &a : Temas::Disponiveis())
            QTest::newRow(qPrintable(a)) << a;
    }
    void setas()
    {
        QFETCH(QString, aspecto);
        QVERIFY(Temas::DefineTema(aspecto));
        QWidget janela;
        auto *lista = new QComboBox(&janela);
        lista->addItems({QStringLiteral("Livro"), QStringLiteral("Certidão")});
        lista->setGeometry(0, 0, 120, 22);
        auto *numero = new QSpinBox(&janela);
        numero->setRange(0, 10);
        numero->setValue(5);
        numero->setGeometry(0, 30, 60, 24);
        janela.resize(130, 60);
        const QImage imagem = janela.grab().toImage();

        const QList<int> listaSeta = LinhasDaSeta(imagem, QRect(120 - 16, 0, 16, 22));
        QVERIFY2(std::accumulate(listaSeta.cbegin(), listaSeta.cend(), 0) >= 8, qPrintable(aspecto));
        QVERIFY(ApontaParaBaixo(listaSeta));
        const QList<int> sobe = LinhasDaSeta(imagem, QRect(60 - 14, 30, 14, 12));
        const QList<int> desce = LinhasDaSeta(imagem, QRect(60 - 14, 42, 14, 12));
        QVERIFY2(std::accumulate(sobe.cbegin(), sobe.cend(), 0) >= 4, qPrintable(aspecto));
        QVERIFY2(std::accumulate(desce.cbegin(), desce.cend(), 0) >= 4, qPrintable(aspecto));
        QVERIFY(ApontaParaCima(sobe));
        QVERIFY(ApontaParaBaixo(desce));
    }

    // The factory behind the style sheets' pictures: a drawing's PNG files, at the size asked; a
    // name that is no drawing gives a null picture rather than a broken one.
    void fabricaDeIcones()
    {
        const QIcon seta(QStringLiteral(":/tema/seta-baixo.icone"));
        QVERIFY(!seta.isNull());
        QCOMPARE(seta.pixmap(QSize(9, 9), 1.0).toImage().convertToFormat(QImage::Format_ARGB32),
                 QImage(QStringLiteral(":/icones/seta-baixo-9.png")).convertToFormat(QImage::Format_ARGB32));
        QCOMPARE(seta.pixmap(QSize(7, 7), 2.0).size(), QSize(14, 14));
        QVERIFY(QIcon(QStringLiteral(":/tema/nenhum.icone")).isNull());
        // The file itself, as the style sheet reads it for its size: Qt's PNG reader through the
        // program's reader for the suffix.
        QImageReader leitor(QStringLiteral(":/tema/seta-cima.icone"));
        const QImage lida = leitor.read();
        QVERIFY2(!lida.isNull(), qPrintable(leitor.errorString()));
        QCOMPARE(lida.convertToFormat(QImage::Format_ARGB32),
                 QImage(QStringLiteral(":/icones/seta-cima-9.png")).convertToFormat(QImage::Format_ARGB32));
    }
};

QTEST_MAIN(TesteTemas)
#include "TesteTemas.moc"
