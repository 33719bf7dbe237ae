/*
 * Joins the station's lower layers to the screens above them, so that lower code opens a screen by
 * name or through a hook and need not include it. Wire_Station sets the hooks, installs the error
 * picture and the drawing viewer and ends with Register_Screens, which fills the registry held in
 * the station. A handler gets the station and the opening widget at the moment a screen is asked
 * for; registering opens nothing. The backup and restore items form a group of their own, because
 * they need the main menu for the passkey question and for the exit after a restore.
 */
#include "app/wiring.h"

#include <QApplication>

#include "app/exit_sequence.h"
#include "app/main_menu.h"
#include "cutlists/frm_filelist.h"
#include "cutlists/frm_merge_format.h"
#include "cutlists/frm_recut.h"
#include "machine/axis_init.h"
#include "machine/frm_timers.h"
#include "machine/io_diagnostics.h"
#include "machine/motion_diagnostics.h"
#include "machine/pidset.h"
#include "machine/serial_network.h"
#include "manual/frm_pattern.h"
#include "manual/manual_position.h"
#include "optimizer/cut_list_report.h"
#include "optimizer/frm_adv_report.h"
#include "optimizer/frm_dropbins.h"
#include "optimizer/frm_load_cutlist.h"
#include "optimizer/frm_material.h"
#include "optimizer/list_select.h"
#include "optimizer/pull_report.h"
#include "platform/dxf/dxf_view.h"
#include "records/frm_label_design.h"
#include "records/frm_vrorpt.h"
#include "records/machine_setup.h"
#include "run/frm_fabrication.h"
#include "run/frm_optimize.h"
#include "run/run_controls.h"
#include "scripts/axis_diagnostics.h"
#include "scripts/calibrate_form.h"
#include "scripts/error_picture.h"
#include "scripts/home_machine.h"
#include "scripts/serial_settings.h"
#include "scripts/workbench_screens.h"
#include "services/label_helpers.h"
#include "services/screen_names.h"
#include "services/screens.h"
#include "services/station.h"
#include "shell/backup_actions.h"
#include "shell/frm_options.h"
#include "shell/frm_passkey.h"
#include "shell/frm_settings.h"

namespace {

// The main menu's passkey question for the File items it opens; refused without the menu.
PasskeyQuestion menuPasskey(QWidget* opener) {
  // qobject_cast gives null for a null opener as well as for a widget of another class, so both
  // end in a question that answers false. The returned function keeps the bare menu pointer and
  // must be asked while that menu still exists.
  auto* menu = qobject_cast<Main_menu*>(opener);
  if (!menu) return [] { return false; };
  return [menu] { return menu->MENU_CHECK(); };
}

// The restores end the run through the main menu's EXIT.
void exitAfterRestore(QWidget* opener) {
  if (auto* menu = qobject_cast<Main_menu*>(opener)) menu->EXIT_Click();
}

// The passkey question is made anew at each call from the widget that opened the item, and is
// handed on as a function, so the backup code decides when to ask it.
void Register_Backup_Items(ScreenRegistry& screens) {
  screens.add(screen::kBackupParameters, [](Station& s, QWidget* opener) {
    BACKUP_System_Parameters(s, menuPasskey(opener));
  });
  screens.add(screen::kRestoreParameters, [](Station& s, QWidget* opener) {
    if (RESTORE_System_Parameters(s, menuPasskey(opener))) exitAfterRestore(opener);
  });
  screens.add(screen::kBackupDatabase,
              [](Station& s, QWidget* opener) { BACKUP_Database(s, menuPasskey(opener)); });
  screens.add(screen::kRestoreDatabase, [](Station& s, QWidget* opener) {
    // Once the passkey is accepted the exit follows whatever the answer: the program first
    // lets go of its databases, so the copies can take their place.
    const PasskeyQuestion askPasskey = [&s, ask = menuPasskey(opener)] {
      // A refusal returns before the release, so the databases stay held and the program can work
      // on.
      if (!ask()) return false;
      Release_Held_Databases(s);
      return true;
    };
    if (RESTORE_Database(s, askPasskey)) exitAfterRestore(opener);
  });
  screens.add(screen::kEmergencyDisk, [](Station& s, QWidget*) { MAKE_EMERGENCY_DISK(s); });
}

}  // namespace

