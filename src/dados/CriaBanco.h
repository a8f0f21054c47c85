#pragma once
// Creating a Tavolin database: the schema and seed from db/ (carried in the program) and a first
// user whose password is stored hashed. Used by the command tavolin-criabanco and by the tests.
#include <QString>
#include <QStringList>

struct OpcoesCriaBanco {
    QString banco;        // "host:path" for a Firebird server, a bare local path for embedded
    QString usuarioDb;    // database account (empty: the operating-system user, embedded only)
    QString senhaDb;
    QString nome;         // the first user (none when login is empty)
    QString login;
    QString senha;
};

// Creates the database with DEFAULT CHARACTER SET WIN1252, runs the schema and the seed and adds
// the first user. Refuses to overwrite an existing database. Raises Erro with the reason.
void CriaBanco(const OpcoesCriaBanco &opcoes);

// The statements of one of the carried scripts ("schema" or "seed"), in order.
QStringList ComandosScript(const QString &nome);
