// tavolin-criabanco: creates a Tavolin database (schema, seed and a first user) and, on request,
// points a settings file at it.
#include "config/Configuracao.h"
#include "dados/CriaBanco.h"
#include "dados/PastaTravasFb.h"
#include "plataforma/Erro.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    PreparaPastaTravasFb();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tavolin-criabanco"));
    QTextStream err(stderr);

    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "Cria um banco de dados do Tavolin: um caminho local (motor embutido) ou servidor:caminho.\n"
        "A senha do primeiro usuário e a do banco também podem vir das variáveis TAVOLIN_SENHA e "
        "TAVOLIN_DB_SENHA."));
    p.addHelpOption();
    p.addPositionalArgument(QStringLiteral("banco"), QStringLiteral("caminho local ou servidor:caminho"));
    const QCommandLineOption optUsuarioDb(QStringLiteral("db-usuario"), QStringLiteral("conta do banco de dados"), QStringLiteral("usuario"));
    const QCommandLineOption optSenhaDb(QStringLiteral("db-senha"), QStringLiteral("senha da conta do banco de dados"), QStringLiteral("senha"));
    const QCommandLineOption optNome(QStringLiteral("nome"), QStringLiteral("nome do primeiro usuário (até 30)"), QStringLiteral("nome"));
    const QCommandLineOption optLogin(QStringLiteral("login"), QStringLiteral("login do primeiro usuário (até 10)"), QStringLiteral("login"));
    const QCommandLineOption optSenha(QStringLiteral("senha"), QStringLiteral("senha do primeiro usuário (até 10)"), QStringLiteral("senha"));
    const QCommandLineOption optIni(QStringLiteral("ini"),
                                    QStringLiteral("arquivo de configuração (Tavolin.ini) que passa a apontar para o banco "
                                                   "([GERAL] DB), com a conta em [DB] User_Name e Password"),
                                    QStringLiteral("arquivo"));
    const QCommandLineOption optCaminho(QStringLiteral("caminho-servidor"),
                                        QStringLiteral("com --ini, grava também [GERAL] CaminhoServer"),
                                        QStringLiteral("caminho"));
    const QCommandLineOption optAtualiza(QStringLiteral("atualiza"),
                                         QStringLiteral("em vez de criar, atualiza um banco existente (larguras das colunas, "
                                                        "momento do ato e índices da consulta de selos em RASTRO); rodar de novo não muda nada"));
    p.addOptions({optUsuarioDb, optSenhaDb, optNome, optLogin, optSenha, optIni, optCaminho, optAtualiza});
    p.process(app);
    // Exactly one positional argument, the database, is required; with none or several the help
    // goes to stderr and the exit code is 2, apart from the 1 used when creation or update fails.
    if (p.positionalArguments().size() != 1) {
        err << p.helpText();
        return 2;
    }

    OpcoesCriaBanco o;
    o.banco = p.positionalArguments().first();
    o.usuarioDb = p.value(optUsuarioDb);
    // An explicit --db-senha wins even when it is empty; TAVOLIN_DB_SENHA is read only when the
    // option is absent. The user's password below follows the same rule with TAVOLIN_SENHA.
    o.senhaDb = p.isSet(optSenhaDb) ? p.value(optSenhaDb) : qEnvironmentVariable("TAVOLIN_DB_SENHA");
    o.login = p.value(optLogin);
    o.senha = p.isSet(optSenha) ? p.value(optSenha) : qEnvironmentVariable("TAVOLIN_SENHA");
    // Without --nome the first user's name is the login, so --login joao gives the name joao.
    o.nome = p.isSet(optNome) ? p.value(optNome) : o.login;
    // --atualiza takes this path only and returns from it. --ini and --caminho-servidor are parsed
    // but not written here, and the "criado" line is not printed.
    if (p.isSet(optAtualiza)) {
        try {
            // Each returned string is one change made. An empty list means the database already
            // matched, and that is still a success with exit 0.
            const QStringList feitas = AtualizaBanco(o);
            QTextStream out(stdout);
            if (feitas.isEmpty())
                out << "O banco de dados já está atualizado: nada mudou." << Qt::endl;
            for (const QString &f : feitas)
                out << f << Qt::endl;
        } catch (const Erro &e) {
            err << e.texto() << Qt::endl;
            return 1;
        }
        return 0;
    }
    try {
        // The settings are written only after CriaBanco returns without throwing, so a failed
        // creation leaves the --ini file untouched.
        CriaBanco(o);
        if (p.isSet(optIni)) {
            // The settings file is switched to the --ini path before the three values are written.
            // The account goes to [DB] and the database to [GERAL] DB.
            DefineArquivoConfiguracao(p.value(optIni));
            GravaValorConfiguracao(QStringLiteral("DB"), QStringLiteral("User_Name"), o.usuarioDb);
            GravaValorConfiguracao(QStringLiteral("DB"), QStringLiteral("Password"), o.senhaDb);
            GravaValorConfiguracao(QStringLiteral("GERAL"), QStringLiteral("DB"), o.banco);
            // --caminho-servidor without --ini is accepted and ignored.
            if (p.isSet(optCaminho))
                GravaValorConfiguracao(QStringLiteral("GERAL"), QStringLiteral("CaminhoServer"), p.value(optCaminho));
        }
    } catch (const Erro &e) {
        // Any Erro, from creation or from writing the settings, ends with its text on stderr and
        // exit 1. The success line on stdout comes only after both have finished.
        err << e.texto() << Qt::endl;
        return 1;
    }
    QTextStream(stdout) << "Banco de dados criado: " << o.banco << Qt::endl;
    return 0;
}
