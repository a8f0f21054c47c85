/*
 * Loads the update module on first use and hands out its function table. Modulo holds a mutex
 * across the first load and caches the table. Carrega tries each candidate folder in turn and
 * keeps the first library whose entry point returns a table of this program's version.
 */
#include "atualizacao/Transferencia.h"

#include "plataforma/Erro.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

#include <mutex>

namespace Transferencia {

namespace {

// Never unloaded: clients and the table stay valid until the program ends.
QLibrary *bibliotecaCarregada = nullptr;

const ModuloTransferencia *Carrega(QString *erro)
{
    QStringList pastas{QCoreApplication::applicationDirPath()};
#ifdef TAVOLIN_PASTA_MODULO_COMPILADO
    // Builds with tests: the test programs live in other folders than the module.
    pastas << QStringLiteral(TAVOLIN_PASTA_MODULO_COMPILADO);
#endif
    for (const QString &pasta : pastas) {
        auto *biblioteca = new QLibrary(QDir(pasta).filePath(QStringLiteral(TAVOLIN_ARQUIVO_TRANSFERENCIA)));
        if (!biblioteca->load()) {
            *erro = biblioteca->errorString();
            delete biblioteca;
            continue;
        }
        using Entrada = const ModuloTransferencia *(*)();
        const auto entrada = reinterpret_cast<Entrada>(biblioteca->resolve(TAVOLIN_ENTRADA_TRANSFERENCIA));
        const ModuloTransferencia *modulo = entrada ? entrada() : nullptr;
        if (modulo && modulo->versao == VersaoModuloTransferencia) {
            bibliotecaCarregada = biblioteca;
            return modulo;
        }
        *erro = QStringLiteral("%1 is not of this program's version").arg(biblioteca->fileName());
        // A library of another version is unloaded so that the next folder can be tried.
        biblioteca->unload();
        delete biblioteca;
    }
    return nullptr;
}

}  // namespace

const ModuloTransferencia &Modulo()
{
    static std::mutex trava;
    static const ModuloTransferencia *modulo = nullptr;
    const std::lock_guard<std::mutex> guarda(trava);
    // A failed load leaves the cache null, so the next call tries to load again.
    if (!modulo) {
        QString erro;
        modulo = Carrega(&erro);
        if (!modulo)
            throw Erro(QStringLiteral("The update module could not be loaded: %1").arg(erro));
    }
    return *modulo;
}

}  // namespace Transferencia
