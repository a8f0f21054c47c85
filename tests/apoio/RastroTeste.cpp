/*
 * Reads every row of the RASTRO table through one query on the given connection. Each row becomes
 * a LinhaRastro, with each column converted by its position in the select list.
 */
#include "apoio/RastroTeste.h"

#include <QSqlQuery>
#include <QVariant>

QList<LinhaRastro> LeRastro(const QSqlDatabase &banco)
{
    QList<LinhaRastro> linhas;
    QSqlQuery q(banco);
    // The column order in this select fixes the indices 0 to 8 read below. A query that fails
    // yields the empty list, the same as an empty table.
    if (!q.exec(QStringLiteral("select ID, SELO, ALEATORIO, USUARIO, ATO, TP_CUSTAS, LIVRO, FOLHA, TERMO "
                               "from RASTRO order by ID")))
        return linhas;
    while (q.next()) {
        LinhaRastro l;
        l.id = q.value(0).toLongLong();
        l.selo = q.value(1).toString();
        l.aleatorio = q.value(2).toString();
        l.usuario = q.value(3).toString();
        l.ato = q.value(4).toInt();
        l.custas = q.value(5).toString();
        l.livro = q.value(6).toString();
        l.folha = q.value(7).toString();
        l.termo = q.value(8).toLongLong();
        linhas << l;
    }
    return linhas;
}
