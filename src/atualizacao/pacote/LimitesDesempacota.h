#pragma once
// The bounds of the unpacking against archives made to fill the disk ("zip bombs"), and the
// unpacking with other bounds, for the tests.
#include "PacoteAtualizacao.h"

#include <QtGlobal>

namespace PacoteAtualizacao {

struct Limites {
    qint64 entradas = 10000;           // entries in one archive
    qint64 bytes = qint64(1) << 30;    // bytes written for all entries together (declared and real)
    qint64 tamanhoNome = 1024;         // bytes of one entry's name
};

Resultado DesempacotaComLimites(const QString &arquivoZip, const QString &pastaDestino, QString *detalhe,
                                const Limites &limites);

}  // namespace PacoteAtualizacao
