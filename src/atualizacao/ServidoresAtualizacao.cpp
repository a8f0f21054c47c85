/*
 * Builds a product's primary and secondary update servers from numbered keys of one settings
 * section, falling back to built-in hosts and ports. Le reads one numbered server, and
 * ServidoresAtualizacao picks which two numbers to read from the product name.
 */
#include "atualizacao/ServidoresAtualizacao.h"

#include "config/Configuracao.h"

const QString ServidorPadrao1 = QStringLiteral("ftp.nerixsistemas.com.br");
const QString ServidorPadrao2 = QStringLiteral("atualiza.nerixsistemas.com.br");
const QString ServidorPadrao3 = QStringLiteral("atualiza2.nerixsistemas.com.br");

namespace {

const QString Secao = QStringLiteral("ATUALIZACAO");

ServidorAtualizacao Le(int n, const QString &hostPadrao, int portaPadrao)
{
    const QString sufixo = QString::number(n);
    auto valor = [&](const char *chave, const QString &padrao) {
        return LeValorConfiguracao(Secao, QLatin1String(chave) + sufixo, padrao).trimmed();
    };
    ServidorAtualizacao s;
    s.host = valor("Servidor", hostPadrao);
    bool ok = false;
    const int porta = valor("Porta", QString::number(portaPadrao)).toInt(&ok);
    // A port that is not a number or lies outside 1 to 65535 falls back to the default; for
    // example "Porta2=70000" gives 8224.
    s.porta = ok && porta > 0 && porta < 65536 ? porta : portaPadrao;
    s.usr = valor("Usuario", QString());
    s.psw = valor("Senha", QString());
    return s;
}

}  // namespace

ParServidores ServidoresAtualizacao(const QString &nomeProduto)
{
    const QString produto = nomeProduto.toUpper();
    ParServidores par;
    // Upper-casing the name first makes this match ignore case.
    if (produto.contains(QStringLiteral("QUELO")) || produto.contains(QStringLiteral("TAVOLIN"))) {
        par.primario = Le(1, ServidorPadrao1, 21);
        par.secundario = Le(2, ServidorPadrao2, 8224);
    } else {
        par.primario = Le(2, ServidorPadrao2, 8224);
        par.secundario = Le(3, ServidorPadrao3, 8224);
    }
    return par;
}
