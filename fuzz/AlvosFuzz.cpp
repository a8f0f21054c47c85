// The work of the fuzzing targets, shared by the libFuzzer programs and the corpus test.
#include "AlvosFuzz.h"

#include "config/ArquivoIni.h"
#include "plataforma/Plataforma.h"

#include "LimitesDesempacota.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

bool FuzzArquivoIni(const uint8_t *dados, size_t tamanho)
{
    const QByteArray bytes(reinterpret_cast<const char *>(dados), qsizetype(tamanho));
    ArquivoIni ini = ArquivoIni::DeBytes(bytes);
    for (const char *chave : {"UsaSeloDLL", "CaminhoServer", "DB", "ResolucaoSelo"})
        (void)ini.Valor(QStringLiteral("GERAL"), QString::fromLatin1(chave));
    (void)ini.Valor(QStringLiteral("PRN"), QStringLiteral("PosiSeloCX"));
    if (!ini.problema().isEmpty())
        return true;  // never written: nothing more to hold
    if (ini.Conteudo() != ini.Original())
        return false;
    const QString resolucao = QStringLiteral("200");
    const QString tema = QStringLiteral("Clássico Ők");  // not in Windows-1252
    const QString caminho = QStringLiteral("\\\\SERVIDOR\\KYV\\Tavolin\\");
    ini.Define(QStringLiteral("GERAL"), QStringLiteral("ResolucaoSelo"), resolucao);
    ini.Define(QStringLiteral("Janela"), QStringLiteral("Tema"), tema);
    ini.Define(QStringLiteral("Nova Secao"), QStringLiteral("Caminho"), caminho);
    const ArquivoIni relido = ArquivoIni::DeBytes(ini.Conteudo());
    return relido.problema().isEmpty() && relido.Valor(QStringLiteral("geral"), QStringLiteral("resolucaoselo")) == resolucao
           && relido.Valor(QStringLiteral("JANELA"), QStringLiteral("tema")) == tema
           && relido.Valor(QStringLiteral("nova secao"), QStringLiteral("caminho")) == caminho;
}

bool FuzzRegistroVersao(const uint8_t *dados, size_t tamanho)
{
    QByteArray bytes(reinterpret_cast<const char *>(dados), qsizetype(tamanho));
    QBuffer arquivo(&bytes);
    arquivo.open(QIODevice::ReadOnly);
    const plataforma::RegistroVersao r = plataforma::LeRegistroVersaoElf(arquivo);
    // A table is only found inside a record.
    return r.existe || (!r.temTabela && !r.fileVersion && !r.comments);
}

bool FuzzDesempacota(const uint8_t *dados, size_t tamanho)
{
    QTemporaryDir pasta;
    if (!pasta.isValid())
        return true;  // nothing to try on
    const QString zip = pasta.filePath(QStringLiteral("TAVOLIN.ZIP"));
    const QString destino = pasta.filePath(QStringLiteral("Update"));
    {
        QFile f(zip);
        if (!f.open(QIODevice::WriteOnly) || f.write(reinterpret_cast<const char *>(dados), qint64(tamanho)) != qint64(tamanho))
            return true;
    }
    // Small bounds: an input must not fill the disk of the machine that fuzzes.
    PacoteAtualizacao::Limites limites;
    limites.entradas = 200;
    limites.bytes = 8 << 20;
    const PacoteAtualizacao::Resultado r = PacoteAtualizacao::DesempacotaComLimites(zip, destino, nullptr, limites);
    // Beside the archive there is the folder "Update" when it worked and nothing else, ever.
    QStringList aoLado = QDir(pasta.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    aoLado.sort();
    const QStringList esperado = r == PacoteAtualizacao::Resultado::Ok
                                     ? QStringList{QStringLiteral("TAVOLIN.ZIP"), QStringLiteral("Update")}
                                     : QStringList{QStringLiteral("TAVOLIN.ZIP")};
    if (aoLado != esperado)
        return false;
    // Inside it only files and folders.
    QDirIterator it(destino, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info = it.nextFileInfo();
        if (info.isSymLink() || !(info.isFile() || info.isDir()))
            return false;
    }
    return true;
}
