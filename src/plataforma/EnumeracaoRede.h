#pragma once
// Enumeration of the network's resources (domains or workgroups, servers, shares), one level at a
// time, in the form of the Windows networking functions. The server dialog walks it depth first.
#include <QList>
#include <QString>
#include <QtGlobal>
#include <functional>

namespace plataforma {

// Values of the Windows networking API that the walk uses. Named apart from <winnetwk.h>'s own
// macros (RESOURCETYPE_DISK and the rest), which would replace these names wherever both are seen.
constexpr quint32 TipoDisco = 1;              // RESOURCETYPE_DISK
constexpr quint32 ExibeGenerico = 0;          // RESOURCEDISPLAYTYPE_GENERIC
constexpr quint32 ExibeDominio = 1;           // RESOURCEDISPLAYTYPE_DOMAIN
constexpr quint32 ExibeServidor = 2;          // RESOURCEDISPLAYTYPE_SERVER
constexpr quint32 ExibeCompartilhamento = 3;  // RESOURCEDISPLAYTYPE_SHARE
constexpr quint32 ExibeRede = 6;              // RESOURCEDISPLAYTYPE_NETWORK
constexpr quint32 UsoConectavel = 1;          // RESOURCEUSAGE_CONNECTABLE
constexpr quint32 UsoConteiner = 2;           // RESOURCEUSAGE_CONTAINER
constexpr quint32 EscopoGlobal = 2;           // RESOURCE_GLOBALNET

// One entry, as a NETRESOURCE. A server's remote name is two backslashes and the machine name.
struct RecursoRede {
    quint32 dwScope = EscopoGlobal;
    quint32 dwType = TipoDisco;
    quint32 dwDisplayType = ExibeGenerico;
    quint32 dwUsage = 0;
    QString lpLocalName;
    QString lpRemoteName;
    QString lpComment;
    QString lpProvider;

    bool container() const { return (dwUsage & UsoConteiner) != 0; }
};

struct ResultadoEnumeracao {
    bool ok = false;
    QList<RecursoRede> recursos;
};

// The entries of one level: the network's root when `pai` is null, else the children of `pai`.
// Only the first batch the system hands back is used. Not ok when the level cannot be read.
// On Linux the source is SMB browsing; a walk that starts at the root is bounded in time, so a
// network without a browse service gives nothing within a few seconds instead of hanging.
ResultadoEnumeracao EnumeraRecursos(quint32 tipo, const RecursoRede *pai);

// For tests: an enumerator that replaces the system's until it is removed (an empty function).
using Enumerador = std::function<ResultadoEnumeracao(quint32 tipo, const RecursoRede *pai)>;
void DefineEnumeradorRede(Enumerador enumerador);

// The system's own enumeration, behind EnumeraRecursos (one implementation per platform).
ResultadoEnumeracao EnumeraRecursosSistema(quint32 tipo, const RecursoRede *pai);

}  // namespace plataforma
