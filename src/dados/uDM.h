#pragma once
// The data module: the one connection to the office database and the shared queries.
//
// The connection is Qt's QIBASE driver over the system's Firebird client. The database string
// (TConf.DB) is either "host:path" (a Firebird server) or a bare local path (the embedded engine).
// The account comes from the settings file, section [DB], keys User_Name and Password; when the
// file holds none the connection is made with empty credentials, which the embedded engine accepts
// (it takes the operating-system user) and a server refuses.
//
// Every statement takes outside values as bound parameters ('?') and runs under the wait cursor.
// A statement that changes data runs in a transaction of its own whose commit is checked; a read
// fetches all its rows and ends its transaction, so nothing stays open while the program idles.
// When the server has gone away (restarted, the network cut) a statement reconnects once and is
// run again; the act insert first looks for the row it may already have committed.
#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QVariantList>
#include <map>
#include <memory>

namespace fb {
class Comando;
class Transacao;
}
struct FiltroRastro;
struct ResultadoConsulta;

class TDM : public QObject {
    Q_OBJECT
public:
    // Builds the parameter list, runs DBBeforeConnect and opens the connection. Raises Erro with
    // the database's text on failure.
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
    void Desconecta();    // closes the queries and the connection (no statement reopens it)
    bool Conectado() const;

    qint64 NextGenerator(const QString &GenName);     // next value; 0 on any failure, silently
    qint64 GetLastGenerator(const QString &GenName);  // current value; 0 on any failure, silently

    // Closes the query, sets its statement, prepares, binds the values in order, opens it and
    // fetches every row; the read's transaction has ended when it returns (the rows stay in the
    // query). Raises Erro on any failure; the query is then closed.
    void OpenSQL(QSqlQuery &query, const QString &sql, const QVariantList &valores = {});
    // SQL_Usuarios for the user registry: an open list is left as it is, with the rows of its
    // last search; a list not open (not read yet, or closed by a reconnection or a failed search)
    // is read whole (ID, NOME and LOGIN; the passwords stay unread). Raises Erro.
    void AbreUsuarios();
    // Closes the query and opens it again with the statement and values of its last OpenSQL.
    void Reabre(QSqlQuery &query);
    // Runs a statement that changes data in a transaction of its own and commits it, checked.
    // Returns the number of rows affected. Raises Erro on failure (nothing is then changed).
    // After a lost connection it runs once more: statements given here are updates and deletes
    // by key, or inserts with their own key, so a second run cannot write a row twice.
    int ExecSQL(const QString &sql, const QVariantList &valores = {});

    // The act's row in RASTRO: `valores` are Selo, Aleatorio, Usuario, Ato, TP_Custas, Livro,
    // Folha, Termo. The ID is drawn from GEN_RASTRO_ID inside the insert, prepared once per
    // connection, in one transaction with a checked commit; returns it. Raises Erro on failure.
    qint32 InsereRastro(const QVariantList &valores);

    // The recorded acts that match the filter, newest first, at most `limite` of them (ConsultaRastro.h).
    // Each form of the search is prepared once per connection; one read-only transaction. Raises
    // Erro on failure.
    ResultadoConsulta ConsultaRastro(const FiltroRastro &filtro, int limite);
    // The plan the server chose for that search (the indexes it reads).
    QString PlanoConsultaRastro(const FiltroRastro &filtro, int limite);

    // The declared length in characters of a text column; 0 when there is no such column.
    int LarguraColuna(const QString &tabela, const QString &coluna);

    QSqlDatabase &db();
    QString NomeConexao() const { return m_nomeConexao; }

    QSqlQuery SQL_Tmp, SQL_Atos, SQL_Usuarios, SQL_Rastro;

private:
    QSqlQuery &Consulta(QSqlQuery &query);
    qint64 LeGerador(const QString &GenName, int incremento);
    void AbreConsulta(QSqlQuery &query, const QString &sql, const QVariantList &valores);
    bool ConexaoCaiu();
    void Reconecta();
    void Fecha();  // closes the queries and the connection, nothing else
    bool m_perdida = false;  // the connection went away and is not back yet
    unsigned int Anexo() const;
    bool ExisteRastro(qint64 id);

    std::unique_ptr<fb::Comando> m_insereRastro;  // prepared on the current connection
    std::map<QString, std::unique_ptr<fb::Comando>> m_consultas;  // the searches, likewise
    fb::Comando &ComandoConsultaRastro(fb::Transacao &tr, const QString &sql);

    QString m_nomeConexao;
    QSqlDatabase m_db;
    struct Ultimo {
        QString sql;
        QVariantList valores;
    };
    Ultimo m_ultimo[4];
    Ultimo *UltimoDe(QSqlQuery &query);
};

// Text in SQL as Windows-1252 whatever the database's default character set: a database made by
// the original program has character set NONE and holds Windows-1252 bytes, which the connection's
// UTF-8 would otherwise take as they are (garbled both ways). On a WIN1252 database the casts
// change nothing.
//   ValorTexto()        "cast(? as varchar(n) character set win1252)", for values and comparisons
//   ColunaTexto("NOME") "cast(NOME as varchar(n) character set win1252) as NOME", for reads
QString ValorTexto(int largura = 255);
QString ColunaTexto(const QString &coluna, int largura = 255);

// The program's data module, created at start-up by the connection steps; null until then.
extern TDM *DM;

// The data module of the run, for a step that needs the database; throws Erro "Sem conexão com
// o banco de dados." when the start-up has not connected.
TDM &DMConectado();

// The text the clerk sees for a database error: the database's own text, except for a character
// that the database's Windows-1252 cannot hold, which gets a plain explanation naming it (with
// "try again" advice only when `podeRepetir`).
QString TextoErroBanco(const QString &textoBanco, const QVariantList &valores = {}, bool podeRepetir = true);
// The first character of the text that Windows-1252 cannot hold; empty when there is none.
QString CaractereForaWin1252(const QString &texto);
