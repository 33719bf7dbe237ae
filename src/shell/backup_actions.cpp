/*
 * Runs the operator's side of the backups, the restores and the emergency disk: ask, call the file
 * work in shell/backup, then report. Backups go to the station's server folder while NETWORK_DOWN
 * is 0 and to local copies otherwise, whereas the restores read the local copies only. The restore
 * functions return true once the passkey is accepted, even if the operator then declines or the
 * restore fails, so the result does not say that anything was restored. Faults pass through
 * reportFault, which both logs and shows them.
 */
#include "shell/backup_actions.h"

#include <QDir>
#include <QFileInfo>

#include "platform/desktop/file_copy.h"
#include "platform/desktop/local_paths.h"
#include "platform/zip/zip_archive.h"
#include "services/dialogs.h"
#include "services/logs.h"
#include "services/station.h"
#include "shell/backup.h"
#include "shell/builds.h"
#include "shell/schema.h"

namespace {

bool isSite25(Station& st) {
  // This site skips the passkey for backups, though not for restores, and gets the program folder
  // as the preset for the emergency files.
  return st.shell.machineRecord.Mfg_Number == Build::Site25;
}

// A backup's fault: logged, and told to the operator.
void reportFault(Station& st, const QString& action, const QString& text) {
  Log_Fault(st, action + QStringLiteral(": ") + text);
  MsgBox(st.dialogs(), text, msgbox::OkOnly | msgbox::Critical, action);
}

// The station's server folder, made (one level) when missing; nothing when the drive is
// unavailable or the folder cannot be made (the operator has been told).
std::optional<QString> serverFolder(Station& st, const QString& subfolder, const QString& action) {
  const auto folder = Server_Station_Folder(st, subfolder);
  if (!folder) {
    reportFault(st, action,
                QStringLiteral("THE SERVER FOLDER OF STATION %1 IS NOT AVAILABLE.")
                    .arg(st.shell.STATION_NAME));
    return std::nullopt;
  }
  DEBUG_MSG(st, *folder);
  if (!QFileInfo(*folder).isDir()) New_Folder(*folder);
  // Checked again after the attempt, so a folder that could not be made is reported here and not
  // as a failed copy later.
  if (!QFileInfo(*folder).isDir()) {
    reportFault(st, action, QStringLiteral("THE FOLDER %1 CANNOT BE MADE.").arg(*folder));
    return std::nullopt;
  }
  return folder;
}

}  // namespace

void BACKUP_System_Parameters(Station& st, const PasskeyQuestion& askPasskey) {
  const QString action = QStringLiteral("BACKUP System Parameters");
  // The passkey comes before the confirmation; refusing it ends the action without a message.
  if (!isSite25(st) && !askPasskey()) return;
  if (MsgBox(st.dialogs(), QStringLiteral("Do you want to BACKUP the system parameters?"),
             msgbox::YesNo) != msgbox::Yes)
    return;
  // A station whose vro2.ini lies in the program folder takes the local path even with the network
  // up. The local backup saves vro2.ini alone, while the server gets all files matching *.INI in
  // the ini folder.
  if (!st.files.exists(QStringLiteral("ini/vro2.ini")) || st.shell.NETWORK_DOWN != 0) {
    if (!Backup_Parameters_Local(st)) {
      reportFault(st, action, QStringLiteral("vro2.ini COULD NOT BE SAVED AS vro2.bak."));
      return;
    }
    MsgBox(st.dialogs(), QStringLiteral("SYSTEM PARAMETERS SAVED."));
    return;
  }
  const auto folder = serverFolder(st, QStringLiteral("ini"), action);
  if (!folder) return;
  if (!APIFileCopy(st, st.files.path(QStringLiteral("ini")) + QStringLiteral("/*.INI"),
                   *folder + '/', QStringLiteral("BACKUP"))) {
    reportFault(st, action, QStringLiteral("SYSTEM PARAMETERS NOT STORED ON SERVER."));
    return;
  }
  MsgBox(st.dialogs(), QStringLiteral("SYSTEM PARAMETERS STORED ON SERVER."));
}

bool RESTORE_System_Parameters(Station& st, const PasskeyQuestion& askPasskey) {
  if (!askPasskey()) return false;
  if (MsgBox(st.dialogs(), QStringLiteral("Do you want to RESTORE the system parameters?"),
             msgbox::YesNo) == msgbox::Yes) {
    switch (Restore_Parameters(st)) {
      // Success shows no message; only a missing backup or a failure does.
      case RestoreOutcome::Restored:
        break;
      case RestoreOutcome::NoBackup:
        MsgBox(st.dialogs(), QStringLiteral("No Backup Files Found."));
        break;
      case RestoreOutcome::Failed:
        reportFault(st, QStringLiteral("RESTORE System Parameters"),
                    QStringLiteral("vro2.ini COULD NOT BE RESTORED; IT IS UNCHANGED."));
        break;
    }
  }
  return true;
}

