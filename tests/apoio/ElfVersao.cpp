// Program files with a hand-made version record.
#include "ElfVersao.h"

#include <QFile>
#include <QProcess>

namespace ElfVersao {

// For one table "T" with the pair ("K", "V") this gives "VERSIONINFO\0T\0K\0V\0\0\0": the first
// extra NUL is the empty key that ends the table, and the last is the empty name that ends the
// list.
QByteArray registro(const QList<Tabela> &tabelas)
{
    QByteArray r("VERSIONINFO");
    r.append('\0');
    for (const Tabela &t : tabelas) {
        r.append(t.nome).append('\0');
        for (const auto &[chave, valor] : t.valores)
            r.append(chave).append('\0').append(valor).append('\0');
        r.append('\0');
    }
    r.append('\0');
    return r;
}

// The bytes go to "<destino>.secao", which is left on disk afterwards. destino is removed first so
// that objcopy creates it anew; any failure is returned as text, not thrown.
QString criaComSecao(const QString &objcopy, const QString &base, const QByteArray &conteudo,
                     const QString &destino)
{
    const QString arquivoSecao = destino + QStringLiteral(".secao");
    QFile f(arquivoSecao);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(conteudo) != conteudo.size())
        return QStringLiteral("cannot write %1").arg(arquivoSecao);
    f.close();
    QFile::remove(destino);
    QProcess p;
    p.start(objcopy, {QStringLiteral("--add-section"), QStringLiteral(".versioninfo=") + arquivoSecao, base, destino});
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("objcopy failed: %1 %2").arg(p.errorString(), QString::fromLocal8Bit(p.readAllStandardError()));
    return {};
}

}  // namespace ElfVersao
