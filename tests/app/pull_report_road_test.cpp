#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QPushButton>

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

// The demo station's first order imported into a list, and the list manager's PRINT STOCK
// pressed on it through the program's own wiring: the stock to pull for every part of the
// list is in the batch summary the operator is shown.
TEST(PullReportRoad, PrintStockOnTheDemoStationShowsTheStockToPullForEveryPart) {
  TestStation t;
  t.copyDemo();
  SingleInstance instance(t.dir.path());
  ASSERT_EQ(Startup_Load(*t, instance, {}), StartupEnd::Continue);
  Wire_Station(*t);
  Station& st = *t;
  auto viewer = std::make_unique<CapturingReportViewer>();
  CapturingReportViewer* shown = viewer.get();
  st.records.reportViewer = std::move(viewer);
  const MergeOutcome merged =
      MERGE_FILES(st, {t.path("orders"), {"ORDER1001.csv"}, {0}, std::nullopt});
  ASSERT_FALSE(merged.listName.isEmpty());

  ASSERT_TRUE(Open_Screen(st, screen::kListManager));
  QWidget* manager = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == "Load_Cutlist" && w->isVisible()) manager = w;
  ASSERT_TRUE(manager);
  auto* lists = manager->findChild<QListWidget*>("List1");
  const auto found = lists->findItems(merged.listName, Qt::MatchExactly);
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
  CloseWindows();
}

// Build 100 optimizes a whole list at once: its GO ("Batch Optimize") goes straight on to the
// part selection's PULL SHEET, which prints the list's pull report and returns to the
// production screen. GO stopped at the selection, whose SELECT PART that build hides.
TEST(PullReportRoad, Build100sGoPrintsTheListsPullSheetAndReturnsToTheProductionScreen) {
  TestStation t;
  t.copyDemo();
  SingleInstance instance(t.dir.path());
  ASSERT_EQ(Startup_Load(*t, instance, {}), StartupEnd::Continue);
  Wire_Station(*t);
  Station& st = *t;
  st.shell.machineRecord.Mfg_Number = Build::Site100;
  auto viewer = std::make_unique<CapturingReportViewer>();
  CapturingReportViewer* shown = viewer.get();
  st.records.reportViewer = std::move(viewer);
  const MergeOutcome merged =
      MERGE_FILES(st, {t.path("orders"), {"ORDER1001.csv"}, {0}, std::nullopt});
  ASSERT_FALSE(merged.listName.isEmpty());

  frmCUTLIST& cutlist = cutlistScreen(st);
  cutlist.bindList(merged.listName);
  cutlist.show();
  auto* go = cutlist.findChild<QPushButton*>("NGO");
  ASSERT_TRUE(go);
  EXPECT_EQ(go->text(), "Batch Optimize");
  go->click();

  // The summary and the plan of the list's groups.
  ASSERT_EQ(shown->shown.size(), 2u);
  EXPECT_TRUE(shown->shown[0].report->texts().contains("BATCH SUMMARY REPORT"));
  const auto visible = [](const QString& name) {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == name && w->isVisible()) return true;
    return false;
  };
  EXPECT_FALSE(visible("LIST_SELECT"));
  EXPECT_FALSE(visible("frmCUTLIST"));
  EXPECT_TRUE(visible("frmOPTIMIZE"));
  EXPECT_TRUE(t.dialogs->allAnswered()) << t.dialogs->seenTexts().join("\n").toStdString();
  CloseWindows();
}

}  // namespace
