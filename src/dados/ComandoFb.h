#pragma once
// Statements that change data, run straight through the Firebird client on the attachment that
// Qt's QIBASE connection opened. Qt's driver forgets its transaction when a commit fails (the
// transaction then stays open on the server, holding its locks, until the program ends) and its
// automatic commit reports success for a refused commit; here every transaction is ours: it is
// committed and the result checked, or rolled back.
#include <QByteArray>
#include <QString>
#include <QDateTime>
#include <QList>
#include <QVariantList>
#include <functional>
#include <memory>

class QSqlDatabase;

namespace fb {

// A failure of the Firebird client: the server's text and whether the attachment itself is gone
// (the server stopped, the network cut), so that the caller may reconnect.
class Falha {
public:
    QString texto;
    bool conexaoPerdida = false;
};

// The client's attachment handle behind a Qt QIBASE connection; 0 when it is not open.
unsigned int Anexo(const QSqlDatabase &db);
// True when the attachment answers a short information request.
bool AnexoVivo(unsigned int anexo);

// For tests: the next commit goes through and its answer is then reported lost with the
// connection, as when the server or the network fails between a commit and its reply.
void PerdeRespostaDoProximoCommit();

class Transacao {
public:
    // Starts a transaction (read committed, waits on locks; read only when asked). Raises Falha.
    explicit Transacao(unsigned int anexo, bool soLeitura = false);
    ~Transacao();  // rolls back what was not committed
    Transacao(const Transacao &) = delete;
    Transacao &operator=(const Transacao &) = delete;

    // Commits and checks it. On failure the transaction is rolled back (when the attachment
    // still answers) and Falha is raised.
    void Confirma();
    void Desfaz();
    unsigned int *Handle() { return &m_tr; }
    unsigned int Anexo() const { return m_anexo; }

private:
    unsigned int m_anexo;
    unsigned int m_tr = 0;
};

// One prepared statement on an attachment; run as often as needed, in any transaction of it.
// A fetched row, read in place: column i as a whole number, a text, a moment.
class LinhaFb {
public:
    explicit LinhaFb(const void *descritor) : m_da(descritor) {}
    bool Nulo(int i) const;
    qint64 Inteiro(int i) const;   // 0 when null or not a number
    QString Texto(int i) const;    // empty when null or not a text
    // The moment as the database holds it (its clock, no time zone): a QDateTime with offset 0,
    // whose date and time read as stored; invalid when null.
    QDateTime Momento(int i) const;

private:
    const void *m_da;
};

class Comando {
public:
    // Prepares `sql` ("?" marks the values). Raises Falha.
    Comando(Transacao &tr, const QString &sql);
    ~Comando();
    Comando(const Comando &) = delete;
    Comando &operator=(const Comando &) = delete;

    // Runs it with the values in order (null, whole numbers, texts, booleans, dates and moments)
    // and returns the first row of what it returns (an insert's RETURNING, a singleton select),
    // empty when none. Raises Falha.
    QVariantList Executa(Transacao &tr, const QVariantList &valores);
    // Runs a select with the values and fetches at most `maximo` rows, handing each to `porLinha`
    // as it comes (no copy of the row); the cursor is closed when it returns. Returns the rows
    // fetched. Raises Falha.
    int Consulta(Transacao &tr, const QVariantList &valores, int maximo,
                 const std::function<void(const class LinhaFb &)> &porLinha);
    // The plan the server chose for the statement, as isql's SET PLAN shows it.
    QString Plano();
    // Rows inserted, updated and deleted by the last run.
    int LinhasAfetadas();
    unsigned int Anexo() const { return m_anexo; }

private:
    struct Dados;
    struct Valores;
    // Binds the values to the statement's input; true when it takes any.
    bool Liga(Valores &guarda, const QVariantList &valores);
    QVariantList LeLinha() const;
    std::unique_ptr<Dados> d;
    unsigned int m_anexo;
};

}  // namespace fb
