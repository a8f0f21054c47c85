#pragma once
// Where the office database lives: read from the settings of the maker's sibling products
// (Quelo, Bravik) on this workstation, and turned into the system's own CaminhoServer and DB.
#include <QString>

// Reads a sibling's settings file (read only, never written). An empty path means the product's
// default place, the folder named after the product beside the program's own folder. Sets
// TConf.CaminhoServer to its work folder (with a trailing backslash) and TConf.DB to its database
// string whenever the file exists; true when that work folder holds the product's settings file.
bool LeIniQuelo(const QString &path);
bool LeIniBravik(const QString &path);

// Tries Quelo at its default and fixed places, then Bravik at both. Without success
// CaminhoServer is empty and DB is back to the value it had before, so the start-up never
// connects to a sibling product's own database.
bool DetectaServidor();

// The cut of a path: drops the last name (after the last backslash or colon) and then keeps up to
// and including the last backslash left. "\\S\KYV\Quelo\" gives "\\S\KYV\"; "S:C:\KYV\Q\Q.FDB" gives
// "S:C:\KYV\".
QString CortaCaminho(const QString &s);

// After a sibling was found: CaminhoServer := cut + "Tavolin\", DB := cut(DB) + "Tavolin\Tavolin.fdb".
void DerivaLocalizacao();

// The places the readers look at. The program's folder is written without a trailing separator;
// the fixed places are Windows paths ("C:\KYV\Quelo\Quelo.ini"), opened through the platform's
// path mapping. Tests point them at temporary folders; an empty argument restores the default.
void DefineLocaisIrmaos(const QString &pastaPrograma, const QString &fixoQuelo, const QString &fixoBravik);
QString LocalPadraoQuelo();
QString LocalPadraoBravik();
QString LocalFixoQuelo();
QString LocalFixoBravik();

// Reads one value of an INI file written by a Windows program, through the same reader as the
// settings file (ArquivoIni: any of its encodings and line ends, names without regard to case,
// enclosing quotes dropped). `existe` tells whether the file could be read at all.
QString LeValorIniExterno(const QString &arquivo, const QString &secao, const QString &chave, bool *existe = nullptr);
