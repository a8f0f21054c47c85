#pragma once
// The data module: the one connection to the office database and the shared queries.
// (Sketch of the contract other folders rely on; the data work completes it.)
#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QVariantList>

class TDM : public QObject {
    Q_OBJECT
public:
    // Runs DBBeforeConnect, opens the connection and SQL_Usuarios. Raises Erro on failure.
    explicit TDM(QObject *parent = nullptr);
    ~TDM() override;

    QStringList Params;  // the connection's parameter lines ("Database=...", "User_Name=...")

    void DBBeforeConnect();
    void Conecta();       // DBBeforeConnect, then open; raises Erro with the database's text
    void Desconecta();
    bool Conectado() const;

    qint64 NextGenerator(const QString &GenName);     // 0 on any failure, silently
    qint64 GetLastGenerator(const QString &GenName);  // 0 on any failure, silently

    // Closes the query, sets its statement, prepares, binds the values in order and opens it.
    void OpenSQL(QSqlQuery &query, const QString &sql, const QVariantList &valores = {});
    // Runs a statement that changes data on SQL_Tmp and commits it.
    void ExecSQL(const QString &sql, const QVariantList &valores = {});

    QSqlDatabase &db();
    QSqlQuery SQL_Tmp, SQL_Atos, SQL_Usuarios, SQL_Rastro;
};

// The program's data module, created at start-up by the connection steps.
extern TDM *DM;
