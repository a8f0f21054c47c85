#pragma once
// Finding, copying from the server and loading the seal stock library.
#include <QString>
#include <QtGlobal>
#include <functional>

// Loads the seal stock library from the "DLLs" folder beside the program's folder (in the user's
// data folder for an installed program, plataforma::PastaBaseDLLs), fetching it
// first from the same folder on the server when the workstation does not have it yet; binds its
// entry points and sets CodigoSistema to codigo + 1. Start-up calls it with 7 and TConf.CaminhoServer.
void CarregaDLLSelos(qint32 codigo, const QString &caminhoServer);

// The program's folder that the local "DLLs" folder is taken from: the running program's folder
// unless one was set (tests cannot move their own program).
void DefinePastaPrograma(const QString &pasta);
QString PastaPrograma();

// The local folder: the parent of the program's folder + "DLLs" + separator.
QString PastaLocalDLLs(const QString &pastaPrograma);
// The server folder for a server path, as a path this system can open; empty when the server
// path is empty. Host form SERVIDOR:C:\KYV\Tavolin\Tavolin.fdb gives the share \\SERVIDOR\C\KYV\DLLs\;
// the folder forms \\SERVIDOR\KYV\Tavolin\ and F:\KYV\Tavolin\ give the DLLs folder beside their
// last folder (\\SERVIDOR\KYV\DLLs\, F:\KYV\DLLs\).
QString PastaServidorDLLs(const QString &caminhoServer);

// This platform's file name for a file of the copying table named in its Windows form
// ("NerixGeral.dll" gives "libNerixGeral.so" on Linux; "NerixGeral.ini" stays).
QString NomeArquivoDLL(const QString &nomeWindows);

// One run of the copying table from the server folder to the local folder; its outcome.
bool CopiaDLLsSelos(const QString &pastaServidor, const QString &pastaLocal);

// Whether the library is reached through the bridge program (nerix-ponte) instead of being loaded
// into the program. Settings file, section [Selos]:
//   Ponte=Sim | Não | Auto (the default): Auto loads the library directly, except on Windows
//     when the library's PE header gives another bitness than the program's (the maker's 32-bit
//     library and a 64-bit program).
//   ProgramaPonte=path of the bridge (default: nerix-ponte beside the program).
//   EsperaPonte=seconds a call through the bridge may take before it counts as hung (default 60).
enum class ModoPonte { Auto, Sempre, Nunca };
ModoPonte LeModoPonte(const QString &valor);
struct ConfiguracaoPonte {
    ModoPonte modo = ModoPonte::Auto;
    QString programa;
    int esperaMs = 60000;
};
ConfiguracaoPonte LeConfiguracaoPonte();
// 32 or 64 from a Windows program file's PE header; 0 for any other file.
int BitsArquivoPE(const QString &caminho);
bool UsaPonte(ModoPonte modo, const QString &biblioteca, bool windows, int bitsPrograma);

// For tests: the routine that copies one file (CopiaArquivo unless replaced; an empty function
// restores it).
namespace CarregaDLLTeste {
using Copiador = std::function<bool(const QString &origem, const QString &destino)>;
void DefineCopiador(Copiador copiador);
}  // namespace CarregaDLLTeste
