// The plain system message boxes.
#include "ui/CaixaMensagem.h"

#include "ui/Diario.h"
#include "ui/JanelaPrincipal.h"

#include <QAbstractButton>
#include <QApplication>

namespace {

struct EstadoTeste {
    bool ativo = false;
    QList<QMessageBox::StandardButton> fila;
    QList<CaixaMensagemTeste::Registro> registros;
};

EstadoTeste &teste()
{
    static EstadoTeste e;
    return e;
}

// The button of lowest value among the given ones.
QMessageBox::StandardButton primeiroBotao(QMessageBox::StandardButtons botoes)
{
    for (quint32 bit = 1; bit != 0; bit <<= 1) {
        if (botoes.testFlag(QMessageBox::StandardButton(bit)))
            return QMessageBox::StandardButton(bit);
    }
    return QMessageBox::NoButton;
}

}  // namespace

namespace CaixaMensagem {

QMessageBox::StandardButton Mostra(QMessageBox::Icon icone, const QString &titulo, const QString &texto,
                                   QMessageBox::StandardButtons botoes, bool primeiroPlano)
{
    const QString legenda = titulo.isEmpty() ? QApplication::applicationDisplayName() : titulo;
    // Every box but a question tells the clerk of a failure or a notice: the log keeps it.
    if (icone != QMessageBox::Question)
        Diario::Mensagem(icone == QMessageBox::Critical, legenda, texto);
    EstadoTeste &t = teste();
    if (t.ativo) {
        t.registros.append({icone, legenda, texto, botoes});
        return t.fila.isEmpty() ? primeiroBotao(botoes) : t.fila.takeFirst();
    }

    // The system's texts break lines with "\r\n" or "\r"; the box shows them as plain text.
    QString mostrado = texto;
    mostrado.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    mostrado.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Owned by the modal window in front (the print window stays on top), so the box opens above it.
    QWidget *dono = QApplication::activeModalWidget();
    QMessageBox caixa(icone, legenda, mostrado, botoes, dono ? dono : JanelaPrincipal());
    caixa.setTextFormat(Qt::PlainText);
    if (primeiroPlano)
        caixa.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    caixa.show();
    if (primeiroPlano) {
        caixa.raise();
        caixa.activateWindow();
    }
    caixa.exec();
    QAbstractButton *pressionado = caixa.clickedButton();
    return pressionado ? caixa.standardButton(pressionado) : QMessageBox::NoButton;
}

}  // namespace CaixaMensagem

namespace CaixaMensagemTeste {

void Ativa()
{
    teste().ativo = true;
}

void Desativa()
{
    teste().ativo = false;
}

bool Ativo()
{
    return teste().ativo;
}

void Enfileira(QMessageBox::StandardButton resposta)
{
    teste().fila.append(resposta);
}

QList<Registro> Registros()
{
    return teste().registros;
}

void Limpa()
{
    teste().registros.clear();
    teste().fila.clear();
}

}  // namespace CaixaMensagemTeste
