#pragma once

#include <QString>
#include <QStringList>

class Station;

// Starting outside programs and opening documents. Nothing goes through a shell: a
// program is started from its absolute path with a list of arguments, a document is
// handed as one argument to the configured document opener.

// Result codes of a start, in the numbering the system's messages use.
namespace start_result {
inline constexpr int Started = 33;
inline constexpr int FileNotFound = 2, InvalidPath = 3, AccessDenied = 5, InvalidProgram = 11,
                     NoOpener = 31;
}  // namespace start_result

// The message for a failed start; empty for a code that is no failure.
QString StartFailureText(int code);

// A path that contains "EASON" starts in a normal window, every other one minimized.
bool StartsInNormalWindow(const QString& strFilePath);

struct StartPlan {
  QString program;  // absolute path of what is run
  QStringList arguments;
  QString workingDir;
  bool normalWindow = false;
  int code = start_result::Started;  // a failure code when nothing can be started
};

// What Execute_Program would run. `strFilePath` may name a drive letter of the station
// settings or be relative to the program folder; `strParms` is split into arguments as
// a command line would be, with quotes, but nothing in it is interpreted. A file that is
// not executable is a document: it is opened by the program in the setting
// "desktop/opener" (default /usr/bin/xdg-open), which must be an absolute path.
StartPlan PlanProgramStart(Station& st, const QString& strFilePath, const QString& strParms,
                           const QString& strDir);

// Starts a program or opens a document without waiting for it. True when it started;
// otherwise a message box with the reason, titled "Error running " and the path.
bool Execute_Program(Station& st, const QString& strFilePath, const QString& strParms,
                     const QString& strDir);
