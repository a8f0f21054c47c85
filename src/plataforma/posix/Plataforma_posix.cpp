// Linux implementation of the operating-system services.
#include "plataforma/Plataforma.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace plataforma {

quint32 ContadorMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const quint64 ms = quint64(ts.tv_sec) * 1000u + quint64(ts.tv_nsec) / 1000000u;
    return quint32(ms);  // wraps like the Windows tick count
}

qint64 AnexaAoArquivo(const QString &caminho, const QByteArray &dados)
{
    const QByteArray nome = QFile::encodeName(caminho);
    const int fd = ::open(nome.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return -1;
    ssize_t escritos;
    do {
        escritos = ::write(fd, dados.constData(), size_t(dados.size()));
    } while (escritos < 0 && errno == EINTR);
    struct stat info {};
    const bool ok = escritos == ssize_t(dados.size()) && ::fstat(fd, &info) == 0;
    ::close(fd);
    return ok ? qint64(info.st_size) : -1;
}

QString NomeBiblioteca(const QString &base)
{
    return QStringLiteral("lib") + base + QStringLiteral(".so");
}

namespace {
// The name in `pasta` that matches `nome` without regard to case (as Windows matches host and
// share names); the name as given when none does.
QString nomeNaPasta(const QString &pasta, const QString &nome)
{
    if (QFileInfo::exists(pasta + QLatin1Char('/') + nome))
        return nome;
    const QStringList nomes = QDir(pasta).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString &n : nomes)
        if (n.compare(nome, Qt::CaseInsensitive) == 0)
            return n;
    return nome;
}

// `fixas` first names (host and share, or the drive letter) under the mount root, then the rest.
// ".." in the rest never climbs above those first names, as on a share, where it cannot leave the
// share. A trailing separator of the original is kept.
QString sobARaiz(const QString &relativo, int fixas, const QString &original)
{
    const QStringList todas = relativo.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QStringList partes;
    QString pasta = RaizCompartilhamentos();
    for (const QString &parte : todas) {
        if (partes.size() < fixas) {
            // Host and share are names, not steps: "." and ".." there climb nowhere.
            if (parte == QLatin1String(".") || parte == QLatin1String(".."))
                continue;
            const QString nome = nomeNaPasta(pasta, parte);
            partes.append(nome);
            pasta += QLatin1Char('/') + nome;
            continue;
        }
        if (parte == QLatin1String("."))
            continue;
        if (parte == QLatin1String("..")) {
            if (partes.size() > fixas)
                partes.removeLast();
            continue;
        }
        partes.append(parte);
    }
    QString resultado = QDir::cleanPath(RaizCompartilhamentos() + QLatin1Char('/') + partes.join(QLatin1Char('/')));
    if ((original.endsWith(QLatin1Char('\\')) || original.endsWith(QLatin1Char('/'))) && !resultado.endsWith(QLatin1Char('/')))
        resultado += QLatin1Char('/');
    return resultado;
}

bool separador(QChar c)
{
    return c == QLatin1Char('\\') || c == QLatin1Char('/');
}
}  // namespace

QString CaminhoLocal(const QString &caminho)
{
    QString c = caminho;
    if (c.size() >= 2 && separador(c.at(0)) && separador(c.at(1))) {
        // \\HOST\SHARE\rest or //HOST/SHARE/rest: a network share, mounted under the root.
        c = c.mid(2);
        c.replace(QLatin1Char('\\'), QLatin1Char('/'));
        return sobARaiz(c, 2, caminho);
    }
    static const QRegularExpression unidade(QStringLiteral("^([A-Za-z]):[\\\\/]"));
    const auto m = unidade.match(c);
    if (m.hasMatch()) {
        // X:\rest: a mapped drive, mounted under the root by its letter.
        QString resto = c.mid(3);
        resto.replace(QLatin1Char('\\'), QLatin1Char('/'));
        return sobARaiz(m.captured(1).toUpper() + QLatin1Char('/') + resto, 1, caminho);
    }
    c.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return c;
}

bool IniciaPrograma(const QString &programa, const QStringList &argumentos, bool /*minimizado*/)
{
    return QProcess::startDetached(programa, argumentos);
}

}  // namespace plataforma
