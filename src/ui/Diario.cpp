// The workstation's log.
#include "ui/Diario.h"

#include "plataforma/Plataforma.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSysInfo>

#include <utility>

namespace {

struct Estado {
    QMutex trava;
    QString arquivo;
    std::function<QString()> usuario;
    qint64 limite = 1024 * 1024;
    int copias = 5;
    QString estacao = QSysInfo::machineHostName();
};

Estado &estado()
{
    static Estado e;
    return e;
}

// A line stays one line, and short enough for one small write.
constexpr int MaximoEvento = 2000;

QString UmaLinha(QString texto)
{
    texto.replace(QLatin1String("\r\n"), QLatin1String(" / "));
    texto.replace(QLatin1Char('\r'), QLatin1String(" / "));
    texto.replace(QLatin1Char('\n'), QLatin1String(" / "));
    for (QChar &c : texto)
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    if (texto.size() > MaximoEvento)
        texto = texto.left(MaximoEvento) + QStringLiteral("…");
    return texto;
}

// "<file>.1" … "<file>.<copias>": the oldest goes, each moves one up, the file becomes ".1".
// Under a lock file and only when the file is still over the bound, so two programs that reach
// the bound together rotate once.
void Roda(const Estado &e)
{
    QLockFile lock(e.arquivo + QStringLiteral(".trava"));
    if (!lock.tryLock(200))
        return;  // another program is rotating; the next line tries again
    if (QFileInfo(e.arquivo).size() < e.limite)
        return;
    const auto copia = [&](int n) { return e.arquivo + QLatin1Char('.') + QString::number(n); };
    QFile::remove(copia(e.copias));
    for (int n = e.copias - 1; n >= 1; --n)
        QFile::rename(copia(n), copia(n + 1));
    if (e.copias > 0)
        QFile::rename(e.arquivo, copia(1));
    else
        QFile::remove(e.arquivo);
}

}  // namespace

namespace Diario {

void DefineArquivo(const QString &caminho)
{
    Estado &e = estado();
    QMutexLocker guarda(&e.trava);
    e.arquivo = caminho;
}

QString Arquivo()
{
    Estado &e = estado();
    QMutexLocker guarda(&e.trava);
    return e.arquivo;
}

void DefineFonteUsuario(std::function<QString()> fonte)
{
    Estado &e = estado();
    QMutexLocker guarda(&e.trava);
    e.usuario = std::move(fonte);
}

void DefineLimite(qint64 bytes, int copias)
{
    Estado &e = estado();
    QMutexLocker guarda(&e.trava);
    e.limite = bytes;
    e.copias = copias;
}

void Escreve(const QString &evento)
{
    Estado &e = estado();
    QMutexLocker guarda(&e.trava);
    if (e.arquivo.isEmpty())
        return;
    QString usuario = e.usuario ? e.usuario() : QString();
    if (usuario.isEmpty())
        usuario = QStringLiteral("-");
    const QString linha = QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) + QStringLiteral(" | ")
                          + e.estacao + QStringLiteral(" | ") + UmaLinha(usuario) + QStringLiteral(" | ") + UmaLinha(evento)
                          + QLatin1Char('\n');
    const qint64 tamanho = plataforma::AnexaAoArquivo(e.arquivo, linha.toUtf8());
    if (tamanho >= e.limite)
        Roda(e);
}

void Mensagem(bool erro, const QString &titulo, const QString &texto)
{
    // Argon2 hash texts ("$argon2id$v=19$m=…,t=…,p=…$salt$hash") never reach the file.
    static const QRegularExpression hash(QStringLiteral("\\$argon2[a-z]*\\$\\S*"));
    QString limpo = texto;
    limpo.replace(hash, QStringLiteral("[removido]"));
    Escreve((erro ? QStringLiteral("erro") : QStringLiteral("aviso")) + QStringLiteral(" [") + titulo.trimmed()
            + QStringLiteral("] ") + limpo);
}

}  // namespace Diario
