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
    // The statements to run instead of the scripts carried in the program, when not empty.
    QStringList esquema;
    QStringList semente;
};

// Creates the database with DEFAULT CHARACTER SET WIN1252, runs the schema and the seed and adds
// the first user, each statement committed and checked. Refuses to overwrite an existing
// database. On failure removes what it made and raises Erro with the database's own reason.
void CriaBanco(const OpcoesCriaBanco &opcoes);

// Brings an existing database (one made by an older program) to what this program needs: text
// columns at least as wide as it writes (SENHA wide enough for a hash), RASTRO.DATA_HORA
// filled with the moment of the act, and the indexes of the seal history's searches. Only what is missing changes; returns what changed (empty
// when nothing had to). Raises Erro, with the database's reason, on failure.
QStringList AtualizaBanco(const OpcoesCriaBanco &opcoes);

// The statements of one of the carried scripts ("schema" or "seed"), in order.
QStringList ComandosScript(const QString &nome);