void Register_Screens(Station& st) {
  ScreenRegistry& screens = st.screens;
  Register_Backup_Items(screens);
  // The finished signal comes whether the dialog is accepted or rejected, so Ready_Network runs
  // after either. The lambda holds the station by reference, so the station has to outlive the
  // dialog.
  screens.add(screen::kOptions, [](Station& s, QWidget* opener) {
    // Its DONE may switch demonstration mode off: a serial network not yet started starts then.
    QObject::connect(Open_Options(s, opener), &QDialog::finished, [&s] { Ready_Network(s); });
  });
  screens.add(screen::kPasskey,
              [](Station& s, QWidget* opener) { Open_Passkey_Screen(s, opener); });
  screens.add(screen::kSystemSettings,
              [](Station& s, QWidget* opener) { Open_System_Settings(s, opener); });
  screens.add(screen::kImport, [](Station& s, QWidget*) { MergeCutlist_Click(s); });
  screens.add(screen::kDropBins, [](Station& s, QWidget*) { Open_DropBins(s); });
  screens.add(screen::kRecuts, [](Station& s, QWidget*) { Open_Recuts(s); });
  screens.add(screen::kListManager,
              [](Station& s, QWidget* opener) { Open_List_Manager(s, opener); });
  screens.add(screen::kPartSelection, [](Station& s, QWidget*) { Show_Part_Selection(s); });
  screens.add(screen::kPullSheet, [](Station& s, QWidget*) { Press_Pull_Sheet(s); });
  screens.add(screen::kMergeFormat,
              [](Station& s, QWidget* opener) { Open_Merge_Format(s, opener); });
  screens.add(screen::kSerialParameters, [](Station& s, QWidget* opener) {
    // The dialog is made on the heap and deletes itself on closing, because show returns at once
    // and the handler ends while the dialog is still open. The modality has to be set before show,
    // since Qt does not apply a change to a window that is already visible.
    auto* dialog = new frmSERIAL(s, opener);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->show();
  });
  screens.add(screen::kMaterial, [](Station& s, QWidget*) { Show_Material_Screen(s); });
  screens.add(screen::kMachineSetup, [](Station& s, QWidget*) { Show_Machine_Setup(s); });
  screens.add(screen::kServoSettings,
              [](Station& s, QWidget* opener) { Show_Servo_Settings(s, opener); });
  screens.add(screen::kTimers, [](Station& s, QWidget* opener) { Show_Timers(s, opener); });
  screens.add(screen::kCalibration,
              [](Station& s, QWidget* opener) { Show_Calibration(s, opener); });
  screens.add(screen::kProduction, [](Station& s, QWidget* opener) { Open_Production(s, opener); });
  // No second menu is made under this name: the handler presses the production screen's own return
  // to the main menu.
  screens.add(screen::kMainMenu,
              [](Station& s, QWidget*) { productionScreen(s).Return_to_main_Click(); });
  screens.add(screen::kManualPosition,
              [](Station& s, QWidget* opener) { Open_Manual_Position(s, opener); });
  screens.add(screen::kFabrication,
              [](Station& s, QWidget* opener) { Open_Fabrication(s, opener); });
  screens.add(screen::kPattern, [](Station& s, QWidget*) { Open_Pattern_Screen(s); });
  screens.add(screen::kWorkbench, [](Station& s, QWidget* opener) { Open_Workbench(s, opener); });
  screens.add(screen::kAxisDiagnostics,
              [](Station& s, QWidget* opener) { Open_Axis_Diagnostics(s, opener); });
  screens.add(screen::kAxisInit, [](Station& s, QWidget* opener) { Open_Axis_Init(s, opener); });
  screens.add(screen::kIoDiagnostics,
              [](Station& s, QWidget* opener) { Open_Io_Diagnostics(s, opener); });
  screens.add(screen::kMotionDiagnostics,
              [](Station& s, QWidget* opener) { Show_Motion_Diagnostics(s, opener); });
  screens.add(screen::kReports, [](Station& s, QWidget*) { Open_Production_Report(s); });
  screens.add(screen::kLabelSetup, [](Station& s, QWidget*) { Open_Label_Design(s); });
  screens.add(screen::kAdvancedReports, [](Station& s, QWidget*) { Open_Advanced_Reports(s); });
  screens.add(screen::kCutListReport, [](Station& s, QWidget*) { Show_Cut_List_Report(s); });
  // The list name is read when the report is opened, so it is the list bound at that moment, not
  // the one at registration.
  screens.add(screen::kStockPullReport,
              [](Station& s, QWidget*) { PRINT_PULL_REPORT2(s, s.cutlists.SELECTED_LIST); });
}

void Wire_Station(Station& st) {
  // The machine layer homes through the homing that HOME MACHINE runs: it sits below the
  // script runner that a notcher's homing needs.
  st.machine.motion.homeMachine = Home_Machine;
  // The part selection sits below the production screen whose START it presses.
  st.optimizer.pressStart = Start_After_Selection;
  Install_Error_Picture(st);
  Install_Dxf_Viewer(st);

  Register_Screens(st);
}

// The menu has no parent and deletes itself when it closes, so the caller must neither delete it
// nor use the pointer after that. The attribute is set before Form_Load, so it already holds if
// the menu is closed during the load.
QWidget* Load_Main_Menu(Station& st) {
  auto* menu = new Main_menu(st);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->Form_Load();
  return menu;
}
