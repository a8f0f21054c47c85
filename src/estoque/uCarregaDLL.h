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

// For tests: the routine that copies one file (CopiaArquivo unless replaced; an empty function
// restores it).
namespace CarregaDLLTeste {
using Copiador = std::function<bool(const QString &origem, const QString &destino)>;
void DefineCopiador(Copiador copiador);
}  // namespace CarregaDLLTeste
