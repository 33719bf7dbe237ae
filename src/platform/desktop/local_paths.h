#pragma once

#include <QString>

class Station;

// A path of the system's texts ("G:\LINE2\ini\*.INI", "utils\EMERGENCY.bat") as a local
// absolute path: drive letters through the station settings, relative paths inside the
// program folder, the last name matched case-insensitively. Empty when the drive is
// unavailable.
QString LocalPath(Station& st, const QString& path);
