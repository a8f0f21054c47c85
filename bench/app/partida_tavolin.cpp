// The program's start-up up to the first paint of the login window: the program's own entry
// (style, title, main window, first showing with the settings, the connection and the seal stock
// library, first activation), ended as soon as the login window has been painted. Prints the peak
// resident memory.
//
//   partida_tavolin PASTA_DO_PROGRAMA     (its Tavolin.ini and ../DLLs are used)
#include "app/Aplicacao.h"
#include "config/Configuracao.h"
#include "estoque/uCarregaDLL.h"

#include "PrimeiraPintura.h"

int main(int argc, char **argv)
{
    TAplicacao app(argc, argv);
    if (QCoreApplication::arguments().size() != 2)
        return 2;
    const QString pasta = QCoreApplication::arguments().at(1);
    DefinePastaPrograma(pasta);
    DefineArquivoConfiguracao(pasta + QStringLiteral("/Tavolin.ini"));

    PrimeiraPintura login("TFrmSenha");
    ExecutaPrograma(app);
    if (!login.pintou())
        return 1;  // the program ended before its login window (no database, no library?)
    InformaPicoMemoria();
    return 0;
}
