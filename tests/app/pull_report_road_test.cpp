#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>
#include <memory>
#include <optional>

#include "app/startup.h"
#include "app/wiring.h"
#include "common/demo_station.h"
#include "common/test_station.h"
#include "cutlists/frm_cutlist.h"
#include "cutlists/merge_files.h"
#include "platform/db/station_db.h"
#include "records/report_viewer.h"
#include "services/screen_names.h"
#include "services/screens.h"
#include "shell/builds.h"

namespace {

// The demo station started (wiring and start-up sequence), the reports the operator is shown
// captured, and the demo's first order imported into a list, on the machine of `build` when
// one is given.
struct PullReportRoad : DemoStationTest {
  std::unique_ptr<SingleInstance> instance;
  CapturingReportViewer* shown = nullptr;
  QString list;

  void startAndImport(std::optional<qint16> build = std::nullopt) {
    instance = std::make_unique<SingleInstance>(t.dir.path());
    ASSERT_EQ(Startup_Load(*t, *instance, {}), StartupEnd::Continue);
    Wire_Station(*t);
    Station& st = *t;
    if (build) st.shell.machineRecord.Mfg_Number = *build;
    auto viewer = std::make_unique<CapturingReportViewer>();
    shown = viewer.get();
    st.records.reportViewer = std::move(viewer);
    list = MERGE_FILES(st, {t.path("orders"), {"ORDER1001.csv"}, {0}, std::nullopt}).listName;
    ASSERT_FALSE(list.isEmpty());
  }
};

// The demo station's first order imported into a list, and the list manager's PRINT STOCK
// pressed on it through the program's own wiring: the stock to pull for every part of the
// list is in the batch summary the operator is shown.
TEST_F(PullReportRoad, PrintStockOnTheDemoStationShowsTheStockToPullForEveryPart) {
  ASSERT_NO_FATAL_FAILURE(startAndImport());
  Station& st = *t;
  ASSERT_TRUE(Open_Screen(st, screen::kListManager));
  QWidget* manager = OpenWindow("Load_Cutlist");
  ASSERT_TRUE(manager);
  auto* lists = manager->findChild<QListWidget*>("List1");
  const auto found = lists->findItems(list, Qt::MatchExactly);
  ASSERT_EQ(found.size(), 1);
  lists->setCurrentItem(found[0]);
  manager->findChild<QPushButton*>("cmdPrintStock")->click();

  ASSERT_EQ(shown->shown.size(), 1u);
  const QStringList texts = shown->shown[0].report->texts();
  EXPECT_TRUE(texts.contains("BATCH SUMMARY REPORT"));
  Database db;
  ASSERT_TRUE(openStationDatabase(db, st, "VRO_REPORT.MDB"));
  const int groups =
      db.scalar("SELECT COUNT(*) FROM (SELECT DISTINCT NAME, FINISH FROM SUMMARY)").toInt();
  EXPECT_GT(groups, 0);
  EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM SUMMARY WHERE Yield = '.0%' OR LOADS IS NULL").toInt(),
            0);
  EXPECT_TRUE(t.dialogs->allAnswered()) << t.dialogs->seenTexts().join("\n").toStdString();
}

// Build 100 optimizes a whole list at once: its GO ("Batch Optimize") goes straight on to the
// part selection's PULL SHEET, which prints the list's pull report and returns to the
// production screen. GO stopped at the selection, whose SELECT PART that build hides.
TEST_F(PullReportRoad, Build100sGoPrintsTheListsPullSheetAndReturnsToTheProductionScreen) {
  ASSERT_NO_FATAL_FAILURE(startAndImport(Build::Site100));
  frmCUTLIST& cutlist = cutlistScreen(*t);
  cutlist.bindList(list);
  cutlist.show();
  auto* go = cutlist.findChild<QPushButton*>("NGO");
  ASSERT_TRUE(go);
  EXPECT_EQ(go->text(), "Batch Optimize");
  go->click();

  // The summary and the plan of the list's groups.
  ASSERT_EQ(shown->shown.size(), 2u);
  EXPECT_TRUE(shown->shown[0].report->texts().contains("BATCH SUMMARY REPORT"));
  EXPECT_FALSE(OpenWindow("LIST_SELECT"));
  EXPECT_FALSE(OpenWindow("frmCUTLIST"));
  EXPECT_TRUE(OpenWindow("frmOPTIMIZE"));
  EXPECT_TRUE(t.dialogs->allAnswered()) << t.dialogs->seenTexts().join("\n").toStdString();
}

}  // namespace
