#pragma once

#include <QString>
#include <memory>

#include "cutlists/cutlists_state.h"
#include "machine/machine_state.h"
#include "manual/manual_state.h"
#include "optimizer/optimizer_state.h"
#include "records/records_state.h"
#include "run/run_state.h"
#include "scripts/scripts_state.h"
#include "services/clock.h"
#include "services/dialogs.h"
#include "services/front_screen.h"
#include "services/screens.h"
#include "services/services_state.h"
#include "services/station_folder.h"
#include "services/station_settings.h"
#include "shell/shell_state.h"

// The running program: its program folder, its clock, its dialogs, and the state each
// subsystem owns for the whole run. The program makes one; each test makes a fresh one
// on a temporary folder. Routines that read or change state take it as their first
// argument.
//
// Lower code reaches higher code through two seams only: the screen in front
// (`front()`, for what it must be told) and the screen registry (`screens`, to open a
// screen by name). Data a lower subsystem needs from a higher one is state its owner
// keeps here.
class Station {
 public:
  explicit Station(const QString& folder, std::unique_ptr<Clock> clock = nullptr,
                   std::unique_ptr<DialogSeam> dialogs = nullptr);

  StationFolder files;
  StationSettings settings;

  Clock& clock() { return *clock_; }
  DialogSeam& dialogs() { return *dialogs_; }
  // The screen in front; a null screen when none registered.
  FrontScreen& front() { return frontScreens.current(); }

  FrontScreens frontScreens;
  ScreenRegistry screens;

  ShellState shell;
  ServicesState services;
  MachineState machine;
  ScriptsState scripts;
  ManualState manual;
  CutlistsState cutlists;
  OptimizerState optimizer;
  RunState run;
  RecordsState records;

 private:
  std::unique_ptr<Clock> clock_;
  std::unique_ptr<DialogSeam> dialogs_;
};
