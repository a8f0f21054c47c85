/*
 * Creates a new database in its own temporary folder and, if asked, connects the global data
 * module to it. Cria keeps each folder in a static list so the file outlives the call, and puts
 * any failure text in a static string that UltimoErro returns. Conecta calls Cria, then replaces
 * DM.
 */
#include "BancoTeste.h"

#include "config/Configuracao.h"
#include "dados/CriaBanco.h"
#include "dados/uDM.h"
#include "plataforma/Erro.h"

#include <QDir>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace {

// The folders live until the test program ends.
std::vector<std::unique_ptr<QTemporaryDir>> &Pastas()
{
    // Static, so every folder lives until the program's statics are destroyed when it exits.
    static std::vector<std::unique_ptr<QTemporaryDir>> pastas;
    return pastas;
}

QString &Erro_()
{
    static QString erro;
    return erro;
}

}  // namespace

namespace BancoTeste {

QString UltimoErro() { return Erro_(); }

QString Cria(const Usuario &primeiro)
{
    // Cleared first, so UltimoErro reports only this call's failure.
    Erro_().clear();
    auto pasta = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/tavolin-banco-XXXXXX"));
    if (!pasta->isValid()) {
        Erro_() = QStringLiteral("Pasta temporária: ") + pasta->errorString();
        return {};
    }
    OpcoesCriaBanco o;
    o.banco = pasta->filePath(QStringLiteral("Tavolin.fdb"));
    o.nome = primeiro.nome;
    o.login = primeiro.login;
    o.senha = primeiro.senha;
    try {
        CriaBanco(o);
    } catch (const Erro &e) {
        Erro_() = e.texto();
        return {};
    }
    TConf.DB = o.banco;
    // Kept only on success; on either early return the local unique_ptr deletes the folder.
    Pastas().push_back(std::move(pasta));
    return o.banco;
}

TDM *Conecta(const Usuario &primeiro)
{
    if (Cria(primeiro).isEmpty())
        return nullptr;
    // The old module goes first, and DM stays null if the new constructor throws.
    delete DM;
    DM = nullptr;
    try {
        DM = new TDM();
    } catch (const Erro &e) {
        Erro_() = e.texto();
        return nullptr;
    }
    return DM;
}

}  // namespace BancoTeste
