// The database location from the sibling products' settings files.
#include "config/LocalizacaoBanco.h"

#include "config/Configuracao.h"
#include "plataforma/Plataforma.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

struct Locais {
    QString pastaPrograma;
    QString fixoQuelo;
    QString fixoBravik;
};

Locais &locais()
{
    static Locais l;
    return l;
}

QString pastaPrograma()
{
    if (!locais().pastaPrograma.isEmpty())
        return locais().pastaPrograma;
    return QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
}

// Characters 0x80 to 0x9F of Windows-1252; the rest of the code page is Latin-1.
constexpr char16_t Cp1252Alto[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString deCp1252(const QByteArray &bytes)
{
    QString s;
    s.reserve(bytes.size());
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        s.append(b >= 0x80 && b <= 0x9F ? QChar(Cp1252Alto[b - 0x80]) : QChar(char16_t(b)));
    }
    return s;
}

QString textoDoArquivo(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    return deCp1252(bytes);
}

// A value as the Windows profile functions give it: trimmed, a pair of enclosing quotes dropped.
QString valorLimpo(QString v)
{
    v = v.trimmed();
    if (v.size() >= 2 && (v.front() == QLatin1Char('"') || v.front() == QLatin1Char('\''))
        && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    return v;
}

bool leIniIrmao(const QString &path, const QString &padrao, const QString &nomeArquivo, const QString &chaveBanco)
{
    const QString arquivo = plataforma::CaminhoLocal(path.isEmpty() ? padrao : path);
    if (!QFileInfo(arquivo).isFile())
        return false;
    TConf.CaminhoServer = LeValorIniExterno(arquivo, QStringLiteral("GERAL"), QStringLiteral("PastaTrab"));
    TConf.DB = LeValorIniExterno(arquivo, QStringLiteral("DB"), chaveBanco);
    if (TConf.CaminhoServer.isEmpty())
        return false;
    if (!TConf.CaminhoServer.endsWith(QLatin1Char('\\')))
        TConf.CaminhoServer += QLatin1Char('\\');
    return QFileInfo(plataforma::CaminhoLocal(TConf.CaminhoServer + nomeArquivo)).isFile();
}

}  // namespace

QString LeValorIniExterno(const QString &arquivo, const QString &secao, const QString &chave, bool *existe)
{
    QFile f(arquivo);
    const bool aberto = f.open(QIODevice::ReadOnly);
    if (existe)
        *existe = aberto;
    if (!aberto)
        return {};
    const QString texto = textoDoArquivo(f.readAll());
    f.close();

    bool naSecao = false;
    bool secaoVista = false;
    const auto linhas = QStringView(texto).tokenize(u'\n');
    for (QStringView linha : linhas) {
        // CRLF, LF and lone CR all end a line.
        for (QStringView parte : linha.tokenize(u'\r')) {
            const QStringView l = parte.trimmed();
            if (l.isEmpty() || l.front() == u';')
                continue;
            if (l.front() == u'[') {
                if (naSecao)
                    return {};  // the first section of that name is the one read
                const qsizetype fim = l.indexOf(u']');
                const QStringView nome = (fim < 0 ? l.mid(1) : l.mid(1, fim - 1)).trimmed();
                naSecao = !secaoVista && nome.compare(secao, Qt::CaseInsensitive) == 0;
                secaoVista = secaoVista || naSecao;
                continue;
            }
            if (!naSecao)
                continue;
            const qsizetype igual = l.indexOf(u'=');
            if (igual < 0)
                continue;
            if (l.left(igual).trimmed().compare(chave, Qt::CaseInsensitive) == 0)
                return valorLimpo(l.mid(igual + 1).toString());
        }
    }
    return {};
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
        if (s.at(i) == QLatin1Char('\\') && i > 0 && s.at(i - 1) != QLatin1Char(':') && s.at(i - 1) != QLatin1Char('\\'))
            --i;
        pasta = s.left(i + 1);
    }
    // ...then that folder's parent, up to and including its last backslash.
    return pasta.left(pasta.lastIndexOf(QLatin1Char('\\')) + 1);
}

void DerivaLocalizacao()
{
    TConf.CaminhoServer = CortaCaminho(TConf.CaminhoServer) + QStringLiteral("Tavolin\\");
    TConf.DB = CortaCaminho(TConf.DB) + QStringLiteral("Tavolin\\Tavolin.fdb");
}
