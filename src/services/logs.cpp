/*
 * Appends or rewrites one-line entries in the program's text logs. Most public writers only choose
 * a switch file, a target, a separator and a mode, then call writeSwitched, which checks the
 * switch, stamps the line and passes it to writeLine. The start/stop and merge logs have no switch
 * and take their own path. Exceptions are caught at each level, so a failed log entry does not
 * reach the caller.
 */
#include "services/logs.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include "services/codepage.h"
#include "services/station.h"

namespace {

const QString kArrow = QStringLiteral("->");
const QString kTwoBlanks = QStringLiteral("  ");

QString stampedLine(Station& st, const QString& separator, const QString& text) {
  // The clock is read once, so date and time belong to the same moment even around midnight.
  const QDateTime now = st.clock().now();
  return ShortDateText(now) + '-' + LongTimeText(now) + separator + text;
}

// Writes one line; any failure is swallowed. An added line goes in whole or not at all: a
// full disk leaves no half line in the log for the next one to run on from.
void writeLine(const QString& path, const QString& line, bool rewrite) noexcept {
  try {
    const QByteArray bytes = toCp1252(line + QStringLiteral("\r\n"));
    if (!rewrite) {
      appendFileWhole(path, bytes);
      return;
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
    file.write(bytes);
  } catch (...) {
  }
}

bool switchedOn(Station& st, const QString& switchFile) noexcept {
  try {
    return st.files.exists(switchFile);
  } catch (...) {
    // A switch that cannot be checked counts as off.
    return false;
  }
}

void writeSwitched(Station& st, const QString& switchFile, const QString& target,
                   const QString& separator, const QString& text, bool rewrite) noexcept {
  // Building the path and the line can throw as well, and an exception leaving a noexcept function
  // would end the program.
  try {
    if (!switchedOn(st, switchFile)) return;
    writeLine(st.files.path(target), stampedLine(st, separator, text), rewrite);
  } catch (...) {
  }
}

}  // namespace

void Write_Merge_Log(Station& st, const QString& text) {
  try {
    // This log has its own layout: the text comes first and the stamp last, the line ends in LF
    // alone, and the bytes use the local encoding instead of code page 1252.
    const QDateTime now = st.clock().now();
    appendFileWhole(st.files.path(QStringLiteral("MERGE.log")),
                    (text + QStringLiteral(" -- ") + ShortDateText(now) + kTwoBlanks +
                     LongTimeText(now) + u'\n')
                        .toLocal8Bit());
  } catch (...) {
  }
}

QString ShortDateText(const QDateTime& when) {
  return when.date().toString(QStringLiteral("M/d/yyyy"));
}

QString LongTimeText(const QDateTime& when) {
  // A fixed US locale keeps AM and PM the same whatever the PC's regional settings are.
  static const QLocale us(QLocale::English, QLocale::UnitedStates);
  return us.toString(when.time(), QStringLiteral("h:mm:ss AP"));
}

void Write_Motion_Log(Station& st, const QString& text) {
  // The two names differ only in letter case. Where case is ignored they are one file, so the log
  // is its own switch and deleting it turns logging off.
  writeSwitched(st, QStringLiteral("MOTION.LOG"), QStringLiteral("MOTION.log"), kArrow, text,
                false);
}

void Write_Status_Log(Station& st, const QString& text) {
  writeSwitched(st, QStringLiteral("STATUS.LOG"), QStringLiteral("STATUS.log"), kArrow, text,
                false);
}

void Write_Program_Log(Station& st, const QString& text) {
  // Rewriting empties the file but keeps it in place, so the switch stays on.
  writeSwitched(st, QStringLiteral("program.log"), QStringLiteral("program.log"), kArrow, text,
                true);
}

void Write_Error_Log(Station& st, const QString& text) {
  // The match is case-sensitive. DEBUG.txt switches both targets, so creating CRUSH.log or
  // error.log by hand starts nothing.
  const QString target = text.contains(QLatin1String("CRUSH")) ? QStringLiteral("CRUSH.log")
                                                               : QStringLiteral("error.log");
  writeSwitched(st, QStringLiteral("DEBUG.txt"), target, kArrow, text, false);
}

void Log_Fault(Station& st, const QString& text) {
  Write_Error_Log(st, text);
  qWarning().noquote() << text;
}

void DEBUG_MSG(Station& st, const QString& message) {
  writeSwitched(st, QStringLiteral("debug.txt"), QStringLiteral("debug.txt"), kTwoBlanks, message,
                false);
}

void RECORD_BUTTON(Station& st, const QString& buttonMessage) {
  // The switch here is debug.txt, not the target, so the presence of BUTTON.LOG has no effect.
  writeSwitched(st, QStringLiteral("debug.txt"), QStringLiteral("BUTTON.LOG"), kTwoBlanks,
                buttonMessage, false);
}

void Write_Start_Stop_Log(Station& st, const QString& text) {
  try {
    const QString path = st.files.path(QStringLiteral("START_STOP.log"));
    const QFileInfo info(path);
    // The size is taken before writing: a file of exactly 100000 bytes still grows by one line,
    // and the next call restarts it. No stamp is added.
    writeLine(path, text, info.exists() && info.size() > 100000);
  } catch (...) {
  }
}
