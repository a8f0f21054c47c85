// The application object: Qt's own texts in Portuguese and Brazilian numbers and dates from its
// creation on; an error that escapes an event handler reaches the general error report with its
// own text, and the program goes on.
#include "app/Aplicacao.h"
#include "plataforma/Erro.h"
#include "ui/CaixaMensagem.h"
#include "ui/Utilitarios.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {
class Lanca : public QObject {
public:
    int eventos = 0;
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User) {
            ++eventos;
            throw Erro(QStringLiteral("Falha de teste: ação não concluída"));
        }
        return QObject::event(e);
    }
};
}  // namespace

class TesteAplicacao : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { CaixaMensagemTeste::Ativa(); }
    void cleanupTestCase() { CaixaMensagemTeste::Desativa(); }

    // The standard buttons of a message box, as the theme's error box and the file dialogs show them.
    void botoesPadraoEmPortugues_data()
    {
        QTest::addColumn<int>("botao");
        QTest::addColumn<QString>("texto");
        QTest::newRow("Close") << int(QMessageBox::Close) << QStringLiteral("Fechar");
        QTest::newRow("Cancel") << int(QMessageBox::Cancel) << QStringLiteral("Cancelar");
        QTest::newRow("Yes") << int(QMessageBox::Yes) << QStringLiteral("&Sim");
        QTest::newRow("No") << int(QMessageBox::No) << QString::fromUtf8("&N\u00e3o");
        QTest::newRow("Save") << int(QMessageBox::Save) << QStringLiteral("Salvar");
    }
    void botoesPadraoEmPortugues()
    {
        QFETCH(int, botao);
        QFETCH(QString, texto);
        QMessageBox caixa(QMessageBox::Critical, QStringLiteral("Tavolin"), QStringLiteral("Texto"),
                          QMessageBox::StandardButton(botao));
        QVERIFY(caixa.button(QMessageBox::StandardButton(botao)));
        QCOMPARE(caixa.button(QMessageBox::StandardButton(botao))->text(), texto);
    }

    // The context menu of a field such as ED_Livro.
    void menuDeContextoEmPortugues()
    {
        QLineEdit campo;
        campo.setText(QStringLiteral("123"));
        campo.selectAll();
        std::unique_ptr<QMenu> menu(campo.createStandardContextMenu());
        QStringList textos;
        for (const QAction *acao : menu->actions())
            if (!acao->isSeparator())
                textos << acao->text().section(QLatin1Char('\t'), 0, 0);
        for (const char *esperado : {"&Desfazer", "&Refazer", "Recor&tar", "&Copiar", "C&olar", "Excluir", "Selecionar tudo"})
            QVERIFY2(textos.contains(QString::fromUtf8(esperado)), qPrintable(textos.join(QLatin1String(" | "))));
    }

    // Numbers and dates in the Brazilian form, whatever the system's locale (the tests run in C).
    void numerosEDatasBrasileiros()
    {
        QCOMPARE(FormataNumero(2, 1234567.891), QStringLiteral("1.234.567,89"));
        QCOMPARE(QLocale().toString(QDate(2026, 12, 3), QLocale::ShortFormat), QStringLiteral("03/12/2026"));
        QDateEdit data(QDate(2026, 12, 3));
        QCOMPARE(data.text(), QStringLiteral("03/12/2026"));
    }

    void erroNaoTratadoVaiAoRelatorio_data()
    {
        QTest::addColumn<bool>("postado");
        QTest::newRow("enviado") << false;
        QTest::newRow("postado") << true;
    }
    void erroNaoTratadoVaiAoRelatorio()
    {
        QFETCH(bool, postado);
        CaixaMensagemTeste::Limpa();
        Lanca alvo;
        if (postado) {
            QCoreApplication::postEvent(&alvo, new QEvent(QEvent::User));
            QCoreApplication::processEvents();
        } else {
            QEvent e(QEvent::User);
            QCoreApplication::sendEvent(&alvo, &e);
        }
        QCOMPARE(alvo.eventos, 1);
        const auto caixas = CaixaMensagemTeste::Registros();
        QCOMPARE(caixas.size(), 1);
        QCOMPARE(caixas[0].icone, QMessageBox::Critical);
        QCOMPARE(caixas[0].texto, QStringLiteral("Falha de teste: ação não concluída"));
    }
};

int main(int argc, char **argv)
{
    TAplicacao app(argc, argv);
    TesteAplicacao teste;
    return QTest::qExec(&teste, argc, argv);
}
#include "TesteAplicacao.moc"
