// The database location from the sibling products' settings files.
#include "config/LocalizacaoBanco.h"

#include "config/ArquivoIni.h"
#include "config/Configuracao.h"
#include "plataforma/Plataforma.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

// Overrides set by DefineLocaisIrmaos; an empty field means the built-in default is used.
struct Locais {
    QString pastaPrograma;
    QString fixoQuelo;
    QString fixoBravik;
};

// A function-local static, created on first use and shared by every reader below.
Locais &locais()
{
    static Locais l;
    return l;
}

QString pastaPrograma()
{
    if (!locais().pastaPrograma.isEmpty())
        return locais().pastaPrograma;
    // The default has no trailing separator, so callers append "\\..\\" directly.
    return QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
}

bool leIniIrmao(const QString &path, const QString &padrao, const QString &nomeArquivo, const QString &chaveBanco)
{
    const QString arquivo = plataforma::CaminhoLocal(path.isEmpty() ? padrao : path);
    if (!QFileInfo(arquivo).isFile())
        return false;
    // Both values are stored as soon as the file exists, even when a later check fails;
    // DetectaServidor puts DB back when every attempt fails.
    TConf.CaminhoServer = LeValorIniExterno(arquivo, QStringLiteral("GERAL"), QStringLiteral("PastaTrab"));
    TConf.DB = LeValorIniExterno(arquivo, QStringLiteral("DB"), chaveBanco);
    if (TConf.CaminhoServer.isEmpty())
        return false;
    // Example: a PastaTrab of "\\S\KYV\Quelo" becomes "\\S\KYV\Quelo\".
    if (!TConf.CaminhoServer.endsWith(QLatin1Char('\\')))
        TConf.CaminhoServer += QLatin1Char('\\');
    return QFileInfo(plataforma::CaminhoLocal(TConf.CaminhoServer + nomeArquivo)).isFile();
}

}  // namespace

QString LeValorIniExterno(const QString &arquivo, const QString &secao, const QString &chave, bool *existe)
{
    const ArquivoIni ini = ArquivoIni::Le(arquivo);
    if (existe)
        *existe = ini.existe() && !ini.ilegivel();
    return ini.Valor(secao, chave).value_or(QString());
}

void DefineLocaisIrmaos(const QString &pasta, const QString &fixoQuelo, const QString &fixoBravik)
{
    locais() = {pasta, fixoQuelo, fixoBravik};
}

QString LocalPadraoQuelo()
{
    return pastaPrograma() + QStringLiteral("\\..\\Quelo\\Quelo.ini");
}

QString LocalPadraoBravik()
{
    return pastaPrograma() + QStringLiteral("\\..\\Bravik\\Bravik.ini");
}

QString LocalFixoQuelo()
{
    return locais().fixoQuelo.isEmpty() ? QStringLiteral("C:\\KYV\\Quelo\\Quelo.ini") : locais().fixoQuelo;
}

QString LocalFixoBravik()
{
    return locais().fixoBravik.isEmpty() ? QStringLiteral("C:\\KYV\\Bravik\\Bravik.ini") : locais().fixoBravik;
}

bool LeIniQuelo(const QString &path)
{
    return leIniIrmao(path, LocalPadraoQuelo(), QStringLiteral("Quelo.ini"), QStringLiteral("_Local"));
}

bool LeIniBravik(const QString &path)
{
    return leIniIrmao(path, LocalPadraoBravik(), QStringLiteral("Bravik.ini"), QStringLiteral("Local"));
}

bool DetectaServidor()
{
    const QString dbAnterior = TConf.DB;
    // The || stops at the first reader that succeeds, so TConf keeps that reader's values. A
    // failed attempt leaves its values in TConf until the next attempt overwrites them.
    if (LeIniQuelo(QString()) || LeIniQuelo(LocalFixoQuelo()) || LeIniBravik(QString())
        || LeIniBravik(LocalFixoBravik()))
        return true;
    TConf.CaminhoServer.clear();
    // A sibling file may have left its own database string; that database is not ours.
    TConf.DB = dbAnterior;
    return false;
}

QString CortaCaminho(const QString &s)
{
    // First the folder of S (its last name dropped; a root's backslash and a colon stay)...
    qsizetype i = std::max(s.lastIndexOf(QLatin1Char('\\')), s.lastIndexOf(QLatin1Char(':')));
    QString pasta;
    if (i >= 0) {
        // A backslash that ends a name is dropped too, so the next lastIndexOf finds the one
        // before it. After a colon or a second backslash it stays. Example: "C:\X" keeps index 2,
        // giving "C:\" and then "C:\". A text with no backslash or colon gives an empty result.
        if (s.at(i) == QLatin1Char('\\') && i > 0 && s.at(i - 1) != QLatin1Char(':') && s.at(i - 1) != QLatin1Char('\\'))
            --i;
        pasta = s.left(i + 1);
    }
    // ...then that folder's parent, up to and including its last backslash.
    return pasta.left(pasta.lastIndexOf(QLatin1Char('\\')) + 1);
}

void DerivaLocalizacao()
{
    // Example: "\\S\KYV\Quelo\" becomes "\\S\KYV\Tavolin\".
    TConf.CaminhoServer = CortaCaminho(TConf.CaminhoServer) + QStringLiteral("Tavolin\\");
    TConf.DB = CortaCaminho(TConf.DB) + QStringLiteral("Tavolin\\Tavolin.fdb");
}
