#pragma once
// The embedded Firebird engine keeps its lock files in one folder of the system (/tmp/firebird),
// which the Firebird server's package makes writable by its own group only. An ordinary user
// outside that group could then open no local database at all; such a user's embedded databases
// get a lock folder of the user's own (~/.cache/Tavolin/firebird) instead. FIREBIRD_LOCK set by
// the user is left as it is. To be called before the first use of the Firebird client.
#include <QString>

// Returns the folder set, or an empty text when nothing was changed.
QString PreparaPastaTravasFb(const QString &pastaSistema = QStringLiteral("/tmp/firebird"));
