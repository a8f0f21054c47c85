#include "atualizacao/TrocaPrograma.h"

#include "atualizacao/VersaoChave.h"
#include "plataforma/Erro.h"
#include "plataforma/Plataforma.h"
#include "ui/CaixaMensagem.h"
#include "ui/Utilitarios.h"
#include "ui/uDispMsg.h"
#include "ui/uWait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

const QString TextoPastaSemGravacao = QStringLiteral(
    "A nova versão não pode ser instalada: a pasta do programa (%1) não permite gravação.\r"
    "Peça a quem administra este computador que libere a pasta e atualize de novo.");

namespace {

QString PastaUpdate(const QString &programa)
{
    return QFileInfo(programa).absolutePath() + QStringLiteral("/Update/");
}

void Mensagem(const QString &texto)
{
    CaixaMensagem::Mostra(QMessageBox::NoIcon, QString(), texto);
}

// The folder lets a file be created and renamed over the program file.
bool PastaGravavel(const QString &pasta)
{
    const QFileInfo info(pasta);
    return info.isDir() && info.isWritable();
}

// The new file's bytes are on the disk before it takes the old file's name.
bool Sincroniza(const QString &caminho)
{
#ifdef Q_OS_WIN
    Q_UNUSED(caminho);
    return true;
#else
    const int fd = ::open(QFile::encodeName(caminho).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
#endif
}

// Replaces the destination in one step.
bool RenomeiaPorCima(const QString &origem, const QString &destino)
{
#ifdef Q_OS_WIN
    return MoveFileExW(reinterpret_cast<LPCWSTR>(origem.utf16()), reinterpret_cast<LPCWSTR>(destino.utf16()),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
#else
    return std::rename(QFile::encodeName(origem).constData(), QFile::encodeName(destino).constData()) == 0;
#endif
}

// One try: the new file beside the old one, then renamed over it.
bool CopiaUmaVez(const QString &proprio, const QString &alvo)
{
    const QFileInfo info(alvo);
    const QString novo = info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".novo");
    QFile::remove(novo);
    bool ok = false;
    try {
        ok = CopiaArquivo(proprio, novo);
    } catch (...) {
        QFile::remove(novo);
        throw;
    }
    if (ok && info.exists())
        ok = QFile::setPermissions(novo, QFile::permissions(alvo));
    ok = ok && Sincroniza(novo);
    ok = ok && RenomeiaPorCima(novo, alvo);
    if (!ok)
        QFile::remove(novo);
    return ok;
}

}  // namespace

TipoExecucao TipoDaExecucao(const QStringList &argumentos, const QString &proprio, QString *alvo)
{
    if (argumentos.size() < 2)
        return TipoExecucao::Normal;
    const QString primeiro = argumentos.at(1);
    if (primeiro.toUpper() == QStringLiteral("@ASF"))
        return TipoExecucao::Atualizado;
    // The copier's marker: an absolute path to a program file (X:\...EXE on Windows).
    const QFileInfo info(primeiro);
    const QString copiador = PastaUpdate(primeiro) + QLatin1Char('@') + info.fileName();
    if (QDir::isAbsolutePath(primeiro) && info.isFile() && info.isExecutable()
        && QFileInfo(proprio).canonicalFilePath() == QFileInfo(copiador).canonicalFilePath()) {
        if (alvo)
            *alvo = primeiro;
        return TipoExecucao::Copiador;
    }
    return TipoExecucao::Normal;
}

bool TemAtualizacaoBaixada(const QString &programa)
{
    const QString atual = VersaoArquivo(programa);
    if (atual.isEmpty()) {
        Aviso(QStringLiteral("Erro na verificação da atualização do sistema."), false);
        return false;
    }
    const QString chaveAtual = ChaveVersao(atual);
    const QString novo = VersaoArquivo(QDir::current().filePath(QStringLiteral("Update/") + QFileInfo(programa).fileName()));
    const QString chaveNova = novo.isEmpty() ? QString() : ChaveVersao(novo);
    return ChaveMaior(chaveNova, chaveAtual);
}

bool AplicaAtualizacao(const QString &programa)
{
    if (!TemAtualizacaoBaixada(programa))
        return false;
    const QFileInfo info(programa);
    // The copier will write beside the program and rename over it: without that right nothing
    // is started, and the clerk is told instead of meeting a half-done update.
    if (!PastaGravavel(info.absolutePath())) {
        Mensagem(TextoPastaSemGravacao.arg(QDir::toNativeSeparators(info.absolutePath())));
        return false;
    }
    const QString pasta = PastaUpdate(programa);
    const QString copiador = pasta + QLatin1Char('@') + info.fileName();
    // The move and the launch report nothing.
    QFile::remove(copiador);
    QFile::rename(pasta + info.fileName(), copiador);
    plataforma::IniciaPrograma(copiador, {info.absoluteFilePath()}, true);
    return true;
}

bool CopiaPorCima(const QString &proprio, const QString &alvo)
{
    if (CopiaUmaVez(proprio, alvo))
        return true;
    Aguarda(2000);
    return CopiaUmaVez(proprio, alvo);
}

void ExecutaCopiador(const QString &proprio, const QString &alvo)
{
    MostraEspera(QStringLiteral("ATUALIZANDO VERSÃO..."));
    struct Fecha {
        ~Fecha() { FechaEspera(); }
    } fecha;
    Aguarda(2000);  // so that the old program can end
    const bool copiou = CopiaPorCima(proprio, alvo);
    FechaEspera();
    if (copiou)
        plataforma::IniciaPrograma(alvo, {QStringLiteral("@ASF")}, false);
    else
        Mensagem(QStringLiteral("Erro na atualização do sistema..."));
}

void ConcluiAtualizacao(const QString &programa)
{
    Mensagem(QStringLiteral("Sistema atualizado para a versão\r") + VersaoArquivo(programa));
    QFile::remove(PastaUpdate(programa) + QLatin1Char('@') + QFileInfo(programa).fileName());
}
