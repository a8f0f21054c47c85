// The program as the swap tests run it: the real start-up and main window, with every message box
// and question answered by the test seams ("no" to every question) and recorded, at the end, in
// the file named by TAVOLIN_TROCA_REGISTRO (one block per run: the arguments, then each text).
#include "app/Aplicacao.h"
#include "ui/CaixaMensagem.h"
#include "ui/uDispMsg.h"

#include <QFile>
#include <QTextStream>

int main(int argc, char **argv)
{
    TAplicacao app(argc, argv);
    CaixaMensagemTeste::Ativa();
    DispMsgTeste::Ativa();
    DispMsgTeste::Enfileira(QChar(u'N'));
    const int codigo = ExecutaPrograma(app);

    QFile registro(qEnvironmentVariable("TAVOLIN_TROCA_REGISTRO"));
    if (registro.open(QIODevice::Append)) {
        QTextStream s(&registro);
        s << "[run] " << QCoreApplication::arguments().mid(1).join(QLatin1Char(' ')) << "\n";
        for (const auto &c : CaixaMensagemTeste::Registros())
            s << "[box] " << c.texto << "\n";
        for (const auto &p : DispMsgTeste::Perguntas())
            s << "[question] " << p.texto << "\n";
    }
    return codigo;
}
