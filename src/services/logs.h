#pragma once

#include <QDateTime>
#include <QString>

class Station;

// The switchable text logs of the program folder. A log is written only while its switch
// file exists (an installer turns logging on by creating an empty file); names compare
// without regard to letter case. One line per call, ended by CR LF:
//   date "-" time "->" text      e.g. "12/13/2026-5:26:00 PM->VERIFY MOVE0"
// with two blanks in place of "->" in debug.txt and BUTTON.LOG. The stamp comes from the
// station's clock in the plant PC's regional format (M/d/yyyy, h:mm:ss AM/PM).
//
// A log writer never fails its caller: a locked or read-only log is skipped silently, so
// logging can never stop a machine move.

// MOTION.LOG switches MOTION.log (append).
void Write_Motion_Log(Station& st, const QString& text);
// STATUS.LOG switches STATUS.log (append).
void Write_Status_Log(Station& st, const QString& text);
// program.log switches program.log, which holds only the last line.
void Write_Program_Log(Station& st, const QString& text);
// DEBUG.txt switches CRUSH.log (texts containing "CRUSH") and error.log (append).
void Write_Error_Log(Station& st, const QString& text);
// A fault the operator has been told about: the error log (while DEBUG.txt switches it
// on) and, always, standard error, so a station without its debug switch keeps a trace.
void Log_Fault(Station& st, const QString& text);
// debug.txt switches lines appended to debug.txt itself.
void DEBUG_MSG(Station& st, const QString& message);
// debug.txt switches BUTTON.LOG (append).
void RECORD_BUTTON(Station& st, const QString& buttonMessage);

// START_STOP.log is always written: the text is appended as one line, or, once the file
// is beyond 100000 bytes, the file is restarted with just that line. The caller writes
// the whole line, e.g. "Start-" + ShortDateText(now) + " " + LongTimeText(now).
void Write_Start_Stop_Log(Station& st, const QString& text);

// MERGE.log, the import's and order merge's trace, always written: the text, " -- ", the date,
// two blanks and the time, appended as one line.
void Write_Merge_Log(Station& st, const QString& text);

// The plant PC's short date ("12/13/2026") and long time ("5:26:00 PM").
QString ShortDateText(const QDateTime& when);
QString LongTimeText(const QDateTime& when);
