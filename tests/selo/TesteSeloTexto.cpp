// The seal's display form, the act and charge codes, and the input rules of the book, page and
// term fields typed into real line edits.
#include "apoio/ServicoTeste.h"
#include "selo/texto/SeloTexto.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// Picks which input rule NovoCampo applies.
enum class Campo { Livro, Folha, Termo };

// Applies the rule to a new line edit, then shows, activates and focuses it so simulated keys
// reach it; the unique_ptr deletes it when the test ends.
std::unique_ptr<QLineEdit> NovoCampo(Campo campo)
{
    auto edit = std::make_unique<QLineEdit>();
    switch (campo) {
    case Campo::Livro:
        AplicaRegraLivro(edit.get());
        break;
    case Campo::Folha:
        AplicaRegraFolha(edit.get());
        break;
    case Campo::Termo:
        AplicaRegraTermo(edit.get());
        break;
    }
    edit->show();
    edit->activateWindow();
    edit->setFocus();
    return edit;
}

// Types the text a key at a time; keys beyond ASCII carry only their text, as from a layout
// that has them.
void Digita(QLineEdit *edit, const QString &texto)
{
    // ASCII characters go through keyClick as real keys; other characters are sent as Key_unknown
    // carrying only their text, so the rules have to judge them by text alone.
    for (QChar c : texto) {
        if (c.unicode() < 0x80)
            QTest::keyClick(edit, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

}  // namespace

// Registers Campo so it can be a QTest data column.
Q_DECLARE_METATYPE(Campo)

class TesteSeloTexto : public QObject {
    Q_OBJECT

private slots:
    void formataSelo_data()
    {
        QTest::addColumn<QString>("bruto");
        QTest::addColumn<QString>("exibido");

        // The display form is four characters, a hyphen, five characters, a blank and a
        // three-character code, after blanks, hyphens and bars are removed; " X-B|C D12 345 - A|BC
        // " therefore becomes "XBCD-12345 ABC".
        QTest::newRow("separado por branco") << "XBCD12345 ABC" << "XBCD-12345 ABC";
        QTest::newRow("separado por barra") << "XBCD12345|ABC" << "XBCD-12345 ABC";
        QTest::newRow("já na forma de exibição") << "XBCD-12345 ABC" << "XBCD-12345 ABC";
        QTest::newRow("oito caracteres") << "ABC-12345" << "ABC-12345";
        QTest::newRow("vazio") << "" << "- ";
        QTest::newRow("além do 12º caractere") << "XBCD12345 ABCDEF" << "XBCD-12345 ABC";
        QTest::newRow("curto") << "XBC" << "XBC- ";
        QTest::newRow("sem código") << "XBCD12345" << "XBCD-12345 ";
        QTest::newRow("brancos e hífens em toda parte") << " X-B|C D12 345 - A|BC " << "XBCD-12345 ABC";
    }

    void formataSelo()
    {
        QFETCH(QString, bruto);
        QFETCH(QString, exibido);
        QCOMPARE(FormataSelo(bruto), exibido);
        // Formatting a display form again must not change it.
        QCOMPARE(FormataSelo(FormataSelo(bruto)), FormataSelo(bruto));
    }

    void tipoDoAto_data()
    {
        QTest::addColumn<QString>("descricao");
        QTest::addColumn<QString>("tipo");
        QTest::newRow("nenhum") << "" << "";
        QTest::newRow("Escritura") << "Escritura" << "Escritura";
        QTest::newRow("Procuração") << "Procuração" << "Procuração";
        QTest::newRow("Testamento") << "Testamento" << "Testamento";
        // An office's own acts sort among the three and must not take their types.
        QTest::newRow("Apostila") << "Apostila" << "";
        QTest::newRow("Ata Notarial") << "Ata Notarial" << "";
        QTest::newRow("Reconhecimento") << "Reconhecimento de Firma" << "";
        QTest::newRow("parecido") << "Escritura de Compra e Venda" << "";
        // Letter case and surrounding blanks are ignored, but only an exact match to one of the
        // three names gives a type.
        QTest::newRow("maiúsculas e brancos") << "  PROCURAÇÃO " << "Procuração";
    }

    void tipoDoAto()
    {
        QFETCH(QString, descricao);
        QFETCH(QString, tipo);
        QCOMPARE(TipoDoAto(descricao), tipo);
    }

    void codigoCobranca_data()
    {
        QTest::addColumn<int>("indice");
        QTest::addColumn<QString>("codigo");
        // Each charge index from 0 to 3 maps to its two-letter code.
        QTest::newRow("Com custas") << 0 << "CC";
        QTest::newRow("Justiça Gratuita") << 1 << "JG";
        QTest::newRow("Sem custas") << 2 << "SC";
        QTest::newRow("NIHIL") << 3 << "NH";
    }

    void codigoCobranca()
    {
        QFETCH(int, indice);
        QFETCH(QString, codigo);
        QCOMPARE(CodigoCobranca(indice), codigo);
    }

    void formaDosCampos()
    {
        auto livro = NovoCampo(Campo::Livro);
        auto folha = NovoCampo(Campo::Folha);
        auto termo = NovoCampo(Campo::Termo);
        // Book holds up to 10 characters, page 4 and term 9; page and term are right-aligned.
        QCOMPARE(livro->maxLength(), 10);
        QCOMPARE(folha->maxLength(), 4);
        QCOMPARE(termo->maxLength(), 9);
        QVERIFY(folha->alignment() & Qt::AlignRight);
        QVERIFY(termo->alignment() & Qt::AlignRight);
    }

    void digitacao_data()
    {
        QTest::addColumn<Campo>("campo");
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("fica");

        // The page field takes only digits and V, turns v into upper case and refuses a fifth
        // character.
        QTest::newRow("folha 0 1 2 v") << Campo::Folha << "012v" << "012V";
        QTest::newRow("folha quinto recusado") << Campo::Folha << "012v3" << "012V";
        QTest::newRow("folha letras e sinais") << Campo::Folha << "1aB-x.+ 2/Z,w3" << "123";
        QTest::newRow("folha V maiúsculo") << Campo::Folha << "V1" << "V1";
        // Characters above U+00FF, such as €, Ω and Arabic digits, are dropped from page and term.
        QTest::newRow("folha acima de 255") << Campo::Folha << QString::fromUtf8("1€Ω٣2") << "12";
        QTest::newRow("folha acentos latinos") << Campo::Folha << QString::fromUtf8("1çé2") << "12";
        // The term field takes digits only, so a V is refused there.
        QTest::newRow("termo letras sinais brancos") << Campo::Termo << "1a -+,.B2 3" << "123";
        QTest::newRow("termo décimo recusado") << Campo::Termo << "1234567890" << "123456789";
        QTest::newRow("termo V recusado") << Campo::Termo << "1v2V" << "12";
        QTest::newRow("termo acima de 255") << Campo::Termo << QString::fromUtf8("4€٣5") << "45";
        // The book field upper-cases what it takes, ç included, and refuses an eleventh character.
        QTest::newRow("livro maiúsculas") << Campo::Livro << QString::fromUtf8("a-1 çb") << QString::fromUtf8("A-1 ÇB");
        QTest::newRow("livro décimo primeiro recusado") << Campo::Livro << "abcdefghijk" << "ABCDEFGHIJ";
        // Only what the database's Windows-1252 holds; an upper case outside it keeps the letter.
        QTest::newRow("livro micro fica micro") << Campo::Livro << QString::fromUtf8("12µ") << QString::fromUtf8("12µ");
        // ÿ becomes Ÿ because Windows-1252 holds Ÿ, and € stays because Windows-1252 holds it too.
        QTest::newRow("livro ÿ vira Ÿ") << Campo::Livro << QString::fromUtf8("ÿ€") << QString::fromUtf8("Ÿ€");
        // Greek, Arabic and Polish letters are not in Windows-1252, so only the digits stay.
        QTest::newRow("livro fora do Windows-1252") << Campo::Livro << QString::fromUtf8("1Ω2Μ3٣ł") << "123";
    }

    void digitacao()
    {
        QFETCH(Campo, campo);
        QFETCH(QString, digitado);
        QFETCH(QString, fica);
        auto edit = NovoCampo(campo);
        Digita(edit.get(), digitado);
        QCOMPARE(edit->text(), fica);
    }

    // Return, Enter and Tab add nothing, and later typing still reaches the field, giving "123".
    void enterNaoEntra()
    {
        auto termo = NovoCampo(Campo::Termo);
        QTest::keyClicks(termo.get(), "12");
        QTest::keyClick(termo.get(), Qt::Key_Return);
        QTest::keyClick(termo.get(), Qt::Key_Enter);
        QTest::keyClick(termo.get(), Qt::Key_Tab);
        QTest::keyClicks(termo.get(), "3");
        QCOMPARE(termo->text(), QStringLiteral("123"));
    }

    // Backspace, Home, undo and replacing a selection behave as in a plain line edit.
    void edicaoNormal()
    {
        auto folha = NovoCampo(Campo::Folha);
        QTest::keyClicks(folha.get(), "123v");
        QTest::keyClick(folha.get(), Qt::Key_Backspace);
        QCOMPARE(folha->text(), QStringLiteral("123"));
        QTest::keyClick(folha.get(), Qt::Key_Home);
        QTest::keyClicks(folha.get(), "v");
        QCOMPARE(folha->text(), QStringLiteral("V123"));
        QTest::keyClick(folha.get(), Qt::Key_Z, Qt::ControlModifier);  // undo of the V
        QCOMPARE(folha->text(), QStringLiteral("123"));
        folha->selectAll();
        QTest::keyClicks(folha.get(), "9");
        QCOMPARE(folha->text(), QStringLiteral("9"));

        auto livro = NovoCampo(Campo::Livro);
        QTest::keyClicks(livro.get(), "ab");
        QTest::keyClick(livro.get(), Qt::Key_Left);
        QTest::keyClicks(livro.get(), "x");
        // The x goes between the two letters and is upper-cased; the cursor stays right after it
        // at 2 instead of jumping to the end.
        QCOMPARE(livro->text(), QStringLiteral("AXB"));
        QCOMPARE(livro->cursorPosition(), 2);
    }

    void colagem_data()
    {
        QTest::addColumn<Campo>("campo");
        QTest::addColumn<QString>("colado");
        QTest::addColumn<QString>("fica");

        // A paste is filtered first and then cut to the length limit: "f. 12 v 345" keeps "12V345"
        // and ends as "12V3".
        QTest::newRow("folha") << Campo::Folha << "a1b2v3c" << "12V3";
        QTest::newRow("folha cabe quatro") << Campo::Folha << "f. 12 v 345" << "12V3";
        QTest::newRow("termo só dígitos") << Campo::Termo << "Termo nº 12.345\n" << "12345";
        QTest::newRow("termo cabe nove") << Campo::Termo << "abc123456789012" << "123456789";
        QTest::newRow("livro") << Campo::Livro << "livro 2-b" << "LIVRO 2-B";
        // Line breaks and tabs are dropped from a pasted book.
        QTest::newRow("livro sem quebras de linha") << Campo::Livro << "12\r\nb\t" << "12B";
        // µ is in Windows-1252 and stays; Greek Μ and the emoji are not, so they are dropped.
        QTest::newRow("livro fora do Windows-1252") << Campo::Livro << QString::fromUtf8("aµΜ😀b") << QString::fromUtf8("AµB");
    }

    void colagem()
    {
        QFETCH(Campo, campo);
        QFETCH(QString, colado);
        QFETCH(QString, fica);
        auto edit = NovoCampo(campo);
        QApplication::clipboard()->setText(colado);
        // The clipboard is read back to confirm this platform kept the text before Ctrl+V relies
        // on it.
        EXIGE_SERVICO(QApplication::clipboard()->text() == colado, "this platform has no clipboard");
        QTest::keyClick(edit.get(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(edit->text(), fica);
    }

    void colagemPeloMenu()
    {
        auto termo = NovoCampo(Campo::Termo);
        QApplication::clipboard()->setText(QStringLiteral("abc123456789012"));
        EXIGE_SERVICO(QApplication::clipboard()->text() == QStringLiteral("abc123456789012"),
                      "this platform has no clipboard");
        bool achou = false;
        // The timer callback looks for the open popup and triggers its Paste action, matched by
        // Qt's translated "&Paste" prefix; it does nothing if no popup is open.
        QTimer::singleShot(0, this, [&achou] {
            QWidget *popup = QApplication::activePopupWidget();
            if (!popup)
                return;
            for (QAction *acao : popup->actions())
                if (acao->text().startsWith(QCoreApplication::translate("QLineEdit", "&Paste"))) {
                    achou = true;
                    acao->trigger();
                }
            popup->close();
        });
        // A mouse context-menu event at local point (2,2) with the matching global point, as a
        // right-click would send.
        QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(2, 2), termo->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(termo.get(), &menu);
        QVERIFY(achou);
        // Pasting from the menu goes through the same filter: 15 characters become the 9 digits
        // that fit.
        QCOMPARE(termo->text(), QStringLiteral("123456789"));
    }

    void textoSemTecla()
    {
        // Text that comes in without a key (an input method, a drop) follows the same rules.
        auto folha = NovoCampo(Campo::Folha);
        // insert() bypasses the keys, yet "1v" still becomes "1V" and a later "x" is refused.
        folha->insert(QStringLiteral("1v"));
        QCOMPARE(folha->text(), QStringLiteral("1V"));
        folha->insert(QStringLiteral("x"));
        QCOMPARE(folha->text(), QStringLiteral("1V"));
        auto livro = NovoCampo(Campo::Livro);
        livro->insert(QStringLiteral("ab"));
        QCOMPARE(livro->text(), QStringLiteral("AB"));
    }
};

QTEST_MAIN(TesteSeloTexto)
#include "TesteSeloTexto.moc"
