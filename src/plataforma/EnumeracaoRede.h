#pragma once
// Enumeration of the network's resources (domains or workgroups, servers, shares), one level at a
// time, in the form of the Windows networking functions. The server dialog walks it depth first.
#include <QList>
#include <QString>
#include <QtGlobal>
#include <functional>

namespace plataforma {

// Values of the Windows networking API that the walk uses.
constexpr quint32 RESOURCETYPE_DISK = 1;
constexpr quint32 RESOURCEDISPLAYTYPE_GENERIC = 0;
constexpr quint32 RESOURCEDISPLAYTYPE_DOMAIN = 1;
constexpr quint32 RESOURCEDISPLAYTYPE_SERVER = 2;
constexpr quint32 RESOURCEDISPLAYTYPE_SHARE = 3;
constexpr quint32 RESOURCEDISPLAYTYPE_NETWORK = 6;
constexpr quint32 RESOURCEUSAGE_CONNECTABLE = 1;
constexpr quint32 RESOURCEUSAGE_CONTAINER = 2;
constexpr quint32 RESOURCE_GLOBALNET = 2;

// One entry, as a NETRESOURCE. A server's remote name is two backslashes and the machine name.
struct RecursoRede {
    quint32 dwScope = RESOURCE_GLOBALNET;
    quint32 dwType = RESOURCETYPE_DISK;
    quint32 dwDisplayType = RESOURCEDISPLAYTYPE_GENERIC;
    quint32 dwUsage = 0;
    QString lpLocalName;
    QString lpRemoteName;
    QString lpComment;
    QString lpProvider;

    bool container() const { return (dwUsage & RESOURCEUSAGE_CONTAINER) != 0; }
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
