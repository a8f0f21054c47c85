// The network enumeration's header compiles after the Windows networking headers, whose macros
// (RESOURCETYPE_DISK, RESOURCEDISPLAYTYPE_SERVER, ...) would replace names it declared the same,
// and its values are the API's.
#include <windows.h>
#include <winnetwk.h>

#include "plataforma/EnumeracaoRede.h"

static_assert(plataforma::TipoDisco == RESOURCETYPE_DISK);
static_assert(plataforma::EscopoGlobal == RESOURCE_GLOBALNET);
static_assert(plataforma::ExibeGenerico == RESOURCEDISPLAYTYPE_GENERIC);
static_assert(plataforma::ExibeDominio == RESOURCEDISPLAYTYPE_DOMAIN);
static_assert(plataforma::ExibeServidor == RESOURCEDISPLAYTYPE_SERVER);
static_assert(plataforma::ExibeCompartilhamento == RESOURCEDISPLAYTYPE_SHARE);
static_assert(plataforma::ExibeRede == RESOURCEDISPLAYTYPE_NETWORK);
static_assert(plataforma::UsoConectavel == RESOURCEUSAGE_CONNECTABLE);
static_assert(plataforma::UsoConteiner == RESOURCEUSAGE_CONTAINER);

int main()
{
    plataforma::RecursoRede r;
    return r.container() ? 1 : 0;
}
