#pragma once

#include <functional>

class Station;

// The main menu's File items that save and bring back the parameters and databases, and
// the emergency disk. `askPasskey` is the menu's general passkey question (true when the
// operator's entry opens it).
using PasskeyQuestion = std::function<bool()>;

// "BACKUP System Parameters": vro2.ini to vro2.bak, or every parameter file to the
// station's folder on the server drive.
void BACKUP_System_Parameters(Station& st, const PasskeyQuestion& askPasskey);
// "RESTORE System Parameters". True when the exit sequence must follow (always, once the
// passkey was accepted).
bool RESTORE_System_Parameters(Station& st, const PasskeyQuestion& askPasskey);
// "BACKUP Database": the working databases to their copies, or every database to the
// station's folder on the server drive.
void BACKUP_Database(Station& st, const PasskeyQuestion& askPasskey);
// "RESTORE Database". True when the exit sequence must follow.
bool RESTORE_Database(Station& st, const PasskeyQuestion& askPasskey);
// "MAKE EMERGENCY DISK": the databases and parameter files packed into vro.zip.
void MAKE_EMERGENCY_DISK(Station& st);
