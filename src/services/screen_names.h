#pragma once

#include <QString>

// The names under which screens are opened through the screen registry (Open_Screen in
// screens.h). A screen registers under its name once it is built; until then the name is
// the caption of its placeholder. What a screen needs to know when it opens is state its
// opener set before (for the production screen, whether to show its cut-list menu follows
// from the machine record).
namespace screen {

// The production screen's MAIN MENU pressed: its rails stop and the main menu comes back.
inline const QString kMainMenu = QStringLiteral("MAIN MENU");

// Opened from the main menu.
inline const QString kManualPosition = QStringLiteral("MANUAL POSITION");  // Manual_Position
inline const QString kProduction = QStringLiteral("OPTIMIZER");            // frmOPTIMIZE
inline const QString kMachineSetup = QStringLiteral("MACHINE SETUP");
inline const QString kReports = QStringLiteral("REPORTS");  // frmVRORPT
inline const QString kBackupParameters = QStringLiteral("BACKUP System Parameters");
inline const QString kRestoreParameters = QStringLiteral("RESTORE System Parameters");
inline const QString kBackupDatabase = QStringLiteral("BACKUP Database");
inline const QString kRestoreDatabase = QStringLiteral("RESTORE Database");
inline const QString kEmergencyDisk = QStringLiteral("MAKE EMERGENCY DISK");
inline const QString kSerialParameters = QStringLiteral("SERIAL PARAMETERS");  // frmSERIAL
inline const QString kMergeFormat = QStringLiteral("Merge File Format");       // Frm_Merge_Format
inline const QString kOptions = QStringLiteral("OPTIONS");
inline const QString kLabelSetup = QStringLiteral("Label Setup");  // frmLABEL_DESIGN
// The order-file import (frmFILELIST), from the production screen's import button.
inline const QString kImport = QStringLiteral("IMPORT");

// Opened by the cut lists, the optimizer and the machine.
inline const QString kPartSelection = QStringLiteral("SELECT PART");  // LIST_SELECT
// The part selection's PULL SHEET pressed: the pull report of the list in work, then back to
// the production screen (GO on build 100, where the part selection hands over no single part).
inline const QString kPullSheet = QStringLiteral("PULL SHEET");
inline const QString kListManager = QStringLiteral("SELECT LIST");  // Load_Cutlist
// The list report of the list in SELECTED_LIST (rptCutlist), from the list manager's PRINT.
inline const QString kCutListReport = QStringLiteral("Cut List Report");
// The stock pull report of the list in SELECTED_LIST, from the list manager's PRINT STOCK.
inline const QString kStockPullReport = QStringLiteral("Stock Pull Report");
// The re-cut screen (frmRECUT), for the order in DIALOG_RESULT.
inline const QString kRecuts = QStringLiteral("RECUTS");
inline const QString kDropBins = QStringLiteral("DROP BINS");  // frmDROP
// The material screen, for the axis in MATERIAL_AXIS (the machine-setup menu, the part
// selection and the single-position and pattern screens).
inline const QString kMaterial = QStringLiteral("MATERIAL SELECTION");  // frmMATERIAL
// The system settings and passkey screens, from the machine-setup menu (which the
// passkey screen disables until it closes).
inline const QString kSystemSettings = QStringLiteral("System Settings");  // settings
inline const QString kPasskey = QStringLiteral("SECURITY");                // frmPASSKEY
// The drill-table screen, from the machine-setup menu's FABRICATION button.
inline const QString kFabrication = QStringLiteral("Fabrication");               // frmFabrication
inline const QString kMotionDiagnostics = QStringLiteral("MOTION DIAGNOSTICS");  // frmMOTION_DIAGS
inline const QString kWorkbench = QStringLiteral("CuePlan - Main Menu");         // form_CP_STARTUP
inline const QString kTimers = QStringLiteral("TIMER MENU");                     // frmTIMERS
// The machine-setup menu's diagnostic screens (the I/O diagnostics also from the single-
// position and pattern screens' keys).
inline const QString kAxisDiagnostics = QStringLiteral("AXIS DIAGNOSTICS");  // frmAXISDIAG
inline const QString kAxisInit = QStringLiteral("INITIALIZE AXIS");          // frmINIT
inline const QString kIoDiagnostics = QStringLiteral("DIAGNOSTICS");         // DIAGS
inline const QString kServoSettings = QStringLiteral("MOVE PARAMETERS");     // Pidset
inline const QString kCalibration = QStringLiteral("NOTCHER CALIBRATION");   // Calibrate_Form
// The pattern screen; on a station with BELTROVA.TXT it opens after the import has
// handed it a pattern file (CutlistsState::PATTERN_FILE).
inline const QString kPattern = QStringLiteral("PATTERN");
// The advanced reports (frmAdvReport), from the production report screen.
inline const QString kAdvancedReports = QStringLiteral("ADVANCED REPORTS");

}  // namespace screen
