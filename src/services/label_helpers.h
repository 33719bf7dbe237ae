#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <array>
#include <functional>

class QWidget;
class Station;

// General helpers of the label module: closing every screen, the station number and
// wake-up files, the tray icon and the version text.

// Closes every open screen, one after the other; a screen that refuses to close stays.
void UnloadAllForms();

// The station number from the first line of StatID.txt, as text without blanks. A
// missing file or a line that is no number (or 0) shows the configuration message and
// ends the program through `endProgram` (default: leave the event loop); the result is
// then empty.
QString GetStationID(Station& st, const std::function<void()>& endProgram = {});

// CLEAR: empties WakeUp.txt; false. Otherwise true when the first line of WakeUp.txt
// contains "Wake Up". While the file does not exist it waits a second and looks again.
bool CheckNetUpFile(Station& st, bool CLEAR);

// Rewrites statid.txt with two lines: TimerID, then the message.
void MessageToExeTimer(Station& st, const QString& message, const QString& TimerID);

// The notification-area icon of a window: "NIM_ADD", "NIM_MODIFY" and "NIM_DELETE";
// any other action does nothing. The tip keeps at most 63 characters.
void SysTrayIco(const QString& Action, QWidget* FrmHandle, const QIcon& Icon, const QString& Tip);

// major.minor.revision with the minor in at least two digits and the revision in at
// least four: 3.5.12 gives "3.05.0012". The first form reads the program's version.
QString FormatVersionString();
QString FormatVersionString(int major, int minor, int revision);

// The name tables of the station network ("Swipe0" ... "Swipe19", ...).
struct TableNames {
  std::array<QString, 20> Swipe, LineItems;
  std::array<QString, 10> TimerRouter, MessageRouter, PastSwipes, Orders;
};
TableNames InitTableNameArray();
std::array<qint16, 7> InitCriteria();
