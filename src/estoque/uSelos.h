#pragma once
// The calls into the seal stock library (NerixGeral). Every wrapper is a no-op with an empty or
// false result while the library or its entry point is absent; none raises an error.
// Texts go to the library in Windows-1252, cut at 255 bytes.
#include <QString>
#include <QtGlobal>

// The next free seal in its raw form ("XBCD12345 ABC"); empty when there is none. An empty stock
// shows the warning box; an absent library shows nothing.
QString ObtemSelo(const QString &Usuario, const QString &Sistema, qint32 n);

// Confirms the use of a seal with the act's data; true exactly when the library answered 1.
bool ConfirmaUsoSelo(const QString &NumeroSelo, const QString &Aleatorio, const QString &Usuario,
                     qint64 NumeroRegistro, const QString &Livro, const QString &Folha,
                     const QString &Termo, const QString &Vazio, const QString &TipoAto,
                     qint32 Zero1, qint32 Zero2, const QString &CodigoCobranca);

// Hands a seal back to the stock (the first 9 characters of Selo go); true when the library answered 1.
bool CancelaSelo(const QString &Selo, const QString &Usuario);

// Finalises and unloads the library when it is loaded; failures of either step are ignored.
void FinalizaSelos();

// Whether the library is loaded (the binding made by CarregaDLLSelos).
bool BibliotecaSelosCarregada();
