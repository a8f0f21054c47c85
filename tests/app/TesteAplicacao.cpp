// The application object: an error that escapes an event handler reaches the general error
// report with its own text, and the program goes on.
#include "app/Aplicacao.h"
#include "plataforma/Erro.h"
#include "ui/CaixaMensagem.h"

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
