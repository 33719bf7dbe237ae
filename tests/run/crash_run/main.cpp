// The child of the run's crash test: runs the automatic run of one pusher rail in
// demonstration mode and virtual time, plan after plan, booking every cut, until it is
// killed. Prints "ready" once its first tick has run. With "notcher" after the folder it runs
// the operator-paced list run of a notcher line instead, with "fab" the fabrication-sequence
// run of a build-12 line, one stock per START, with "recut" the automatic run of pieces
// selected from the re-cut list RECUTS, with "dual" the automatic run of a two-rail DUAL
// machine whose rails cut part P1 and part P2 with one saw.
#include <QCoreApplication>
#include <cstdio>

#include "common/scripted_dialogs.h"
#include "run/fab_sequence_run.h"
#include "run/notcher_run.h"
#include "run/rail_plan.h"
#include "run/run_controls.h"
#include "run/run_engine.h"
#include "services/clock.h"
#include "services/station.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 2) return 2;
  auto dialogs = std::make_unique<ScriptedDialogs>();
  dialogs->always("", msgbox::Ok);
  Station st(QString::fromLocal8Bit(argv[1]), std::make_unique<ManualClock>(), std::move(dialogs));
  st.shell.DEMO = -1;
  st.shell.STATION_NAME = "LINE2";
  MACHINE_RECORD& m = st.shell.machineRecord;
  m.Max_Axis = 1;
  m.Pusher = 1;
  m.AUTOMATIC = 1;
  Parameters& p = st.shell.params;
  p.MAT_STOCK_SIZE[0] = 144;
  p.MAT_SAW_KERF[0] = 0.125f;
  p.MAT_TRIM[0] = 1;
  p.MINDIM[0] = 10;
  p.MAXDIM[0] = 150;
  p.MIN_CUT_LENGTH[0] = 12;
  p.BACKUP_DISTANCE[0] = 2;
  p.CUR_PART_NAME[0] = "P1";
  p.OPTIMIZE = -1;
  p.ENABLE_REPORTING = -1;
  st.optimizer.GROUP[0] = 1;
  st.cutlists.JOB_NAME = st.cutlists.PRODUCTION_LIST = "JOB1";
  st.cutlists.LIST_COMPLETED = 1;

  if (argc > 2 && QByteArray(argv[2]) == "notcher") {
    m.Pusher = 0;
    p.EYE_TO_NOTCH_1 = 5;
    p.EYE_TO_SAW_2 = 2;
    p.SAW1_TO_SAW2 = 10;
    std::puts("ready");
    std::fflush(stdout);
    for (;;) {
      showPlan(st, 0, {"144", "144"});
      Run_Optimize_List(st);
    }
  }

  if (argc > 2 && QByteArray(argv[2]) == "fab") {
    m.Pusher = 0;
    m.Mfg_Number = 12;
    m.Fabricate = 5;
    p.MERGE_MASK = "*.saw";
    std::puts("ready");
    std::fflush(stdout);
    for (;;) {
      showPlan(st, 0, {"144", "144"});
      for (int stock = 0; stock < 10; ++stock) {
        st.machine.AXIS_HALT[0] = 0;
        st.run.RAIL_ONLINE[0] = -1;
        NZT_PROCESS_ENGINE_OPT(st);
        if (st.run.rail[0].txtSTATUS.startsWith("EMPTY MACHINE")) break;
      }
    }
  }

  if (argc > 2 && QByteArray(argv[2]) == "dual") {
    // Two rails on one saw: rail 1 cuts part P1, rail 2 part P2, each from its own plan.
    m.Max_Axis = 2;
    m.DUAL = 1;
    m.Pusher = 0;
    {
      const size_t a = 1;
      p.MAT_STOCK_SIZE[a] = 144;
      p.MAT_SAW_KERF[a] = 0.125f;
      p.MAT_TRIM[a] = 1;
      p.MINDIM[a] = 10;
      p.MAXDIM[a] = 150;
      p.MIN_CUT_LENGTH[a] = 12;
      p.BACKUP_DISTANCE[a] = 2;
    }
    p.CUR_PART_NAME[1] = "P2";
    st.optimizer.GROUP[1] = 1;
    RunEngine engine(st);
    for (bool first = true;; first = false) {
      for (int r : {0, 1}) {
        showPlan(st, r, {"144", "144"});
        st.run.RAIL_STEP[r] = STEP_LOAD;
        st.run.RAIL_ONLINE[r] = -1;
        st.machine.AXIS_HALT[r] = 0;
      }
      st.run.tmrProcessEngineOPT = true;
      for (int n = 0; n < 400 && st.run.tmrProcessEngineOPT; ++n) {
        engine.tmrProcessEngineOPT_Timer();
        if (first && n == 0) {
          std::puts("ready");
          std::fflush(stdout);
        }
        // The operator puts each rail back on line once its stock is loaded.
        for (int r : {0, 1})
          if (st.run.RAIL_ONLINE[r] == 0 && st.run.RAIL_STEP[r] == STEP_CHECK_LOAD &&
              !st.run.rail[r].planDone)
            sscmdDriveReady_Click(st, r);
        if (st.run.rail[0].planDone && st.run.rail[1].planDone) break;
      }
    }
  }

  if (argc > 2 && QByteArray(argv[2]) == "recut") st.run.rail[0].planRecuts = "RECUTS";
  RunEngine engine(st);
  for (bool first = true;; first = false) {
    showPlan(st, 0, {"144", "144"});
    st.run.RAIL_STEP[0] = STEP_LOAD;
    st.run.RAIL_ONLINE[0] = -1;
    st.machine.AXIS_HALT[0] = 0;
    st.run.tmrProcessEngineOPT = true;
    for (int n = 0; n < 200 && st.run.tmrProcessEngineOPT; ++n) {
      engine.tmrProcessEngineOPT_Timer();
      if (first && n == 0) {
        std::puts("ready");
        std::fflush(stdout);
      }
      if (st.run.RAIL_ONLINE[0] == 0 && st.run.rail[0].txtSTATUS.startsWith("EMPTY MACHINE")) break;
    }
  }
}
