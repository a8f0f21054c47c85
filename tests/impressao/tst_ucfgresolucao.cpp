// The resolution dialog: its controls, the limits 72..600 on OK, and nothing written on cancel.
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "config/Configuracao.h"
#include "impressao/CampoInteiro.h"
#include "impressao/uCfgResolucao.h"

namespace {

// Runs the action on the dialog once it is the active modal window.
void NoDialogo(const std::function<void(TFrmResolucao *)> &acao)
{
    // A zero-delay timer fires only once an event loop runs, and here that is the loop of the
    // modal dialog that MnuResolucaoClick opens, so the action runs while the dialog is on screen
    // and before that call returns.
    QTimer::singleShot(0, [acao] {
        auto *d = qobject_cast<TFrmResolucao *>(QApplication::activeModalWidget());
        // QVERIFY inside the lambda only returns from the lambda: with no dialog found the action
        // is skipped and the failure is recorded, but the calling test function goes on.
        QVERIFY(d);
        acao(d);
    });
}

// A file that cannot be opened reads as an empty array, so comparing before and after also works
// when nothing was ever written.
QByteArray Conteudo(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

class TesteResolucao : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test function: a new settings file in the temporary directory, default
    // settings, and a resolution of 200, which the dialog must show when it opens and which the
    // "letters refused" row expects to be kept.
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_ini = m_dir.filePath(QStringLiteral("Tavolin.ini"));
        // The file is removed so that values written by an earlier test or data row do not carry
        // over into this one.
        QFile::remove(m_ini);
        DefineArquivoConfiguracao(m_ini);
        TConf = TConfiguracao();
        TConf.ResolucaoSelo = 200;
    }

    void controles()
    {
        TFrmResolucao d;
        QCOMPARE(d.windowTitle(), QString::fromUtf8("Resolu\u00e7\u00e3o do Selo"));
        QCOMPARE(d.size(), QSize(279, 184));
        QCOMPARE(d.font().pixelSize(), 11);
        QCOMPARE(d.Label1->text(), QString::fromUtf8("Especifique a resolu\u00e7\u00e3o do celo que ser\u00e1 gerado para a "
                                                     "\u00e1rea de transfer\u00eancia. O valor padr\u00e3o \u00e9 150."));
        QVERIFY(d.Label1->wordWrap());
        QCOMPARE(d.Label2->text(), QString::fromUtf8("Resolu\u00e7\u00e3o:"));
        QCOMPARE(d.Resolucao->size(), QSize(65, 22));
        QCOMPARE(d.Resolucao->x(), 116);
        QCOMPARE(d.Resolucao->minimo(), 72);
        QCOMPARE(d.Resolucao->maximo(), 600);
        QCOMPARE(d.BitBtn1->text(), QStringLiteral("OK"));
        QVERIFY(d.BitBtn1->isDefault());
        QCOMPARE(d.BitBtn1->geometry(), QRect(53, 13, 80, 33));
        QCOMPARE(d.BitBtn2->text(), QStringLiteral("Cancela"));
        QCOMPARE(d.BitBtn2->geometry(), QRect(145, 13, 80, 33));
        QCOMPARE(d.Panel1->geometry(), QRect(0, 124, 279, 60));
        QCOMPARE(d.objectName(), QStringLiteral("FrmResolucao"));
        QCOMPARE(d.Resolucao->objectName(), QStringLiteral("Resolucao"));
    }

    // Every text shows whole at the program's fonts, with or without a theme's style sheet: the
    // explanation down to its last line ("150."), and "Resolução:" not covered by the field.
    void textosVisiveis_data()
    {
        QTest::addColumn<QString>("folha");
        QTest::newRow("aspecto do sistema") << QString();
        QTest::newRow("com tema") << QStringLiteral("QWidget { color: #202020; } QSpinBox { padding: 1px 15px 1px 3px; }");
    }
    void textosVisiveis()
    {
        QFETCH(QString, folha);
        qApp->setStyleSheet(folha);
        TFrmResolucao d;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        const QRect texto = d.Label1->geometry();
        // The label's area is built from its size hint rather than its geometry, so the check
        // covers the width its text needs even if the layout gives the label less room.
        const QRect rotulo(d.Label2->pos(), d.Label2->sizeHint());
        const QRect campo = d.Resolucao->geometry();
        // The geometry is read while the style sheet is active, then the sheet is cleared before
        // the checks, so a failed check does not leave the theme on for the next row or test.
        qApp->setStyleSheet(QString());
        // heightForWidth at the label's actual width gives the height the wrapped text needs; if
        // the label has less, the last line ("150.") is cut off.
        QVERIFY2(d.Label1->heightForWidth(texto.width()) <= texto.height(),
                 qPrintable(QStringLiteral("needs %1, has %2").arg(d.Label1->heightForWidth(texto.width())).arg(texto.height())));
        QVERIFY(d.rect().contains(texto));
        QVERIFY(!rotulo.intersects(campo));
        QVERIFY(rotulo.right() < campo.left());
        QVERIFY(rotulo.left() >= 0);
        QVERIFY(!texto.intersects(campo) && !texto.intersects(rotulo));
        QVERIFY(campo.bottom() < d.Panel1->y());
        QVERIFY(rotulo.bottom() < d.Panel1->y());
    }

