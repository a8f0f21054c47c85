#pragma once
// The act list of the main window, filled from the table ATOS.
class QComboBox;

// Empties the list, opens "select * from atos order by descricao" in DM->SQL_Atos, adds each
// row's DESCRICAO in order and selects the first item when there is one. Raises Erro on a
// database error.
void CarregaAtos(QComboBox *CB_Atos);
