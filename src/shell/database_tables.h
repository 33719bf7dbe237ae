#pragma once

#include <QString>
#include <QStringList>

class Station;

// The user tables of a database as one text: the number of tables, then each name, every
// item followed by the character with code 250 ("2" 250 "A" 250 "B" 250). Linked tables,
// the plan tables and cut-list templates (names containing "LINK", "FINAL_LIST" or
// "CUTLIST") and the engine's own tables are left out. Empty text when the database does
// not exist or cannot be opened. The name may be a path or a name of the system's texts
// (drive letters mapped by the station's settings).
QString GET_ADO_DATABASE_TABLES(Station& st, const QString& DataBaseName);

// The same tables as names, in the same order: a name holding the character 250 (a list
// named after an order file "Menú.csv") stays one name, where a split of the text above
// cuts it in two.
QStringList Listed_Database_Tables(Station& st, const QString& DataBaseName);
