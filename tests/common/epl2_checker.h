#pragma once

#include <QByteArray>
#include <QStringList>

// Reads one raw label job as an EPL2 printer reads it and tells what the printer would
// refuse or print otherwise than composed: unknown or malformed command lines, parameters
// out of their range, field data whose quotes or backslashes are not escaped the printer's
// way, barcode data its symbology cannot encode, fields starting past the label's width, a
// print line missing, not last or with no copies. Empty when the job is sound.
QStringList Epl2Faults(const QByteArray& job);

// The texts that the job's text and barcode lines print, in their order, as the printer
// reads them (escapes undone, bytes of the Windows code page).
QStringList Epl2Printed(const QByteArray& job);
