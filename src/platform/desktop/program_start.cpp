/*
 * Starts programs and opens documents in two steps: a plan is made without starting anything, then
 * carried out. The plan checks the path, the working folder and, for documents, the opener, and
 * stops at the first failure with its code. The executing step turns the code into a text, and an
 * empty text is what counts as success, so a failure code without a text would pass as a start.
 */
#include "platform/desktop/program_start.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include "platform/desktop/local_paths.h"
#include "services/logs.h"
#include "services/station.h"

QString StartFailureText(int code) {
  switch (code) {
    case 0:
      return "Insufficent system memory or corrupt program file.";
    case 2:
      return "File not found.";
    case 3:
      return "Invalid path.";
    case 5:
      return "Sharing or Protection Error.";
    case 6:
      return "Seperate data segments are required for each task.";
    case 8:
      return "Insufficient memory to run the program.";
    case 10:
      return "Incorrect Windows version.";
    case 11:
      return "Invalid program file.";
    case 12:
      return "Program file requires a different operating system.";
    case 13:
      return "Program requires MS-DOS 4.0.";
    case 14:
      return "Unknown program file type.";
    case 15:
      return "Windows program does not support protected memory mode.";
    case 16:
      return "Invalid use of data segments when loading a second instance of a program.";
    case 19:
      return "Attempt to run a compressed program file.";
    case 20:
      return "Invalid dynamic link library.";
    case 21:
      return "Program requires Windows 32-bit extensions.";
    case start_result::NoOpener:
      // A document nothing can open must not count as started.
      return "No program is set up to open this file.";
    default:
      return {};
  }
}

// The comparison is case-sensitive: a path with "eason" does not match.
bool StartsInNormalWindow(const QString& strFilePath) {
  return strFilePath.contains("EASON");
}

StartPlan PlanProgramStart(Station& st, const QString& strFilePath, const QString& strParms,
                           const QString& strDir) {
  StartPlan plan;
  plan.normalWindow = StartsInNormalWindow(strFilePath);
  if (strFilePath.trimmed().isEmpty()) {
    plan.code = start_result::FileNotFound;
    return plan;
  }
  const QString target = LocalPath(st, strFilePath);
  if (target.isEmpty() || !QFileInfo(QFileInfo(target).absolutePath()).isDir()) {
    plan.code = start_result::InvalidPath;
    return plan;
  }
  const QFileInfo info(target);
  if (!info.exists()) {
    plan.code = start_result::FileNotFound;
    return plan;
  }
  if (!info.isReadable()) {
    plan.code = start_result::AccessDenied;
    return plan;
  }
  if (strDir.trimmed().isEmpty()) {
    plan.workingDir = st.files.root();
  } else {
    plan.workingDir = LocalPath(st, strDir);
    if (plan.workingDir.isEmpty() || !QFileInfo(plan.workingDir).isDir()) {
      plan.code = start_result::InvalidPath;
      return plan;
    }
  }
  // Quotes group words and are removed: the text one "two three" becomes the two arguments one and
  // two three.
  const QStringList parms = QProcess::splitCommand(strParms);
  // Folders usually carry the execute permission too, so isFile is needed to send them on to the
  // opener.
  if (info.isFile() && info.isExecutable()) {
    plan.program = info.absoluteFilePath();
    plan.arguments = parms;
    return plan;
  }
  // A document (or a folder): hand it to the configured opener.
  const QString opener =
      st.settings.value("desktop/opener", QStringLiteral("/usr/bin/xdg-open")).toString();
  const QFileInfo openerInfo(opener);
  // The opener must be absolute, as a relative path would depend on the folder the program happens
  // to run in.
  if (opener.isEmpty() || !QDir::isAbsolutePath(opener) || !openerInfo.isFile() ||
      !openerInfo.isExecutable()) {
    plan.code = start_result::NoOpener;
    return plan;
  }
  plan.program = openerInfo.absoluteFilePath();
  plan.arguments = QStringList{info.absoluteFilePath()} + parms;
  return plan;
}

bool Execute_Program(Station& st, const QString& strFilePath, const QString& strParms,
                     const QString& strDir) {
  StartPlan plan = PlanProgramStart(st, strFilePath, strParms, strDir);
  if (plan.code == start_result::Started) {
    QProcess process;
    process.setProgram(plan.program);
    process.setArguments(plan.arguments);
    process.setWorkingDirectory(plan.workingDir);
    // The started program reads from the null device, so it cannot take input meant for this one.
    process.setStandardInputFile(QProcess::nullDevice());
    // This tells only whether the program could be launched; how it ends later is not known here.
    if (!process.startDetached()) plan.code = start_result::InvalidProgram;
  }
  // Started is 33, which has no text in the table, so a good start returns here without a message.
  const QString text = StartFailureText(plan.code);
  if (text.isEmpty()) return true;
  Write_Error_Log(st, "Execute_Program: " + strFilePath + ": " + text);
  MsgBox(st.dialogs(), text, msgbox::OkOnly, "Error running " + strFilePath);
  return false;
}
