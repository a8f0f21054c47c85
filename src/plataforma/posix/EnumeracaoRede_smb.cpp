// Network enumeration on Linux through SMB browsing (libsmbclient): the root lists the workgroups,
// a workgroup its servers, a server its shares. Without libsmbclient there is nothing to list.
// The library (and the Samba libraries it brings, several dozen) is loaded the first time the
// network is walked, never at program start.
#include "plataforma/EnumeracaoRede.h"
#include "plataforma/Plataforma.h"

#ifdef TAVOLIN_SMBCLIENT
#include <QByteArray>
#include <QUrl>

#include <dlfcn.h>
#include <libsmbclient.h>

#include <cstring>
#include <memory>
#endif

namespace plataforma {

#ifdef TAVOLIN_SMBCLIENT
namespace {

// The walk runs on the GUI thread. One connection or name lookup gives up after TempoConexaoMs, so
// a network without a browse master answers "nothing" at once; no level is opened once a walk from
// the root has run PrazoVarreduraMs, so a network of unreachable servers cannot hold the program.
constexpr int TempoConexaoMs = 2000;
constexpr quint32 PrazoVarreduraMs = 20000;

// Set when a walk starts at the root; the levels below it are read only within the walk's time.
bool g_varrendo = false;
quint32 g_inicioVarredura = 0;

void autenticacaoAnonima(const char *, const char *, char *, int, char *usuario, int tamUsuario, char *senha,
                         int tamSenha)
{
    // Browsing is anonymous: the walk never asks the clerk for an account.
    if (tamUsuario > 0)
        usuario[0] = '\0';
    if (tamSenha > 0)
        senha[0] = '\0';
}

// The entry points, found by name in the library loaded at the first walk. The types come from the
// library's own header; nothing here is linked against it.
struct Smb {
    decltype(&smbc_new_context) newContext = nullptr;
    decltype(&smbc_free_context) freeContext = nullptr;
    decltype(&smbc_init_context) initContext = nullptr;
    decltype(&smbc_setDebug) setDebug = nullptr;
    decltype(&smbc_setTimeout) setTimeout = nullptr;
    decltype(&smbc_setOptionUseKerberos) setUseKerberos = nullptr;
    decltype(&smbc_setOptionFallbackAfterKerberos) setFallbackAfterKerberos = nullptr;
    decltype(&smbc_setOptionUseCCache) setUseCCache = nullptr;
    decltype(&smbc_setFunctionAuthData) setAuthData = nullptr;
    decltype(&smbc_getFunctionOpendir) getOpendir = nullptr;
    decltype(&smbc_getFunctionReaddir) getReaddir = nullptr;
    decltype(&smbc_getFunctionClosedir) getClosedir = nullptr;
    bool ok = false;
};

template <typename F>
bool acha(void *biblioteca, const char *nome, F &f)
{
    f = reinterpret_cast<F>(dlsym(biblioteca, nome));
    return f != nullptr;
}

const Smb &biblioteca()
{
    static const Smb smb = [] {
        Smb r;
        // Global: the modules Samba loads later resolve against it (loaded locally, opening a
        // server's shares fails). Never unloaded: the Samba libraries do not come apart cleanly.
        void *b = dlopen("libsmbclient.so.0", RTLD_NOW | RTLD_GLOBAL);
        if (!b)
            return r;
        r.ok = acha(b, "smbc_new_context", r.newContext) && acha(b, "smbc_free_context", r.freeContext)
            && acha(b, "smbc_init_context", r.initContext) && acha(b, "smbc_setDebug", r.setDebug)
            && acha(b, "smbc_setTimeout", r.setTimeout) && acha(b, "smbc_setOptionUseKerberos", r.setUseKerberos)
            && acha(b, "smbc_setOptionFallbackAfterKerberos", r.setFallbackAfterKerberos)
            && acha(b, "smbc_setOptionUseCCache", r.setUseCCache) && acha(b, "smbc_setFunctionAuthData", r.setAuthData)
            && acha(b, "smbc_getFunctionOpendir", r.getOpendir) && acha(b, "smbc_getFunctionReaddir", r.getReaddir)
            && acha(b, "smbc_getFunctionClosedir", r.getClosedir);
        return r;
    }();
    return smb;
}

struct LiberaContexto {
    void operator()(SMBCCTX *ctx) const { biblioteca().freeContext(ctx, 1); }
};

SMBCCTX *contexto()
{
    static std::unique_ptr<SMBCCTX, LiberaContexto> ctx;
    static bool tentou = false;
    if (!tentou) {
        tentou = true;
        const Smb &smb = biblioteca();
        if (!smb.ok)
            return nullptr;
        SMBCCTX *c = smb.newContext();
        if (!c)
            return nullptr;
        smb.setDebug(c, 0);
        smb.setTimeout(c, TempoConexaoMs);
        smb.setUseKerberos(c, false);
        smb.setFallbackAfterKerberos(c, true);
        smb.setUseCCache(c, false);
        smb.setAuthData(c, autenticacaoAnonima);
        if (!smb.initContext(c)) {
            smb.freeContext(c, 1);
            return nullptr;
        }
        ctx.reset(c);
    }
    return ctx.get();
}

bool prazoEsgotado()
{
    return g_varrendo && quint32(ContadorMs() - g_inicioVarredura) > PrazoVarreduraMs;
}

QByteArray parteUrl(const QString &nome)
{
    return QUrl::toPercentEncoding(nome);
}

// The smb:// address of a level: the root, a workgroup or a server.
bool enderecoDe(const RecursoRede *pai, QByteArray &url)
{
    if (!pai) {
        url = "smb://";
        return true;
    }
    QString nome = pai->lpRemoteName;
    if (pai->dwDisplayType == ExibeDominio) {
        url = "smb://" + parteUrl(nome);
        return !nome.isEmpty();
    }
    if (pai->dwDisplayType == ExibeServidor) {
        while (nome.startsWith(QLatin1Char('\\')))
            nome.remove(0, 1);
        url = "smb://" + parteUrl(nome);
        return !nome.isEmpty();
    }
    return false;
}

}  // namespace

ResultadoEnumeracao EnumeraRecursosSistema(quint32 tipo, const RecursoRede *pai)
{
    ResultadoEnumeracao r;
    if (!pai) {
        g_varrendo = true;
        g_inicioVarredura = ContadorMs();
    } else if (prazoEsgotado())
        return r;
    if (tipo != TipoDisco && tipo != 0)
        return r;  // only disk resources are browsed
    QByteArray url;
    if (!enderecoDe(pai, url))
        return r;
    SMBCCTX *ctx = contexto();
    if (!ctx)
        return r;

    SMBCFILE *dir = biblioteca().getOpendir(ctx)(ctx, url.constData());
    if (!dir)
        return r;
    const QString servidor = pai && pai->dwDisplayType == ExibeServidor ? pai->lpRemoteName : QString();
    while (struct smbc_dirent *e = biblioteca().getReaddir(ctx)(ctx, dir)) {
        // `name` is declared as a one-character array that runs on: read it as a C string.
        const QString nome = QString::fromUtf8(static_cast<const char *>(e->name));
        if (nome.isEmpty())
            continue;
        RecursoRede rec;
        rec.dwType = TipoDisco;
        rec.lpComment = QString::fromUtf8(e->comment);
        rec.lpProvider = QStringLiteral("SMB");
        switch (e->smbc_type) {
        case SMBC_WORKGROUP:
            rec.dwDisplayType = ExibeDominio;
            rec.dwUsage = UsoConteiner;
            rec.lpRemoteName = nome;
            break;
        case SMBC_SERVER:
            rec.dwDisplayType = ExibeServidor;
            rec.dwUsage = UsoConteiner;
            rec.lpRemoteName = QStringLiteral("\\\\") + nome;
            break;
        case SMBC_FILE_SHARE:
            if (nome.endsWith(QLatin1Char('$')))
                continue;  // hidden shares are not listed by the system either
            rec.dwDisplayType = ExibeCompartilhamento;
            rec.dwUsage = UsoConectavel;
            rec.lpRemoteName = servidor + QLatin1Char('\\') + nome;
            break;
        default:
            continue;  // printers, IPC, files: not disk resources of the network
        }
        r.recursos.append(rec);
    }
    biblioteca().getClosedir(ctx)(ctx, dir);
    r.ok = true;
    return r;
}

#else

ResultadoEnumeracao EnumeraRecursosSistema(quint32, const RecursoRede *)
{
    return {};
}

#endif

}  // namespace plataforma
