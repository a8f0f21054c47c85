/*
 * Locates, fetches and loads the seal stock library, either into this process through QLibrary or
 * hosted by a separate bridge program. CarregaDLLSelos works out the local DLLs folder and, when
 * the main library is missing there, copies the file set from the server folder that
 * PastaServidorDLLs derives. It then releases any earlier binding, chooses the bridge or a direct
 * load through UsaPonte and the [Selos] settings, and fills the process-wide LigacaoSelos. The
 * program-folder override and the copy routine are function-local statics that tests replace
 * through DefinePastaPrograma and CarregaDLLTeste::DefineCopiador.
 */
#include "estoque/uCarregaDLL.h"

#include "PonteProtocolo.h"
#include "config/Configuracao.h"
#include "estoque/PonteSelos.h"
#include "estoque/uLigacaoSelos.h"
#include "estoque/uSelos.h"
#include "plataforma/Plataforma.h"
#include "ui/CaixaMensagem.h"
#include "ui/Diario.h"
#include "ui/Utilitarios.h"
#include "ui/uWait.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QRegularExpression>

namespace {

// An empty value means no override; PastaPrograma then falls back to the running program's folder.
QString &pastaProgramaDefinida()
{
    static QString pasta;
    return pasta;
}

// While this function is empty, copia uses CopiaArquivo.
CarregaDLLTeste::Copiador &copiador()
{
    static CarregaDLLTeste::Copiador c;
    return c;
}

bool copia(const QString &origem, const QString &destino)
{
    if (copiador())
        return copiador()(origem, destino);
    return CopiaArquivo(origem, destino);
}

// Only '/' is added, so callers first bring paths to forward-slash form.
QString comBarra(QString pasta)
{
    if (!pasta.endsWith(QLatin1Char('/')))
        pasta += QLatin1Char('/');
    return pasta;
}

// Cuts a folder path after the separator that ends its parent: "X\KYV\Tavolin\" gives "X\KYV\".
QString pastaPai(QString pasta, QChar separador)
{
    // Trailing separators are removed first so that the last folder itself is dropped. A lone
    // separator is kept, so "/" gives "/". A path with no separator at all gives an empty string.
    while (pasta.endsWith(separador) && pasta.size() > 1)
        pasta.chop(1);
    const qsizetype ultima = pasta.lastIndexOf(separador);
    return ultima < 0 ? QString() : pasta.left(ultima + 1);
}

// The local DLLs folder of this run: beside the program's folder, or in the user's data folder for
// a program installed into a folder of the system (unless a test set the program's folder).
QString pastaLocalDesteUso()
{
    // The override is tested first, so a test can point at any folder even when the program is
    // installed.
    if (pastaProgramaDefinida().isEmpty() && plataforma::ProgramaInstalado())
        return comBarra(QDir::fromNativeSeparators(plataforma::PastaBaseDLLs())) + QStringLiteral("DLLs/");
    return PastaLocalDLLs(PastaPrograma());
}

}  // namespace

void DefinePastaPrograma(const QString &pasta)
{
    pastaProgramaDefinida() = pasta;
}

QString PastaPrograma()
{
    if (!pastaProgramaDefinida().isEmpty())
        return pastaProgramaDefinida();
    return QCoreApplication::applicationDirPath();
}

QString PastaLocalDLLs(const QString &pastaPrograma)
{
    // Example: "/opt/app/bin" becomes "/opt/app/bin/", its parent is "/opt/app/", and the result
    // is "/opt/app/DLLs/".
    const QString programa = QDir::fromNativeSeparators(pastaPrograma);
    return pastaPai(comBarra(programa), QLatin1Char('/')) + QStringLiteral("DLLs/");
}

