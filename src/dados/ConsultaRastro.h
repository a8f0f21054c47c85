#pragma once
// The search of the recorded acts (RASTRO) behind the seal history window: by seal number, book,
// page, user and a range of days, any combination, newest first, a bounded number of rows.
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

// What the clerk filled in; an empty field (a null date) does not filter.
struct FiltroRastro {
    QString selo;     // the seal as the clerk types it ("XBCD-12345", "XBCD12345 ABC", "xbcd-123"): its start
    QString livro;    // the book, whole
    QString folha;    // the page, whole
    QString usuario;  // the user's name as recorded, whole
    QDate de;         // from this day on
    QDate ate;        // up to the end of this day
};

// One recorded act.
struct AtoRegistrado {
    qint64 id = 0;
    QString selo;       // the 9-character seal number
    QString aleatorio;  // its 3-character random code
    QString usuario;
    int ato = -1;       // the act's index in the act list; -1 when the row holds none
    QString custas;
    QString livro;
    QString folha;
    qint64 termo = 0;
    // The moment the row was written, as the database holds it (its clock; offset 0, no time zone:
    // date() and time() read as stored); invalid when the row holds none.
    QDateTime dataHora;

    // The raw seal text the seal commands worked with ("XBCD12345 ABC").
    QString SeloBruto() const { return selo + QLatin1Char(' ') + aleatorio; }
};

struct ResultadoConsulta {
    QList<AtoRegistrado> atos;  // newest first (moment, then record number, descending)
    bool haMais = false;        // more acts matched than the limit let through
};

// The statement and its values for a filter: only the filled-in fields become conditions, every
// value bound; texts compared in Windows-1252 whatever the database's character set. `limite`
// rows at most plus one, which tells that more matched.
struct ComandoConsulta {
    QString sql;
    QVariantList valores;
};
ComandoConsulta MontaConsultaRastro(const FiltroRastro &filtro, int limite);

// The seal filter as the column holds it: blanks, '-' and '|' dropped, upper case.
QString NormalizaSelo(const QString &selo);

// The names of the registered users, in alphabetical order, for the search's user field. Raises
// Erro on failure.
QStringList NomesUsuarios();
