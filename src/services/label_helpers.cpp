/*
 * These helpers serve the whole station program: they close its windows, read and write the small
 * text files used for the station number, wake-up and message passing, keep a tray icon, and build
 * version text and name tables. File names are resolved through the station's `files`, and
 * failures reach the operator through its dialogs or go to the error log. Nothing is kept here
 * between calls; the tray icon lives as a child of the window it belongs to.
 */
#include "services/label_helpers.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QSystemTrayIcon>
#include <QVersionNumber>
#include <QWidget>

#include "services/basic.h"
#include "services/codepage.h"
#include "services/logs.h"
#include "services/station.h"

void UnloadAllForms() {
  // The list is a snapshot, because closing a screen changes the set of top-level widgets. Closing
  // one may also delete another, and the QPointer then turns null and is skipped.
  QList<QPointer<QWidget>> screens;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    const Qt::WindowType type = w->windowType();
    if (type != Qt::Popup && type != Qt::ToolTip && type != Qt::Desktop) screens << w;
  }
  for (const QPointer<QWidget>& screen : screens)
    if (screen) screen->close();
}

namespace {

QString firstLine(const QString& text) {
  const qsizetype end = text.indexOf(QRegularExpression("[\r\n]"));
  return end < 0 ? text : text.left(end);
}

}  // namespace

QString GetStationID(Station& st, const std::function<void()>& endProgram) {
  const QString invalid =
      "The Station ID on this workstation has been configured incorrectly.  Valid Station "
      "ID's must be an integer from 1 to 32000.";
  // Returns the empty text that callers pass on. The default exit(1) only asks the event loop to
  // end, so code after this call still runs.
  auto fail = [&] {
    MsgBox(st.dialogs(), invalid);
    endProgram ? endProgram() : QCoreApplication::exit(1);
    return QString();
  };
  const auto text = readTextFile(st.files.path("StatID.txt"));
  if (!text) {
    MsgBox(st.dialogs(), "53\r\nFile not found");
    return fail();
  }
  const QString id = PrintForm(Val(firstLine(*text))).trimmed();
  if (id == "0") return fail();
  return id;
}

bool CheckNetUpFile(Station& st, bool CLEAR) {
  const QString path = st.files.path("WakeUp.txt");
  // The file is left with a blank first line, not removed, so a later check finds it and returns
  // false at once instead of waiting.
  if (CLEAR) {
    if (!writeTextFileAtomic(path, "\r\n")) Write_Error_Log(st, "CheckNetUpFile: " + path);
    return false;
  }
  // Blocks the caller until the file appears; there is no limit on the number of rounds.
  for (;;) {
    if (QFileInfo(st.files.path("WakeUp.txt")).isFile()) break;
    Delay(st.clock(), 1);
  }
  const auto text = readTextFile(st.files.path("WakeUp.txt"));
  if (!text) {
    MsgBox(st.dialogs(), "75\r\nPath/File access error");
    return false;
  }
  return firstLine(*text).contains("Wake Up");
}

void MessageToExeTimer(Station& st, const QString& message, const QString& TimerID) {
  if (!writeTextFileAtomic(st.files.path("statid.txt"), TimerID + "\r\n" + message + "\r\n"))
    Write_Error_Log(st, "MessageToExeTimer: statid.txt");
}

void SysTrayIco(const QString& Action, QWidget* FrmHandle, const QIcon& Icon, const QString& Tip) {
  if (!FrmHandle) return;
  // The object name is the only link to an icon added earlier, so a second "NIM_ADD" updates that
  // icon instead of creating another.
  auto* icon = FrmHandle->findChild<QSystemTrayIcon*>("SysTrayIco", Qt::FindDirectChildrenOnly);
  const QString tip = Tip.left(63);
  if (Action == "NIM_ADD") {
    if (!icon) {
      icon = new QSystemTrayIcon(FrmHandle);
      icon->setObjectName("SysTrayIco");
    }
    icon->setIcon(Icon);
    icon->setToolTip(tip);
    icon->show();
  } else if (Action == "NIM_MODIFY") {
    if (!icon) return;
    icon->setIcon(Icon);
    icon->setToolTip(tip);
  } else if (Action == "NIM_DELETE") {
    // Deleting a null pointer does nothing, so removing an icon that was never added is harmless.
    delete icon;
  }
}

QString FormatVersionString(int major, int minor, int revision) {
  return QString("%1.%2.%3")
      .arg(major)
      .arg(minor, 2, 10, QChar('0'))
      .arg(revision, 4, 10, QChar('0'));
}

QString FormatVersionString() {
  // Parts absent from the program's version count as 0: "3.5" becomes "3.05.0000".
  const QVersionNumber version = QVersionNumber::fromString(QCoreApplication::applicationVersion());
  return FormatVersionString(version.majorVersion(), version.minorVersion(),
                             version.microVersion());
}

TableNames InitTableNameArray() {
  TableNames names;
  // The loop bounds must match the array sizes in TableNames.
  for (int i = 0; i < 20; ++i) {
    names.Swipe[i] = "Swipe" + QString::number(i);
    names.LineItems[i] = "LineItems" + QString::number(i);
  }
  for (int i = 0; i < 10; ++i) {
    names.TimerRouter[i] = "TimerRouter" + QString::number(i);
    names.MessageRouter[i] = "MessageRouter" + QString::number(i);
    names.PastSwipes[i] = "PastSwipes" + QString::number(i);
    names.Orders[i] = "Orders" + QString::number(i);
  }
  return names;
}

std::array<qint16, 7> InitCriteria() {
  std::array<qint16, 7> criteria;
  criteria.fill(10);
  return criteria;
}
