#pragma once

#include <QString>

#include "platform/db/server_db.h"

class Station;

// Where a networked station finds the server's databases.
//
// The server report database is chosen by the station's settings (cutline.ini):
//   [server]
//   engine=sqlite       the file G:\VRO_REPORT.MDB on the server drive (the default)
//   engine=postgresql   a PostgreSQL server: host (a name, an address or the folder of its
//                       Unix socket), port (5432), database, user and password
// The compaction flag (table CompactionFlag) lives beside it: in G:\CUTTER.mdb, or in the
// PostgreSQL database. The station's mirrors stay files in its folder on the server drive.
//
// The password is read only to log in. The settings file that holds it is kept readable by
// its owner only: a file others may read is narrowed first, and when that cannot be done
// the password is not used.

inline const QString kServerReportFile = QStringLiteral("G:\\VRO_REPORT.MDB");
inline const QString kServerFlagFile = QStringLiteral("G:\\CUTTER.mdb");

// True when the settings choose a PostgreSQL server.
bool Server_Uses_Postgres(Station& st);

// The PostgreSQL server of the settings, password included (see above).
PostgresServer Server_Postgres_Settings(Station& st);

// The server report database as the logs name it: "G:\VRO_REPORT.MDB", or the PostgreSQL
// server without its password.
QString Server_Report_Name(Station& st);

// Opens the server report database the settings choose.
bool Open_Server_Report_Database(Station& st, ServerDatabase& db);

// The station's folder on the server drive as the system writes it, "G:\LINE2\database";
// empty when the station name is no plain folder name (a separator, "..", a drive colon).
QString Server_Station_Folder(Station& st);

// True when the server report file is this station's own VRO_REPORT.MDB (the server drive
// set to the program folder, or a link to the file): rows sent into it would be rows added
// to the table they come from, unmarked, and sent again at every update.
bool Server_Report_Is_Station_Own(Station& st);

// True when the station's server folder is the program folder itself: its copies would be
// made over the very files they copy, and its cut-list mirror would be the cut list.
bool Server_Folder_Is_Station_Folder(Station& st);

// The compaction flag of CompactionFlag in an open database; true when it cannot be read.
bool Compaction_Flag_Set(ServerDatabase& db);

// True while the server databases are being compacted, and whenever that cannot be read:
// NETWORK_DOWN set, the flag's database or table missing, the flag unreadable. False
// only when the flag of CompactionFlag's first row reads False.
bool DATABASE_COMPACTING(Station& st);
