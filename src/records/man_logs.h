#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

class Station;

// The manual-cut logs of OPTIONS.MDB, written after each manual cut on build 25 (the
// creators, which the head cycle calls first, are the shell's log-table creators).

// The shift of a time of day: 1 from 06:00 until 16:00, 2 from 16:00 until midnight, 3 from
// midnight until 06:00.
qint16 Shift_Number(const QTime& time);

// Adds one manual cut to today's MAN_LOG row of the current shift and to today's
// Performance_LOG row, or starts either row. `length` is the piece length in inches and
// `seconds` the cycle's duration, as text. A new row takes a negative duration as "0" and a
// length above 288 as "0", written back into the caller's texts. Both rows take the cut in
// one transaction. A missing database or table means no log entry; every failing step is
// logged and the next one goes on.
void UPDATE_MAN_LOG(Station& st, QString& length, QString& seconds);

// Appends one FULL_MAN_LOG row for a manual cut; a length above 150 is logged as "150"
// (written back into the caller's text). The second text is not used.
void ADD_FULL_MAN_LOG(Station& st, QString& length, const QString& seconds = {});