QString PastaServidorDLLs(const QString &caminhoServer)
{
    // Surrounding spaces are ignored. A blank setting yields an empty folder, which
    // CarregaDLLSelos takes as no server to copy from.
    const QString p = caminhoServer.trimmed();
    if (p.isEmpty())
        return QString();
    // A drive letter, a colon and either slash mark a Windows folder path; being static, the
    // pattern is compiled once.
    static const QRegularExpression unidade(QStringLiteral("^[A-Za-z]:[\\\\/]"));
    QString pasta;
    if (p.startsWith(QLatin1String("\\\\")) || unidade.match(p).hasMatch()) {
        // A folder from a sibling product: the DLLs folder beside its last folder.
        QString s = p;
        if (!s.endsWith(QLatin1Char('\\')))
            s += QLatin1Char('\\');
        const QString pai = pastaPai(s, QLatin1Char('\\'));
        // "F:\" loses its trailing backslash and then has no separator, so pai is empty.
        // "\\SERVIDOR\" leaves only the leading two backslashes.
        if (pai.isEmpty() || pai == QLatin1String("\\\\"))
            return QString();  // a bare drive or share root has no folder beside it
        pasta = pai + QStringLiteral("DLLs\\");
    } else if (p.startsWith(QLatin1Char('/'))) {
        // A folder of this machine, written the Linux way.
        return pastaPai(comBarra(p), QLatin1Char('/')) + QStringLiteral("DLLs/");
    } else {
        // Host form, as a Firebird client names a remote database: SERVIDOR:C:\KYV\Tavolin\Tavolin.fdb.
        QString s = QStringLiteral("\\\\") + p;
        const qsizetype primeiro = s.indexOf(QLatin1Char(':'));
        if (primeiro >= 0) {
            s[primeiro] = QLatin1Char('\\');
            const qsizetype segundo = s.indexOf(QLatin1Char(':'), primeiro + 1);
            if (segundo >= 0)
                s.remove(segundo, 1);
        }
        const qsizetype barra = s.lastIndexOf(QLatin1Char('\\'));
        if (barra >= 0)
            s.truncate(barra);
        pasta = s + QStringLiteral("\\..\\DLLs\\");
    }
    // Both Windows forms pass through CaminhoLocal; the Linux form returned above does not.
    return plataforma::CaminhoLocal(pasta);
}

