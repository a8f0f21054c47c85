#pragma once
// The data module: the one connection to the office database and the shared queries.
//
// The connection is Qt's QIBASE driver over the system's Firebird client. The database string
// (TConf.DB) is either "host:path" (a Firebird server) or a bare local path (the embedded engine).
// The account comes from the settings file, section [DB], keys User_Name and Password; when the
// file holds none the connection is made with empty credentials, which the embedded engine accepts
// (it takes the operating-system user) and a server refuses.
//
// Every statement takes outside values as bound parameters ('?'), runs under the wait cursor and
// is committed by itself as soon as it has run.
#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QVariantList>

class TDM : public QObject {
    Q_OBJECT
public:
    // Builds the parameter list, runs DBBeforeConnect, opens the connection and opens SQL_Usuarios
    // with "select * from usuarios". Raises Erro with the database's text on failure.
    explicit TDM(QObject *parent = nullptr);
    ~TDM() override;

    // The connection's parameter lines, "Name=value": User_Name, Password, Database, DriverID,
    // CharacterSet, VendorLib. Only User_Name, Password and Database are used to connect (the
    // driver always talks UTF-8 and the server converts to the database's WIN1252).
    QStringList Params;

    // Replaces the first line whose upper case begins with "DATABASE=" by "Database=" + TConf.DB
    // (unchanged), or appends that line when there is none. Runs before every connect.
    void DBBeforeConnect();
    void Conecta();       // DBBeforeConnect, then open; raises Erro with the database's text
    void Desconecta();    // closes the queries and the connection
    bool Conectado() const;

    qint64 NextGenerator(const QString &GenName);     // next value; 0 on any failure, silently
    qint64 GetLastGenerator(const QString &GenName);  // current value; 0 on any failure, silently

    // Closes the query, sets its statement, prepares, binds the values in order and opens it.
    // Raises Erro on any failure; the query is then closed.
    void OpenSQL(QSqlQuery &query, const QString &sql, const QVariantList &valores = {});
    // Closes the query and opens it again with the statement and values of its last OpenSQL.
    void Reabre(QSqlQuery &query);
    // Runs a statement that changes data on SQL_Tmp and commits it. Raises Erro on failure.
    // Returns the number of rows affected.
    int ExecSQL(const QString &sql, const QVariantList &valores = {});

    QSqlDatabase &db();
    QString NomeConexao() const { return m_nomeConexao; }

    QSqlQuery SQL_Tmp, SQL_Atos, SQL_Usuarios, SQL_Rastro;

private:
    QSqlQuery &Consulta(QSqlQuery &query);
    qint64 LeGerador(const QString &GenName, int incremento);

    QString m_nomeConexao;
    QSqlDatabase m_db;
    struct Ultimo {
        QString sql;
        QVariantList valores;
    };
    Ultimo m_ultimo[4];
    Ultimo *UltimoDe(QSqlQuery &query);
};

// The program's data module, created at start-up by the connection steps; null until then.
extern TDM *DM;

// The text the clerk sees for a database error: the database's own text, except for a character
// that the database's Windows-1252 cannot hold, which gets a plain explanation naming it.
QString TextoErroBanco(const QString &textoBanco, const QVariantList &valores = {});
// The first character of the text that Windows-1252 cannot hold; empty when there is none.
QString CaractereForaWin1252(const QString &texto);
