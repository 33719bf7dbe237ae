#pragma once

#include <QDateTime>
#include <QString>
#include <functional>

class Station;

// The end of the program: stop every axis, run EXIT.scr, compact the databases, shut the
// serial network down, log the exit, close every screen and, on request, shut the
// computer down. The main menu hands in what belongs to it.
struct ExitControl {
  bool shutdownRequested = false;           // Ctrl+Alt+S: no passkey, and power off at the end
  std::function<bool()> MENU_CHECK;         // the general passkey
  std::function<void()> discardBarcode;     // hands BARCODE_BUFFER to the bar-code box
  std::function<void()> allowExit;          // the main menu may close from now on
  std::function<void()> unloadAll;          // closes every screen
  std::function<void(int flags)> shutdown;  // default: ShutdownWindows
};

// Runs the exit. False when it did not start (menu busy, a scanned code discarded, the
// passkey refused); nothing is changed then.
bool Exit_Sequence(Station& st, ExitControl& control);

// The database maintenance of the exit, with compact.log. `progress` gets 30, 50, 70 and
// 90 as the steps go on. A database that cannot be compacted (missing, damaged, open in
// another program) is left exactly as it was.
void Compact_Databases(Station& st, const std::function<void(int)>& progress = {});

// Wednesday: the report database is compacted too.
bool Is_Weekly_Compaction_Day(const QDate& day);
