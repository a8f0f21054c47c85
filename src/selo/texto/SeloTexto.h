#pragma once
// The two forms of a seal's text and the act fields' rules and codes.
#include <QString>

class QLineEdit;

// Display form of a raw seal text: "XBCD12345 ABC" gives "XBCD-12345 ABC".
QString FormataSelo(const QString &selo);

// Act type of an act by its description: "Escritura", "Procuração" and "Testamento" (blanks
// around and letter case aside) give themselves; any other act, or none, the empty text.
QString TipoDoAto(const QString &descricao);
// Charge code of RG_Cobranca's chosen button: "CC", "JG", "SC", "NH".
QString CodigoCobranca(int indice);

// Input rules of the act fields, attached to the main window's fields.
void AplicaRegraLivro(QLineEdit *campo);  // 10 characters, upper case, any Windows-1252 character
void AplicaRegraFolha(QLineEdit *campo);  // 4 characters: digits and V (v stored as V)
void AplicaRegraTermo(QLineEdit *campo);  // 9 characters: digits only
