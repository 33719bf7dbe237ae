#pragma once

#include <QStringList>
#include <functional>

class Station;

// Logging off, shutting down and restarting the computer at the end of a run. Each is a
// command of the station settings (an absolute program path and its arguments, run
// without a shell): "power/logoff", "power/shutdown", "power/reboot".

// The exit flags of the system: 0 log off, 1 shut down, 2 restart, 8 power off; 4 (force)
// may be added to any of them.
namespace exit_flags {
inline constexpr int LogOff = 0, ShutDown = 1, Reboot = 2, Force = 4, PowerOff = 8;
}

// The command for the flags; empty when the setting does not name an absolute program.
QStringList PowerCommand(Station& st, int flags);

// Asks the computer to log off, shut down or restart as the flags say, then ends the
// program whatever the answer. `endProgram` ends it (default: leave the event loop).
void ShutdownWindows(Station& st, int intParamater, const std::function<void()>& endProgram = {});
