#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QtGlobal>

class Clock;

// Small file, text and value helpers of the utility module.

// The line end of a file, judged by its first 1024 bytes: "\r\n" when they hold one,
// else "\r", else "\n", else empty (also for a missing file).
QString FileEOLChars(const QString& strFile);

// The number of lines of a file: its line ends, plus one for a last line that has none.
// 0 for an empty or missing file. Window events run between pieces of a long file.
qint32 FileLineCount(const QString& strFileName);

// Waits until the clock's whole seconds have passed the start by two (one to two
// seconds); window events run meanwhile. Midnight does not lengthen the wait.
void TwoSecondDelay(Clock& clock, bool Events);

// Database values that may be null: empty text, one blank, 0 and 0 for a null;
// otherwise the value as text, 16-bit integer (halves to even) or single. A value that
// does not convert gives the same defaults.
QString NullCheck(const QVariant& Item);
QString NullCheckSpecial(const QVariant& Item);
qint16 NullCheckInt(const QVariant& Item);
float NullCheckSingle(const QVariant& Item);

// A number as a whole part and a fraction: 12.75 gives "12 3/4", 3 gives "3".
QString Fractionize(float Number);

// Month, day, hour, minute (two digits each) and the tens digit of the seconds:
// "121314305" for 13 December, 14:30:52.
QString SerializeDateTime(const QDateTime& now);

// Replaces text. Mode above 0: every occurrence of strOld, compared exactly (1) or
// ignoring letter case (2); below 0: every character of strOld on its own, compared
// likewise (-1, -2); 0 counts as 1. blnUpdated tells whether anything was replaced.
QString ReplaceCS(const QString& strWork, const QString& strOld, const QString& strNew,
                  qint16 intOPMode, bool* blnUpdated = nullptr);
