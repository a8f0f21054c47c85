#pragma once
// A fresh embedded Firebird database for a test class, made from db/ (schema and seed: tables
// USUARIOS, RASTRO, ATOS, generator GEN_RASTRO_ID, the acts "Escritura", "Procuração",
// "Testamento") with one first user whose password is stored hashed.
//
//     void initTestCase() {
//         const QString banco = BancoTeste::Cria();          // also sets TConf.DB
//         QVERIFY2(!banco.isEmpty(), qPrintable(BancoTeste::UltimoErro()));
//         DM = new TDM();                                   // or BancoTeste::Conecta()
//     }
//     void cleanupTestCase() { delete DM; }
//
// The database lives in a new temporary folder removed when the test program ends. The embedded
// engine needs no server and no account: TDM reads the account from the settings file's [DB]
// section and an empty one is fine (the tables are granted to every user). Linking: the library
// `apoio` gets `dados` (which creates the database) from tests/dados/CMakeLists.txt, so a test
// that uses this helper links `apoio` only.
#include <QString>

class TDM;

namespace BancoTeste {

struct Usuario {
    QString nome = QStringLiteral("Administrador");
    QString login = QStringLiteral("ADMIN");  // upper case, at most 10
    QString senha = QStringLiteral("ADMIN");  // upper case, at most 10
};

// Creates "<temporary folder>/Tavolin.fdb" with the first user (none when its login is empty),
// sets TConf.DB to its path and returns it. Empty on failure; UltimoErro() tells why.
QString Cria(const Usuario &primeiro = Usuario());
QString UltimoErro();

// Cria, then replaces the global DM with a new data module connected to the new database.
// Null on failure (UltimoErro() tells why).
TDM *Conecta(const Usuario &primeiro = Usuario());

}  // namespace BancoTeste
