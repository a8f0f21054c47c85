// One act's database work through the data module (TDM::InsereRastro: the insert prepared once per
// connection, the number drawn inside it, one transaction with a checked commit) against its
// floor: the same insert prepared once and committed, written straight on the Firebird client.
// Embedded (a local file) and through the Firebird server on 127.0.0.1 when it runs
// (scripts/services/firebird.sh start; SYSDBA's password from TAVOLIN_DB_SENHA, else the setup's).
#include "config/Configuracao.h"
#include "dados/CriaBanco.h"
#include "dados/uDM.h"
#include "plataforma/Erro.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpSocket>
#include <QTemporaryDir>

#include "PisoFirebird.h"
#include "RelatorioComPiso.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>

namespace {

QVariantList Valores()
{
    return {QStringLiteral("XBCD12345"), QStringLiteral("ABC"), QStringLiteral("Bench"), 0, QStringLiteral("CC"),
            QStringLiteral("12"), QStringLiteral("034V"), 5};
}

struct Banco {
    std::unique_ptr<TDM> dm;
    std::unique_ptr<PisoFirebird> piso;
    QString erro;
};
std::map<std::string, Banco> bancos;

void RegistraAto(benchmark::State &state, const std::string &modo)
{
    Banco &b = bancos[modo];
    if (!b.dm) {
        state.SkipWithError(b.erro.toUtf8().constData());
        return;
    }
    try {
        for (auto _ : state)
            b.dm->InsereRastro(Valores());
    } catch (const Erro &e) {  // e.g. the server went away in the middle of the run
        state.SkipWithError(e.texto().toUtf8().constData());
    }
}

void Piso(benchmark::State &state, const std::string &modo)
{
    Banco &b = bancos[modo];
    if (!b.dm) {
        state.SkipWithError(b.erro.toUtf8().constData());
        return;
    }
    if (!b.piso->Pronto()) {
        state.SkipWithError(b.piso->Erro().toUtf8().constData());
        return;
    }
    for (auto _ : state) {
        if (!b.piso->Insere()) {
            state.SkipWithError(b.piso->Erro().toUtf8().constData());
            return;
        }
    }
}

void Prepara(const std::string &modo, const QString &banco, const QString &usuario, const QString &senha)
{
    Banco &b = bancos[modo];
    try {
        OpcoesCriaBanco o;
        o.banco = banco;
        o.usuarioDb = usuario;
        o.senhaDb = senha;
        CriaBanco(o);
        TConf.DB = banco;
        b.dm = std::make_unique<TDM>();
        b.piso = std::make_unique<PisoFirebird>(banco, usuario, senha);
    } catch (const Erro &e) {
        b.erro = e.texto();
    }
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);

    QTemporaryDir pasta(QStringLiteral("/tmp/tavolin-bench-XXXXXX"));
    // The server runs as its own user and creates its file itself.
    QFile::setPermissions(pasta.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
    DefineArquivoConfiguracao(pasta.filePath(QStringLiteral("Tavolin.ini")));
    const QString senha = qEnvironmentVariable("TAVOLIN_DB_SENHA", QStringLiteral("pivotlamp"));
    GravaValorConfiguracao(QStringLiteral("DB"), QStringLiteral("User_Name"), QStringLiteral("sysdba"));
    GravaValorConfiguracao(QStringLiteral("DB"), QStringLiteral("Password"), senha);

    Prepara("embutido", pasta.filePath(QStringLiteral("embutido.fdb")), QStringLiteral("sysdba"), senha);
    QTcpSocket s;
    s.connectToHost(QStringLiteral("127.0.0.1"), 3050);
    if (s.waitForConnected(2000))
        Prepara("servidor", QStringLiteral("127.0.0.1:") + pasta.filePath(QStringLiteral("servidor.fdb")),
                QStringLiteral("sysdba"), senha);
    else
        bancos["servidor"].erro = QStringLiteral("no Firebird server on 127.0.0.1:3050");

    for (const std::string modo : {"embutido", "servidor"}) {
        benchmark::RegisterBenchmark(("RegistraAto/" + modo).c_str(), RegistraAto, modo);
        benchmark::RegisterBenchmark(("Piso/" + modo).c_str(), Piso, modo);
    }
    const int resultado = ExecutaComPiso(
        argc, argv, {{"RegistraAto/embutido", "Piso/embutido"}, {"RegistraAto/servidor", "Piso/servidor"}});
    bancos.clear();
    return resultado;
}