    void ok_data()
    {
        // Each row is typed text and the value expected in memory and in the file: above 600
        // becomes 600, below 72 or empty becomes 72, and "abc" keeps the shown 200.
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<int>("gravado");
        QTest::newRow("within") << QStringLiteral("300") << 300;
        QTest::newRow("above") << QStringLiteral("1000") << 600;
        QTest::newRow("below") << QStringLiteral("50") << 72;
        QTest::newRow("empty") << QString() << 72;
        QTest::newRow("letters refused") << QStringLiteral("abc") << 200;
        QTest::newRow("upper limit") << QStringLiteral("600") << 600;
        QTest::newRow("lower limit") << QStringLiteral("72") << 72;
    }
    void ok()
    {
        QFETCH(QString, digitado);
        QFETCH(int, gravado);
        bool mostrou = false;
        NoDialogo([&](TFrmResolucao *d) {
            // Records that the dialog opened showing the configured 200; the test checks it after
            // the dialog closes.
            mostrou = d->Resolucao->text() == QStringLiteral("200");
            QLineEdit *campo = d->Resolucao->findChild<QLineEdit *>();
            campo->selectAll();
            // Delete after selectAll empties the field, which is what lets undo() in the letters
            // case bring back "200".
            QTest::keyClick(campo, Qt::Key_Delete);
            if (digitado == QStringLiteral("abc")) {
                campo->undo();  // back to the shown value, then letters that the field refuses
                QTest::keyClicks(campo, digitado);
                QCOMPARE(campo->text(), QStringLiteral("200"));
            } else {
                QTest::keyClicks(campo, digitado);
                QCOMPARE(campo->text(), digitado);
            }
            // Return in the field confirms the dialog, the same as OK, which is the default
            // button.
            QTest::keyClick(d->Resolucao, Qt::Key_Return);
        });
        // MnuResolucaoClick returns true when the dialog is accepted; the cancel test expects
        // false.
        QVERIFY(MnuResolucaoClick(nullptr));
        QVERIFY(mostrou);
        QCOMPARE(TConf.ResolucaoSelo, gravado);
        // The chosen value must reach both the settings in memory and the GERAL section of the
        // file.
        QCOMPARE(LeValorConfiguracao(QStringLiteral("GERAL"), QStringLiteral("ResolucaoSelo"), QString()),
                 QString::number(gravado));
    }

    void restauradoGuardaODigitado()
    {
        // Restoring the dialog from the task bar is not a new showing: the typed value stays.
        NoDialogo([](TFrmResolucao *d) {
            QLineEdit *campo = d->Resolucao->findChild<QLineEdit *>();
            campo->selectAll();
            QTest::keyClicks(campo, QStringLiteral("300"));
            // Minimising and then restoring must not reload the configured 200 over what was
            // typed.
            d->setWindowState(Qt::WindowMinimized);
            d->setWindowState(Qt::WindowNoState);
            QCOMPARE(campo->text(), QStringLiteral("300"));
            d->BitBtn1->click();
        });
        QVERIFY(MnuResolucaoClick(nullptr));
        QCOMPARE(TConf.ResolucaoSelo, 300);
    }

    void setasFicamNosLimites()
    {
        // Starting at the upper limit: Up stays at 600, Down moves to 599, and OK saves 599.
        TConf.ResolucaoSelo = 600;
        NoDialogo([](TFrmResolucao *d) {
            QTest::keyClick(d->Resolucao, Qt::Key_Up);
            QCOMPARE(d->Resolucao->valorLimitado(), 600);
            QTest::keyClick(d->Resolucao, Qt::Key_Down);
            QCOMPARE(d->Resolucao->valorLimitado(), 599);
            d->BitBtn1->click();
        });
        QVERIFY(MnuResolucaoClick(nullptr));
        QCOMPARE(TConf.ResolucaoSelo, 599);
    }

    void cancela_data()
    {
        QTest::addColumn<int>("modo");
        QTest::newRow("Cancela") << 0;
        QTest::newRow("Escape in the field") << 1;
        QTest::newRow("closing the window") << 2;
        QTest::newRow("Enter on Cancela") << 3;
    }
    void cancela()
    {
        QFETCH(int, modo);
        // A settings file that exists: it must stay byte for byte.
        GravaValorConfiguracao(QStringLiteral("GERAL"), QStringLiteral("ResolucaoSelo"), QStringLiteral("200"));
        // Snapshot of the file's bytes after the write, compared at the end to show that the
        // cancelled dialog wrote nothing.
        const QByteArray antes = Conteudo(m_ini);
        NoDialogo([modo](TFrmResolucao *d) {
            QLineEdit *campo = d->Resolucao->findChild<QLineEdit *>();
            campo->selectAll();
            QTest::keyClicks(campo, QStringLiteral("400"));
            // Modes 0 to 3 match the data rows: the Cancela button, Escape in the field, closing
            // the window, Return on a focused Cancela.
            if (modo == 0)
                d->BitBtn2->click();
            else if (modo == 1)
                QTest::keyClick(d->Resolucao, Qt::Key_Escape);
            else if (modo == 2)
                d->close();
            else {
                // With Cancela focused, Return must press Cancela and not the default OK button,
                // even though "400" is in the field.
                d->BitBtn2->setFocus();
                QTest::keyClick(d->BitBtn2, Qt::Key_Return);
            }
        });
        // Every cancel path returns false and leaves the 200 in memory.
        QVERIFY(!MnuResolucaoClick(nullptr));
        QCOMPARE(TConf.ResolucaoSelo, 200);
        QCOMPARE(Conteudo(m_ini), antes);
    }

private:
    // One temporary directory serves every test function for the object's whole life; init removes
    // the file inside it before each test.
    QTemporaryDir m_dir;
    QString m_ini;
};

QTEST_MAIN(TesteResolucao)
#include "tst_ucfgresolucao.moc"
