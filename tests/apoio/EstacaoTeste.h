#pragma once
// A workstation's folders for a test: the program's folder KYV/Tavolin and the seal library's
// folder KYV/DLLs beside it, with the stand-in library (as just built) copied in, and the stock
// tool to load and read its stock.
//
//     const EstacaoTeste::Pastas e = EstacaoTeste::Cria(m_dir.path());
//     QVERIFY(e.valida());
//     QCOMPARE(EstacaoTeste::RodaFerramenta({"--ini", e.iniEstoque, "carrega", "XBCD00001-XBCD00005"}), 0);
//     DefinePastaPrograma(e.programa);
#include <QString>
#include <QStringList>

namespace EstacaoTeste {

struct Pastas {
    QString programa;    // <raiz>/KYV/Tavolin
    QString iniEstoque;  // <raiz>/KYV/DLLs/NerixGeral.ini, beside the library (written by the tool's first load)
    bool valida() const { return !programa.isEmpty(); }
};

// Makes both folders under `raiz` and copies the library in; every path empty when that fails.
Pastas Cria(const QString &raiz);

// Runs the stock tool (nerix-estoque) with the arguments: its exit code, -1 when it did not end
// normally within a minute; its standard output in `saida`.
int RodaFerramenta(const QStringList &argumentos, QString *saida = nullptr);

}  // namespace EstacaoTeste
