#pragma once

#include <QString>
#include <QStringList>

#include "services/codepage.h"

class Station;

// A text value as a field of a positional file: a delimiter inside it would shift every
// later field, and a line break (a part name from an order file or another station's
// database may hold one) would start a line of its own, so both are removed.
QString textField(const QString& value, const QString& delimiter);

// Writes a parameter file in one piece (the old file stays until the new one is
// complete), creating its folder when missing. Files that hold a passkey are readable by
// their owner only.
bool writeParameterFile(Station& st, const QString& path, const QString& text, bool ownerOnly);