QString NomeArquivoDLL(const QString &nomeWindows)
{
#ifdef Q_OS_WIN
    return nomeWindows;
#else
    // The comparison ignores case, so FBCLIENT.DLL is renamed as well.
    if (nomeWindows.compare(QLatin1String("fbclient.dll"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("libfbclient.so.2");  // the name the system's Firebird client has
    if (nomeWindows.endsWith(QLatin1String(".dll"), Qt::CaseInsensitive))
        return plataforma::NomeBiblioteca(nomeWindows.chopped(4));
    return nomeWindows;
#endif
}

bool CopiaDLLsSelos(const QString &pastaServidor, const QString &pastaLocal)
{
    const QString servidor = comBarra(QDir::fromNativeSeparators(pastaServidor));
    const QString local = comBarra(QDir::fromNativeSeparators(pastaLocal));
    const QString fbclient = NomeArquivoDLL(QStringLiteral("fbclient.dll"));
    bool resultado = true;
    try {
        const QString dbexp = NomeArquivoDLL(QStringLiteral("dbexpUIBfire15.dll"));
        // The outcomes of these first two copies are not kept; only the later steps set the
        // result.
        copia(servidor + dbexp, local + dbexp);
        const QString utils = NomeArquivoDLL(QStringLiteral("NerixUtils.dll"));
        copia(servidor + utils, local + utils);
        resultado = copia(servidor + fbclient, pastaPai(local, QLatin1Char('/')) + fbclient);
        resultado = copia(servidor + fbclient, local + fbclient);
        // The settings file and the main library are copied only after the client library
        // succeeded, and the main library comes last. CarregaDLLSelos copies only while that file
        // is missing locally, so an interrupted series is run again on the next load.
        if (resultado)
            resultado = copia(servidor + QStringLiteral("NerixGeral.ini"), local + QStringLiteral("NerixGeral.ini"));
        if (resultado) {
            const QString geral = NomeArquivoDLL(QStringLiteral("NerixGeral.dll"));
            resultado = copia(servidor + geral, local + geral);
        }
    } catch (...) {
        // A missing source or a locked destination ends the series; the outcome so far stands.
    }
    return resultado;
}

void CarregaDLLSelos(qint32 codigo, const QString &caminhoServer)
{
    const QString local = pastaLocalDesteUso();
    const QString nome = NomeArquivoDLL(QStringLiteral("NerixGeral.dll"));

    // Copying happens only when the main library is absent locally and present on the server; an
    // existing local copy is never refreshed.
    if (!QFileInfo::exists(local + nome)) {
        const QString servidor = PastaServidorDLLs(caminhoServer);
        if (!servidor.isEmpty() && QFileInfo::exists(comBarra(servidor) + nome)) {
            QDir().mkpath(local);
            MostraEspera(QStringLiteral("Carregando DLLs..."));
            // One retry follows after a two-second pause, inside the wait box. A second failure is
            // not reported here; the loading below decides what the user sees.
            if (!CopiaDLLsSelos(servidor, local)) {
                Aguarda(2000);
                CopiaDLLsSelos(servidor, local);
            }
            FechaEspera();
        }
    }

    // A library already bound is released first, so a second call never leaks the old handle.
    if (BibliotecaSelosCarregada())
        FinalizaSelos();

    LigacaoSelos &l = Ligacao();
    // Shared by the failure paths below. The message shows the library path in native separators.
    const auto falhou = [&] {
        CaixaMensagem::Mostra(QMessageBox::NoIcon, QString(),
                              QStringLiteral("Erro ao carregar ") + QDir::toNativeSeparators(local + nome) +
                                  QStringLiteral(".\rO sistema não conseguirá associar os selos eletrônicos automaticamente!"),
                              QMessageBox::Ok);
    };

    const ConfiguracaoPonte ponte = LeConfiguracaoPonte();
#ifdef Q_OS_WIN
    constexpr bool windows = true;
#else
    constexpr bool windows = false;
#endif
    // The program's bitness comes from its pointer size: 8-byte pointers give 64. In Auto mode
    // this is compared with the library's PE header.
    if (UsaPonte(ponte.modo, local + nome, windows, int(sizeof(void *) * 8))) {
        // Once stored in the binding, the bridge is owned there; FinalizaSelos finishes and
        // deletes it.
        auto *p = new PonteSelos(ponte.programa, local + nome, ponte.esperaMs);
        QString erro;
        if (!p->Inicia(erro)) {
            delete p;
            Diario::Escreve(QStringLiteral("falha na biblioteca de selos: ") + erro);
            falhou();
            return;
        }
        l.Ponte = p;
        // Set before the capability check. FinalizaSelos keeps CodigoSistema, so it stays codigo +
        // 1 even after a rejected bridge; 7 at start-up gives 8.
        l.CodigoSistema = codigo + 1;
        namespace np = nerix::ponte;
        // The bridge must offer all three seal calls, matching the check made after a direct load.
        if (!p->Tem(np::kTemGerarSelo) || !p->Tem(np::kTemConfirmarSelo) || !p->Tem(np::kTemCancelarSelo)) {
            FinalizaSelos();
            falhou();
        }
        return;
    }

    auto *biblioteca = new QLibrary(local + nome);
    bool carregou = false;
    try {
        // An exception thrown by load ends the call quietly, without the failure box that a false
        // result shows.
        carregou = biblioteca->load();
    } catch (...) {
        delete biblioteca;
        return;
    }
    if (!carregou) {
        delete biblioteca;
        falhou();
        return;
    }
    // From here the binding owns the handle; a later failure releases it through FinalizaSelos.
    l.Biblioteca = biblioteca;
    // A failed resolution, whether returned or thrown, becomes a null pointer, so the check below
    // catches it.
    auto procura = [biblioteca](const char *entrada) -> QFunctionPointer {
        try {
            return biblioteca->resolve(entrada);
        } catch (...) {
            return nullptr;
        }
    };
    l.GerarSelo = reinterpret_cast<TGerarSelo>(procura("GerarSelo"));
    l.ConfirmarSelo = reinterpret_cast<TConfirmarSelo>(procura("ConfirmarSelo"));
    l.CancelarSelo = reinterpret_cast<TCancelarSelo>(procura("CancelarSelo"));
    l.ReservaDescriminada = reinterpret_cast<TEntradaNaoUsada>(procura("ReservaDescriminada"));
    l.CancelarLoteSelo = reinterpret_cast<TEntradaNaoUsada>(procura("CancelarLoteSelo"));
    l.FinalizaDLL = reinterpret_cast<TFinalizaDLL>(procura("FinalizaDLL"));
    l.CodigoSistema = codigo + 1;
    // A library without the three entry points of the seal road would leave both seal commands
    // doing nothing without a word: it is a load failure. FinalizaDLL and the two entry points
    // that are only bound may be missing.
    if (!l.GerarSelo || !l.ConfirmarSelo || !l.CancelarSelo) {
        // FinalizaSelos calls FinalizaDLL if it resolved, then unloads and deletes the library and
        // clears every pointer, so the wrappers turn into no-ops.
        FinalizaSelos();
        falhou();
    }
}

ModoPonte LeModoPonte(const QString &valor)
{
    // Trimmed and lower-cased first, so " Sim " gives Sempre. An empty or unknown value gives
    // Auto.
    const QString v = valor.trimmed().toLower();
    if (v == QLatin1String("sim"))
        return ModoPonte::Sempre;
    if (v == QStringLiteral("não") || v == QLatin1String("nao"))
        return ModoPonte::Nunca;
    return ModoPonte::Auto;
}

int BitsArquivoPE(const QString &caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    // The 64-byte DOS header must begin with MZ; a shorter or different file counts as not a
    // program.
    const QByteArray dos = f.read(64);
    if (dos.size() < 64 || !dos.startsWith("MZ"))
        return 0;
    // Builds an unsigned number from n bytes at pos, little-endian: bytes 4C 01 give 0x014C.
    const auto u = [](const QByteArray &b, int pos, int n) {
        quint32 v = 0;
        for (int i = n - 1; i >= 0; --i)
            v = v << 8 | quint8(b.at(pos + i));
        return v;
    };
    // The four bytes at 0x3C hold the offset of the PE signature. A failed seek, or fewer than six
    // bytes after it, gives 0.
    const quint32 pe = u(dos, 0x3C, 4);
    if (!f.seek(pe))
        return 0;
    const QByteArray cabecalho = f.read(6);
    if (cabecalho.size() < 6 || !cabecalho.startsWith(QByteArray("PE\0\0", 4)))
        return 0;
    // The two bytes after the four-byte signature are the machine field of the file header.
    switch (u(cabecalho, 4, 2)) {
    case 0x014C:  // IMAGE_FILE_MACHINE_I386
        return 32;
    case 0x8664:  // IMAGE_FILE_MACHINE_AMD64
    case 0xAA64:  // IMAGE_FILE_MACHINE_ARM64
        return 64;
    default:
        return 0;
    }
}

bool UsaPonte(ModoPonte modo, const QString &biblioteca, bool windows, int bitsPrograma)
{
    switch (modo) {
    case ModoPonte::Sempre:
        return true;
    case ModoPonte::Nunca:
        return false;
    case ModoPonte::Auto:
        break;
    }
    // Outside Windows, Auto always loads the library directly.
    if (!windows)
        return false;
    const int bits = BitsArquivoPE(biblioteca);
    // An unreadable header (0) means a direct load. Only a readable but different bitness, such as
    // 32 against 64, selects the bridge.
    return bits != 0 && bits != bitsPrograma;
}

ConfiguracaoPonte LeConfiguracaoPonte()
{
    ConfiguracaoPonte c;
    c.modo = LeModoPonte(LeValorConfiguracao(QStringLiteral("Selos"), QStringLiteral("Ponte"), QString()));
    c.programa = LeValorConfiguracao(QStringLiteral("Selos"), QStringLiteral("ProgramaPonte"), QString()).trimmed();
    // An empty setting falls back to the bridge executable in the running program's own folder.
    if (c.programa.isEmpty()) {
#ifdef Q_OS_WIN
        c.programa = QCoreApplication::applicationDirPath() + QStringLiteral("/nerix-ponte.exe");
#else
        c.programa = QCoreApplication::applicationDirPath() + QStringLiteral("/nerix-ponte");
#endif
    }
    bool ok = false;
    const int segundos =
        LeValorConfiguracao(QStringLiteral("Selos"), QStringLiteral("EsperaPonte"), QString()).trimmed().toInt(&ok);
    // Only a positive whole number replaces the 60-second default: "30" gives 30000 ms, while "0",
    // "-5" or "abc" keep 60000.
    if (ok && segundos > 0)
        c.esperaMs = segundos * 1000;
    return c;
}

namespace CarregaDLLTeste {
void DefineCopiador(Copiador c)
{
    // An empty function restores CopiaArquivo, because copia tests the function before calling it.
    copiador() = std::move(c);
}
}  // namespace CarregaDLLTeste