void BACKUP_Database(Station& st, const PasskeyQuestion& askPasskey) {
  const QString action = QStringLiteral("BACKUP Database");
  if (!isSite25(st) && !askPasskey()) return;
  if (MsgBox(st.dialogs(), QStringLiteral("Do you want to BACKUP the Database?"), msgbox::YesNo) !=
      msgbox::Yes)
    return;
  // The local backup covers the databases listed in Working_Database_Copies. The server copy
  // further down takes whatever matches *.mdb in the program folder.
  if (st.shell.NETWORK_DOWN != 0) {
    const QString error = Backup_Databases_Local(st);
    if (!error.isEmpty()) {
      reportFault(st, action, error);
      return;
    }
    MsgBox(st.dialogs(), QStringLiteral("DATABASES SAVED"));
    return;
  }
  const auto folder = serverFolder(st, QStringLiteral("DATABASE"), action);
  if (!folder) return;
  if (!APIFileCopy(st, st.files.root() + QStringLiteral("/*.mdb"), *folder + '/',
                   QStringLiteral("BACKUP"))) {
    reportFault(st, action, QStringLiteral("DATABASES NOT STORED ON SERVER."));
    return;
  }
  MsgBox(st.dialogs(), QStringLiteral("DATABASES SAVED"));
}

bool RESTORE_Database(Station& st, const PasskeyQuestion& askPasskey) {
  if (!askPasskey()) return false;
  if (MsgBox(st.dialogs(),
             QStringLiteral(
                 "Overwriting Database may change Material,Pattern or Cutlist Databases,Continue?"),
             msgbox::OkCancel, QStringLiteral("RESTORE Backup Databases")) == msgbox::Ok) {
    const DatabaseRestore result = Restore_Databases(st);
    // Written whatever the outcome; when nothing was restored the line ends after the colon.
    Write_Error_Log(st, QStringLiteral("RESTORE Database: ") + result.restored.join(' '));
    // The exit follows at once: without a word the operator would take the restore as done.
    if (!result.refused.isEmpty()) {
      const QString title = QStringLiteral("RESTORE Backup Databases");
      const QString text =
          QStringLiteral("THESE DATABASES WERE NOT RESTORED; THEY ARE KEPT AS THEY WERE:\n") +
          result.refused.join('\n');
      Log_Fault(st, title + QStringLiteral(": ") + text);
      MsgBox(st.dialogs(), text, msgbox::OkOnly | msgbox::Exclamation, title);
    }
  }
  return true;
}

void MAKE_EMERGENCY_DISK(Station& st) {
  const QString title = QStringLiteral("EMERGENCY DISK");
  const QString floppy = QStringLiteral("A:\\");
  QString folder;
  // The only way round again is a floppy that already holds files: the operator is asked for the
  // folder anew and can change the disk or name another place. Every other branch leaves the loop
  // or the function.
  for (;;) {
    const QString preset = isSite25(st) ? QDir::toNativeSeparators(st.files.root()) : floppy;
    const QString answer = InputBox(
        st.dialogs(), QStringLiteral("Where do you want the files stored?"), title, preset);
    // The input box gives empty text when the operator cancelled.
    if (answer.isEmpty()) return;
    if (answer == floppy) {
      if (MsgBox(st.dialogs(), QStringLiteral("Insert a BLANK floppy disk into the A: drive."),
                 msgbox::OkCancel, title) != msgbox::Ok)
        return;
      // The drive letter stands for a folder named in the station settings; without that entry
      // there is nowhere to write.
      const auto drive = st.settings.driveFolder('A');
      if (!drive) {
        MsgBox(st.dialogs(),
               QStringLiteral("DRIVE A: IS NOT AVAILABLE. NAME ITS FOLDER IN THE STATION "
                              "SETTINGS, OR ENTER ANOTHER FOLDER."),
               msgbox::OkOnly | msgbox::Exclamation, title);
        return;
      }
      // Only files count, so a disk holding nothing but folders passes as blank. A drive folder
      // that does not exist passes too, and Make_Emergency_Zip then reports it.
      if (!QDir(*drive).isEmpty(QDir::Files | QDir::Hidden | QDir::System)) continue;
      folder = *drive;
    } else {
      folder = LocalPath(st, answer);
      // An empty path means that the drive could not be mapped. Whether the folder exists is left
      // to Make_Emergency_Zip.
      if (folder.isEmpty()) {
        MsgBox(st.dialogs(), QStringLiteral("THE DRIVE OF %1 IS NOT AVAILABLE.").arg(answer),
               msgbox::OkOnly | msgbox::Exclamation, title);
        return;
      }
    }
    break;
  }
  // Make_Emergency_Zip tests this as well; asking here first gives the operator a message of its
  // own, without a log entry.
  if (!Zip_Available()) {
    MsgBox(st.dialogs(), QStringLiteral("Unable to create disk. Contact QRT for assistance"));
    return;
  }
  const QString error = Make_Emergency_Zip(st, folder);
  if (!error.isEmpty()) {
    reportFault(st, title, QStringLiteral("THE EMERGENCY FILE WAS NOT CREATED:\n") + error);
    return;
  }
  MsgBox(st.dialogs(), QStringLiteral("EMERGENCY FILE CREATED"));
}
