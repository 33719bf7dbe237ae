#include "app/wiring.h"

#include <QApplication>

#include "app/main_menu.h"
#include "cutlists/frm_filelist.h"
#include "cutlists/frm_merge_format.h"
#include "machine/hardware.h"
#include "machine/homing.h"
#include "machine/isa_board.h"
#include "machine/machine_io.h"
#include "machine/serial_homing.h"
#include "machine/serial_network.h"
#include "optimizer/frm_dropbins.h"
#include "optimizer/frm_material.h"
#include "optimizer/list_select.h"
#include "platform/dxf/dxf_view.h"
#include "run/frm_fabrication.h"
#include "run/frm_optimize.h"
#include "scripts/error_picture.h"
#include "scripts/interpreter.h"
#include "scripts/runners.h"
#include "scripts/serial_settings.h"
#include "services/label_helpers.h"
#include "services/screen_names.h"
#include "services/screens.h"
#include "services/station.h"

void Register_Screens(Station& st) {
  ScreenRegistry& screens = st.screens;
  screens.add(screen::kImport, [](Station& s, QWidget*) { MergeCutlist_Click(s); });
  screens.add(screen::kDropBins, [](Station& s, QWidget*) { Open_DropBins(s); });
  screens.add(screen::kPartSelection, [](Station& s, QWidget*) { Show_Part_Selection(s); });
  screens.add(screen::kMergeFormat,
              [](Station& s, QWidget* opener) { Open_Merge_Format(s, opener); });
  screens.add(screen::kSerialParameters, [](Station& s, QWidget* opener) {
    auto* dialog = new frmSERIAL(s, opener);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->show();
  });
  screens.add(screen::kMaterial, [](Station& s, QWidget*) { Show_Material_Screen(s); });
  // Until the machine-setup menu is built, its placeholder offers its material and
  // fabrication buttons.
  screens.add(screen::kMachineSetup, [](Station& s, QWidget* opener) {
    Show_Placeholder(
        s, opener, screen::kMachineSetup,
        {{QStringLiteral("MATERIAL PARAMETERS"),
          [&s] {
            s.optimizer.MATERIAL_AXIS = s.machine.CURRENT_AXIS;
            Open_Screen(s, screen::kMaterial);
          }},
         {QStringLiteral("FABRICATION"), [&s] { Open_Screen(s, screen::kFabrication); }}});
  });
  screens.add(screen::kProduction, [](Station& s, QWidget* opener) { Open_Production(s, opener); });
  screens.add(screen::kFabrication,
              [](Station& s, QWidget* opener) { Open_Fabrication(s, opener); });
}

void Wire_Station(Station& st) {
  ShellHooks& h = st.shell.hooks;
  h.Start_Hardware = [](Station& s) { Start_Hardware(s); };
  h.NMC_INIT_COMM_PORT = [](Station& s) { NMC_INIT_COMM_PORT(s); };
  h.NMC_SHUTDOWN = [](Station& s) { NMC_SHUTDOWN(s); };
  h.Read_Inputs = [](Station& s) { Read_Inputs(s); };
  h.CHECK_FAULT = [](Station& s) { return CHECK_FAULT(s); };
  h.Home_Axis = [](Station& s, qint16 axis) { Home_Axis(s, axis); };
  h.Home_DUAL_Axis = [](Station& s) { Home_DUAL_Axis(s); };
  h.Idle_Poll_Tick = [](Station& s) { Idle_Poll_Tick(s); };
  h.AXIS_OFF = [](Station& s) { AXIS_OFF(s); };

  h.READ_SCRIPT = [](Station& s, const QString& name, qint16 rail) { READ_SCRIPT(s, name, rail); };
  h.READ_HOME = [](Station& s, qint16 axis) { READ_HOME(s, axis); };
  Install_Error_Picture(st);
  Install_Dxf_Viewer(st);

  Register_Screens(st);
}

QWidget* Load_Main_Menu(Station& st) {
  auto* menu = new Main_menu(st);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->unloadAll = [] {
    UnloadAllForms();
    QApplication::quit();
  };
  menu->Form_Load();
  return menu;
}
