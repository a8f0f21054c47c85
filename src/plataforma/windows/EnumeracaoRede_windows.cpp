// Network enumeration on Windows through the networking functions (mpr).
#include "plataforma/EnumeracaoRede.h"

#include <windows.h>
#include <winnetwk.h>

#include <string>
#include <vector>

namespace plataforma {

// Lists the network resources under a parent, or at the top of the whole network when no parent is
// given, through the Windows networking enumeration functions. These checks fail the build unless
// the portable constants equal the system's, so scope, type, display type and usage pass between
// RecursoRede and NETRESOURCEW unchanged. EnumeraRecursosSistema copies the parent into a
// NETRESOURCEW whose strings point into local buffers, opens an enumeration, reads from it and
// copies each entry back into Qt strings before closing it.
static_assert(TipoDisco == RESOURCETYPE_DISK && EscopoGlobal == RESOURCE_GLOBALNET);
static_assert(ExibeGenerico == RESOURCEDISPLAYTYPE_GENERIC && ExibeDominio == RESOURCEDISPLAYTYPE_DOMAIN &&
              ExibeServidor == RESOURCEDISPLAYTYPE_SERVER && ExibeCompartilhamento == RESOURCEDISPLAYTYPE_SHARE &&
              ExibeRede == RESOURCEDISPLAYTYPE_NETWORK);
static_assert(UsoConectavel == RESOURCEUSAGE_CONNECTABLE && UsoConteiner == RESOURCEUSAGE_CONTAINER);

namespace {

QString texto(const wchar_t *s)
{
    return s ? QString::fromWCharArray(s) : QString();
}

}  // namespace

ResultadoEnumeracao EnumeraRecursosSistema(quint32 tipo, const RecursoRede *pai)
{
    ResultadoEnumeracao r;

    // The parent as the system wants it; the strings live in these buffers during the call.
    NETRESOURCEW np{};
    std::wstring local, remoto, comentario, provedor;
    NETRESOURCEW *ppai = nullptr;
    if (pai) {
        local = pai->lpLocalName.toStdWString();
        remoto = pai->lpRemoteName.toStdWString();
        comentario = pai->lpComment.toStdWString();
        provedor = pai->lpProvider.toStdWString();
        np.dwScope = pai->dwScope;
        np.dwType = pai->dwType;
        np.dwDisplayType = pai->dwDisplayType;
        np.dwUsage = pai->dwUsage;
        // A null QString becomes a null pointer rather than an empty string, so the system sees an
        // absent field as absent.
        np.lpLocalName = pai->lpLocalName.isNull() ? nullptr : local.data();
        np.lpRemoteName = pai->lpRemoteName.isNull() ? nullptr : remoto.data();
        np.lpComment = pai->lpComment.isNull() ? nullptr : comentario.data();
        np.lpProvider = pai->lpProvider.isNull() ? nullptr : provedor.data();
        ppai = &np;
    }

    HANDLE h = nullptr;
    if (WNetOpenEnumW(RESOURCE_GLOBALNET, tipo, 0, ppai, &h) != NO_ERROR)
        return r;

    DWORD tamanho = 16384;
    std::vector<unsigned char> buffer(tamanho, 0);
    // DWORD(-1) asks for as many entries as fit; on return it holds the count actually written.
    DWORD quantos = DWORD(-1);
    DWORD res = WNetEnumResourceW(h, &quantos, buffer.data(), &tamanho);
    if (res == ERROR_MORE_DATA) {
        // The answer names the size one entry needs; ask again with that room.
        buffer.assign(tamanho, 0);
        quantos = DWORD(-1);
        res = WNetEnumResourceW(h, &quantos, buffer.data(), &tamanho);
    }
    // Any other result, including a second ERROR_MORE_DATA, leaves r.ok false and the list empty.
    if (res == NO_ERROR) {
        // The entries start the buffer and their strings point into the same buffer, so each is
        // copied before the buffer goes away.
        const auto *e = reinterpret_cast<const NETRESOURCEW *>(buffer.data());
        for (DWORD i = 0; i < quantos; ++i) {
            RecursoRede rec;
            rec.dwScope = e[i].dwScope;
            rec.dwType = e[i].dwType;
            rec.dwDisplayType = e[i].dwDisplayType;
            rec.dwUsage = e[i].dwUsage;
            rec.lpLocalName = texto(e[i].lpLocalName);
            rec.lpRemoteName = texto(e[i].lpRemoteName);
            rec.lpComment = texto(e[i].lpComment);
            rec.lpProvider = texto(e[i].lpProvider);
            r.recursos.append(rec);
        }
        r.ok = true;
    }
    // Reached on every path after a successful open, so the handle is always closed.
    WNetCloseEnum(h);
    return r;
}

}  // namespace plataforma
