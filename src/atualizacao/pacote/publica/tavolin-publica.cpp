// tavolin-publica: the maker's command for publishing a release of the program.
//
//   tavolin-publica chaves PREFIXO
//   tavolin-publica pacote PROGRAMA PASTA-SAIDA --chave PREFIXO.key
//   tavolin-publica verifica ARQUIVO ARQUIVO.sig CHAVE.pub
#include "PacoteAtualizacao.h"
#include "Publicacao.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>

namespace {

// The help text: printed to standard output for --help and to standard error, through uso,
// whenever the command line does not fit any command.
const char kAjuda[] =
    "uso: tavolin-publica COMANDO ...\n"
    "\n"
    "Publica uma versão do Tavolin: as atualizações só são instaladas quando o arquivo\n"
    "TAVOLIN.ZIP traz a assinatura da chave do fabricante, cuja parte pública é fixada\n"
    "no programa quando ele é compilado.\n"
    "\n"
    "  chaves PREFIXO\n"
    "      Cria o par de chaves do fabricante, uma vez só: PREFIXO.pub (chave pública,\n"
    "      64 caracteres hexadecimais) e PREFIXO.key (chave secreta, só o dono lê).\n"
    "      Nunca substitui uma chave existente. Guarde PREFIXO.key fora do servidor.\n"
    "      Compile o programa com:\n"
    "        cmake -DTAVOLIN_CHAVE_ATUALIZACAO=$(cat PREFIXO.pub) ...\n"
    "\n"
    "  pacote PROGRAMA PASTA-SAIDA --chave PREFIXO.key\n"
    "      A partir do programa compilado cria em PASTA-SAIDA os três arquivos da versão:\n"
    "        TAVOLIN.ZIP      o programa com o seu próprio nome (permissões mantidas)\n"
    "        TAVOLIN.ZIP.sig  a assinatura Ed25519 do TAVOLIN.ZIP (64 bytes)\n"
    "        TAVOLIN.Ver      a chave da versão do programa (ex.: 002000002 para 2.0.2.x)\n"
    "      Envie os três para a pasta inicial da conta de atualização dos dois servidores\n"
    "      (primário e secundário), TAVOLIN.Ver por último.\n"
    "\n"
    "  verifica ARQUIVO ARQUIVO.sig CHAVE.pub\n"
    "      Confere a assinatura de ARQUIVO com a chave pública. Sai com 0 quando confere\n"
    "      e 1 quando não confere.\n"
    "\n"
    "  --help\n"
    "      Mostra este texto.\n";

// Exit code 2 marks a badly formed command line, apart from the 1 that a command which ran and
// failed returns.
int uso(QTextStream &erro)
{
    erro << kAjuda;
    return 2;
}

}  // namespace

int main(int argc, char *argv[])
{
    QCoreApplication aplicacao(argc, argv);
    QTextStream saida(stdout);
    QTextStream erro(stderr);
    QStringList args = QCoreApplication::arguments().mid(1);

    // --help or -h anywhere on the line wins over any command, so "pacote X --help" only prints
    // the help.
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        saida << kAjuda;
        return 0;
    }
    if (args.isEmpty())
        return uso(erro);
    // takeFirst leaves only the command's operands in args, so the size checks below count
    // operands alone.
    const QString comando = args.takeFirst();

    // With any count other than one operand, "chaves" falls through to the usage text at the end.
    if (comando == QStringLiteral("chaves") && args.size() == 1) {
        QString texto;
        if (!Publicacao::CriaChaves(args[0], &texto)) {
            erro << "tavolin-publica: " << texto << Qt::endl;
            return 1;
        }
        saida << "Chaves criadas: " << args[0] << ".pub e " << args[0] << ".key" << Qt::endl;
        return 0;
    }

    if (comando == QStringLiteral("pacote")) {
        // --chave may stand anywhere among the operands: for "pacote P --chave K.key OUT" the pair
        // at index 1 is removed, leaving [P, OUT]; a --chave with no value after it gives the
        // usage text.
        const qsizetype opcao = args.indexOf(QStringLiteral("--chave"));
        if (opcao < 0 || opcao + 1 >= args.size())
            return uso(erro);
        const QString chave = args[opcao + 1];
        args.remove(opcao, 2);
        if (args.size() != 2)
            return uso(erro);
        Publicacao::Pacote pacote;
        QString texto;
        if (!Publicacao::CriaPacote(args[0], args[1], chave, &pacote, &texto)) {
            erro << "tavolin-publica: " << texto << Qt::endl;
            return 1;
        }
        // The public key is printed in hex, the same form as the ".pub" file, so the two can be
        // compared by eye.
        saida << "Versão " << pacote.textoVersao << " (chave " << pacote.chaveVersao << ")\n"
              << "Assinada com a chave pública " << pacote.chavePublica.toHex() << "\n"
              << "Arquivos TAVOLIN.ZIP, TAVOLIN.ZIP.sig e TAVOLIN.Ver gravados em " << args[1] << Qt::endl;
        return 0;
    }

    if (comando == QStringLiteral("verifica") && args.size() == 3) {
        const QByteArray chave = Publicacao::LeChavePublica(args[2]);
        // An empty key means the ".pub" file could not be read as a key; this is reported apart
        // from a signature that does not match.
        if (chave.isEmpty()) {
            erro << "tavolin-publica: " << args[2] << " não contém uma chave pública" << Qt::endl;
            return 1;
        }
        if (!PacoteAtualizacao::AssinaturaValida(args[0], args[1], chave)) {
            // A mismatch goes to standard output like a match; only the exit code, 1 or 0, tells
            // them apart.
            saida << "Assinatura NÃO confere: " << args[0] << Qt::endl;
            return 1;
        }
        saida << "Assinatura confere: " << args[0] << Qt::endl;
        return 0;
    }

    return uso(erro);
}
