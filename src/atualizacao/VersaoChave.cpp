#include "atualizacao/VersaoChave.h"

#include "ui/Utilitarios.h"

QString ChaveVersao(const QString &versaoTexto)
{
    QString chave;
    qsizetype inicio = 0;
    for (int parte = 0; parte < 3; ++parte) {
        QString texto;
        const qsizetype ponto = inicio < versaoTexto.size() ? versaoTexto.indexOf(QLatin1Char('.'), inicio) : -1;
        if (ponto >= 0) {
            texto = versaoTexto.mid(inicio, ponto - inicio);
            inicio = ponto + 1;
        } else {
            // No closing "." for this part: it and every later part are empty.
            inicio = versaoTexto.size();
        }
        chave += PreencheEsquerda(texto, 3, QLatin1Char('0'));
    }
    return chave;
}

bool ChaveMaior(const QString &chave, const QString &outra)
{
    // QString's comparison is by UTF-16 code unit, the shorter proper beginning first.
    return QString::compare(chave, outra, Qt::CaseSensitive) > 0;
}
