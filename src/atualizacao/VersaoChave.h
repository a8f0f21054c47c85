#pragma once
// The version key by which versions are compared: nine digits from the first three parts of a
// version text, compared as text.
#include <QString>

// "2.0.2.2005 - 16/03/2014" gives "002000002". Each of the first three parts, up to its closing
// ".", is padded on the left with "0" to three characters (a longer part stays whole); a part
// whose closing "." is missing is empty and gives "000". The build number and the comments never
// enter the key.
QString ChaveVersao(const QString &versaoTexto);

// The text order of keys: character by character by code, a proper beginning being the smaller.
// A version file's first line that is not in key form is compared the same way.
bool ChaveMaior(const QString &chave, const QString &outra);
