#pragma once
// The RASTRO rows a test reads back after a seal, in the order they were recorded.
#include <QList>
#include <QSqlDatabase>
#include <QString>

struct LinhaRastro {
    qint64 id = 0;
    QString selo, aleatorio, usuario, custas, livro, folha;
    int ato = 0;
    qint64 termo = 0;
};

// Every row of RASTRO on `banco`, by ID; empty when the table cannot be read.
QList<LinhaRastro> LeRastro(const QSqlDatabase &banco);
