/*
 * Turns exit flags into a configured command, starts it detached so that it outlives this program,
 * and then ends the program. A command that is missing or does not start is only logged.
 */
#include "platform/desktop/power.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

#include "services/logs.h"
#include "services/station.h"

QStringList PowerCommand(Station& st, int flags) {
  QString key = "power/logoff";
  QString fallback = "/usr/bin/loginctl terminate-session self";
  // Restart is tested before shutdown, so 2 + 8 restarts. Force changes nothing here: 6 restarts
  // like 2, and 4 alone logs off like 0.
  if (flags & exit_flags::Reboot) {
    key = "power/reboot";
    fallback = "/usr/bin/systemctl reboot";
  } else if (flags & (exit_flags::ShutDown | exit_flags::PowerOff)) {
    key = "power/shutdown";
    fallback = "/usr/bin/systemctl poweroff";
  }
  const QStringList command = QProcess::splitCommand(st.settings.value(key, fallback).toString());
  if (command.isEmpty() || !QDir::isAbsolutePath(command.first())) return {};
  return command;
}

void ShutdownWindows(Station& st, int intParamater, const std::function<void()>& endProgram) {
  const QStringList command = PowerCommand(st, intParamater);
  if (command.isEmpty() || !QProcess::startDetached(command.first(), command.mid(1)))
    Write_Error_Log(st, "ShutdownWindows: the power command could not be started");
  if (endProgram)
    endProgram();
  else
    QCoreApplication::exit(0);
}
