/*
 * Refills the act list from the table ATOS, in order of description. The list is emptied first, so
 * it is left empty even when DM is null and Erro is thrown.
 */
#include "dados/Atos.h"

#include "plataforma/Erro.h"
#include "dados/uDM.h"

#include <QComboBox>
#include <QSqlRecord>

void CarregaAtos(QComboBox *CB_Atos)
{
    CB_Atos->clear();
    if (!DM)
        throw Erro(QStringLiteral("Não há conexão com o banco de dados."));
    DM->OpenSQL(DM->SQL_Atos, QStringLiteral("select %1 from atos order by descricao").arg(ColunaTexto(QStringLiteral("DESCRICAO"))));
    // The column's position is looked up once by name, before any row is read.
    const int coluna = DM->SQL_Atos.record().indexOf(QStringLiteral("Descricao"));
    while (DM->SQL_Atos.next())
        CB_Atos->addItem(DM->SQL_Atos.value(coluna).toString());
    if (CB_Atos->count() > 0)
        CB_Atos->setCurrentIndex(0);
}
