#pragma once
// Small routines shared by the whole program.
#include <QLocale>
#include <QString>
#include <QtGlobal>

// Puts fill characters in front of the text up to the width; never cuts the text.
QString PreencheEsquerda(const QString &texto, int largura, QChar preenche);
// Plain decimal text, "-" for negatives, no separators.
QString Int64ParaTexto(qint64 valor);
// Fixed-point text with the separators of the program's locale (Brazilian: "," decimal, "." thousands);
// decimals above 15 count as 15.
QString FormataNumero(int decimais, double valor);
// The same with the separators of the given locale.
QString FormataNumero(int decimais, double valor, const QLocale &local);
// The text without any occurrence of the character.
QString RemoveCaractere(QChar c, const QString &texto);
// Waits on the millisecond tick counter, asleep; the calling thread processes nothing meanwhile.
void Aguarda(quint32 milissegundos);
// Copies the whole source over the destination; true when every byte of the source was written.
// The destination is replaced at once (a new file renamed over it) with the source's permissions;
// when the copy fails the old destination stays as it was. Raises Erro when the source cannot be
// opened or the destination cannot be created.
bool CopiaArquivo(const QString &origem, const QString &destino);
// The program file's version text: FileVersion, then " - " and Comments when present.
QString VersaoArquivo(const QString &caminhoPrograma);
