#pragma once

#include <QString>
#include <QtGlobal>

class DialogSeam;

// Error codes of the settings store that the registry helpers report, as the system
// reports them: 0 success, 2 no such key or value, 5 access denied, 1010 bad key name,
// 1011 key cannot be opened, 1012 key cannot be read, 1013 cannot write.
namespace registry_error {
inline constexpr qint32 Success = 0, NotFound = 2, AccessDenied = 5, OutOfMemory = 14,
                        InvalidParameter = 87, Corrupt = 1009, BadKey = 1010, CantOpen = 1011,
                        CantRead = 1012, CantWrite = 1013;
}

// One message box per error code (none for 0); an unknown code adds a second box that
// announces the recovery.
void gAPIDisplayError(DialogSeam& dialogs, qint32 code, qint32 unused, const QString& text);
