/*
 * Runs an outside viewer on the help file and closes it again. Show_Help starts the viewer only
 * after both files are found, and ties the process to the application under a fixed object name.
 * Close_Help finds the running viewers by that name, so no list of them is kept.
 */
#include "platform/desktop/help.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include "platform/desktop/kiosk.h"
#include "platform/desktop/program_start.h"
#include "services/station.h"

namespace {
const char* const kViewerName = "HelpViewer";
}

QStringList HelpArguments(Station& st, qint32 topic, const QString& helpFile) {
  if (topic == 0) topic = 1001;
  const QString pattern =
      st.settings.value("help/arguments", QStringLiteral("--contextid=%TOPIC% %FILE%")).toString();
  // Splitting comes before the placeholders are filled in, so a help file path with blanks remains
  // one argument.
  QStringList arguments = QProcess::splitCommand(pattern);
  for (QString& argument : arguments) {
    argument.replace("%TOPIC%", QString::number(topic));
    argument.replace("%FILE%", helpFile);
  }
  return arguments;
}

bool Show_Help(Station& st, qint32 topic) {
  const QString helpFile = st.files.path("VRO3.chm");
  const QString viewer =
      st.settings.value("help/viewer", QStringLiteral("/usr/bin/xchm")).toString();
  const QFileInfo viewerInfo(viewer);
  QString failed;
  int code = start_result::Started;
  if (!QFileInfo(helpFile).isFile()) {
    failed = helpFile;
    code = start_result::FileNotFound;
  } else if (!QDir::isAbsolutePath(viewer) || !viewerInfo.isFile() || !viewerInfo.isExecutable()) {
    // The viewer must be given by its absolute path; a bare program name is refused and not
    // searched for.
    failed = viewer;
    code = start_result::FileNotFound;
  } else {
    auto* process = new QProcess(qApp);
    process->setObjectName(kViewerName);
    process->setProgram(viewerInfo.absoluteFilePath());
    process->setArguments(HelpArguments(st, topic, helpFile));
    process->setWorkingDirectory(st.files.root());
    // A viewer that the operator closes removes its own process object.
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    process->start();
    if (process->waitForStarted(5000)) {
      // In high security the viewer would otherwise lose the focus to the menu at once.
      KioskGuard::instance().admitOutsideProgram();
      return true;
    }
    // A process that never started emits no finished signal, so the connection above would not
    // delete it.
    process->deleteLater();
    failed = viewer;
    code = start_result::InvalidProgram;
  }
  MsgBox(st.dialogs(), StartFailureText(code), msgbox::OkOnly, "Error running " + failed);
  return false;
}

void Close_Help() {
  for (QProcess* viewer : qApp->findChildren<QProcess*>(kViewerName, Qt::FindDirectChildrenOnly)) {
    // The object is deleted directly below, so its deferred deletion is disconnected first.
    viewer->disconnect();
    viewer->terminate();
    // The viewer gets two seconds to exit by itself before it is killed; the second wait lets the
    // kill take effect before the object goes.
    if (!viewer->waitForFinished(2000)) viewer->kill();
    viewer->waitForFinished(2000);
    delete viewer;
  }
}
