// Windows implementation of the operating-system services.
#include "plataforma/Plataforma.h"

#include <QDir>

#include <windows.h>
#include <shellapi.h>

#include <string>

namespace plataforma {

quint32 ContadorMs()
{
    // Milliseconds since the system started; wraps after about 49.7 days.
    return quint32(GetTickCount());
}

qint64 AnexaAoArquivo(const QString &caminho, const QByteArray &dados)
{
    // FILE_APPEND_DATA alone: every write goes to the end of the file, as O_APPEND does. Others
    // may read, append and rename the file meanwhile.
    const std::wstring nome = QDir::toNativeSeparators(caminho).toStdWString();
    HANDLE h = CreateFileW(nome.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return -1;
    DWORD escritos = 0;
    LARGE_INTEGER tamanho{};
    const bool ok = WriteFile(h, dados.constData(), DWORD(dados.size()), &escritos, nullptr)
                    && escritos == DWORD(dados.size()) && GetFileSizeEx(h, &tamanho);
    CloseHandle(h);
    return ok ? qint64(tamanho.QuadPart) : -1;
}

QString NomeBiblioteca(const QString &base)
{
    return base + QStringLiteral(".dll");
}

namespace {

// One argument of a command line, quoted the way the C runtime splits it back.
QString citado(const QString &argumento)
{
    if (!argumento.isEmpty() && !argumento.contains(QLatin1Char(' ')) && !argumento.contains(QLatin1Char('\t')) &&
        !argumento.contains(QLatin1Char('"')))
        return argumento;
    QString r = QStringLiteral("\"");
    int barras = 0;
    for (QChar c : argumento) {
        if (c == QLatin1Char('\\')) {
            ++barras;
            continue;
        }
        if (c == QLatin1Char('"')) {
            r += QString(barras * 2 + 1, QLatin1Char('\\'));
            r += c;
        } else {
            r += QString(barras, QLatin1Char('\\'));
            r += c;
        }
        barras = 0;
    }
    r += QString(barras * 2, QLatin1Char('\\'));
    r += QLatin1Char('"');
    return r;
}
}  // namespace

QString CaminhoLocal(const QString &caminho)
{
    // Qt takes "/" on Windows as well; \\HOST\SHARE becomes //HOST/SHARE, which it opens as a share.
    return QDir::fromNativeSeparators(caminho);
}

bool IniciaPrograma(const QString &programa, const QStringList &argumentos, bool minimizado)
{
    QStringList partes;
    for (const QString &a : argumentos)
        partes << citado(a);
    const std::wstring arquivo = QDir::toNativeSeparators(programa).toStdWString();
    const std::wstring parametros = partes.join(QLatin1Char(' ')).toStdWString();
    const HINSTANCE h = ShellExecuteW(nullptr, L"open", arquivo.c_str(),
                                      parametros.empty() ? nullptr : parametros.c_str(), nullptr,
                                      minimizado ? SW_SHOWMINNOACTIVE : SW_SHOWNORMAL);
    // Values above 32 mean success.
    return reinterpret_cast<INT_PTR>(h) > 32;
}

}  // namespace plataforma

bool plataforma::FamiliaFonteInstalada(const QString &)
{
    // Tahoma, Arial and MS Sans Serif come with Windows.
    return true;
}
