/*
 * Tests the screen that shows two rows of production counters from VRORPT.MDB: CURRENT in the
 * fields ending in _0 and TOTAL in those ending in _1. The fixture writes known figures into both
 * rows, then a test calls Open(), which builds, loads and shows a new screen on the station.
 * Text() and Shown() find widgets by object name, so they need Open() first. The tests follow data
 * both ways: counters from the database to the fields, and resets and maintenance intervals back
 * to the files.
 */
#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "records/frm_vrorpt.h"
#include "records/production_report.h"
#include "records/report_fixture.h"
#include "services/screen_names.h"
#include "shell/builds.h"

namespace {

TEST(CounterYield, ShownAsPercentWithTwoIntegerDigits) {
  // The whole part is padded to two digits but not limited to them: 0.05 gives "05.00%", 1 gives
  // "100.00%".
  const struct {
    double yield;
    const char* shown;
  } cases[] = {{0.875, "87.50%"}, {1, "100.00%"}, {0.05, "05.00%"}, {0, "00.00%"}};
  for (const auto& c : cases) EXPECT_EQ(Counter_Yield_Text(c.yield), c.shown) << c.yield;
}

// Apart from yield and date, the TOTAL figures are ten times those of CURRENT, so a value taken
// from the wrong row shows up.
class ProductionReportScreen : public ReportFixture {
 protected:
  ProductionReportScreen() {
    Database db;
    EXPECT_TRUE(db.open(t.path("VRORPT.MDB")));
    EXPECT_TRUE(
        db.exec("UPDATE \"CURRENT\" SET PIECES = 12, CUTS = 14, PATTERNS = 3, FLIPS = 5, "
                "NO_STICKS = 3, YIELD = 0.875, \"DATE\" = '2026-12-01 00:00:00'"));
    EXPECT_TRUE(
        db.exec("UPDATE TOTAL SET PIECES = 120, CUTS = 140, PATTERNS = 30, FLIPS = 50, "
                "NO_STICKS = 30, YIELD = 0.9, \"DATE\" = '2026-11-01 00:00:00'"));
  }
  // A second call destroys the screen before it, so widget pointers found earlier must not be kept
  // across calls.
  frmVRORPT& Open() {
    screen = std::make_unique<frmVRORPT>(st);
    screen->Form_Load();
    screen->show();
    return *screen;
  }
  QString Text(const QString& name) { return screen->findChild<QLineEdit*>(name)->text(); }
  // isVisibleTo ignores whether the window itself is on display. An unknown name counts as not
  // shown, so a misspelt one would pass an EXPECT_FALSE.
  bool Shown(const QString& name) {
    auto* w = screen->findChild<QWidget*>(name);
    return w && w->isVisibleTo(screen.get());
  }
  std::unique_ptr<frmVRORPT> screen;
};

TEST_F(ProductionReportScreen, ResetZeroesOneRowAndDatesItToday) {
  Open();
  EXPECT_EQ(screen->windowTitle(), "PRODUCTION REPORT");
  EXPECT_EQ(Text("txtPIECES_0"), "12");
  EXPECT_EQ(Text("txtYIELD_0"), "87.50%");
  EXPECT_EQ(Text("txtYIELD_1"), "90.00%");
  EXPECT_EQ(screen->findChild<QLabel*>("lblFLIPS_0")->text(), "NOTCHES");
  EXPECT_FALSE(Shown("SSPanel2"));
  EXPECT_FALSE(Shown("sspnlMaintenance"));

  screen->findChild<QPushButton*>("SSCommand1_0")->click();
  for (const char* field : {"txtPIECES_0", "txtCUTS_0", "txtPATTERNS_0", "txtFLIPS_0"})
    EXPECT_EQ(Text(field), "0") << field;
  EXPECT_EQ(Text("txtYIELD_0"), "00.00%");
  EXPECT_EQ(Text("txtDATE_0"), "12/14/2026");
  // Read from the file, because the fields alone would not prove that the reset was stored. The
  // date is kept at midnight.
  EXPECT_EQ(Query_Texts(t.path("VRORPT.MDB"), "SELECT NO_STICKS, \"DATE\" FROM \"CURRENT\""),
            QStringList({"0 2026-12-14 00:00:00"}));
  EXPECT_EQ(Text("txtPIECES_1"), "120");
  EXPECT_EQ(Text("txtDATE_1"), "11/1/2026");
}

TEST_F(ProductionReportScreen, BuildSwitchesHideNotchesAndYield) {
  const struct {
    qint16 sawBuild, build, altBuildB;
    bool notches, yield;
  } cases[] = {{0, Build::Site0, 0, true, true},
               {1, Build::Site0, 0, false, true},
               {0, Build::Site1, 0, false, true},
               {0, Build::Site0, 1, true, false}};
  for (const auto& c : cases) {
    // All three switches are set in each case and before Open(), so nothing carries over from the
    // previous case.
    st.shell.SAW_BUILD = c.sawBuild;
    st.shell.machineRecord.Mfg_Number = c.build;
    st.shell.ALT_BUILD_B = c.altBuildB;
    Open();
    for (const char* n : {"txtFLIPS_0", "txtFLIPS_1", "lblFLIPS_0", "lblFLIPS_1"})
      EXPECT_EQ(Shown(n), c.notches) << n;
    for (const char* n : {"txtYIELD_0", "txtYIELD_1", "lblYIELD_0", "lblYIELD_1"})
      EXPECT_EQ(Shown(n), c.yield) << n;
  }
}

TEST_F(ProductionReportScreen, AdvancedReportsOpenBesideIt) {
  QStringList opened;
  st.screens.add(screen::kAdvancedReports, [&](Station&, QWidget*) { opened << "advanced"; });
  Open();
  ASSERT_TRUE(Shown("sscmdAdvanced"));
  screen->findChild<QPushButton*>("sscmdAdvanced")->click();
  EXPECT_EQ(opened, QStringList({"advanced"}));
  EXPECT_TRUE(screen->isVisible());
}

TEST_F(ProductionReportScreen, MaintenanceIntervalsGoIntoLimitsIni) {
  Open();
  screen->SSCommand3_Click();
  EXPECT_TRUE(Shown("sspnlMaintenance"));
  EXPECT_FALSE(Shown("SSPanel1_0"));
  // The texts are joined, so "000" means a 0 in each of the three fields.
  EXPECT_EQ(Text("txtiHOURS") + Text("txtlCUTS") + Text("txtlCYCLES"), "000");
  // Text after the leading number is dropped and text without one counts as 0. 70000 is more than
  // a 16-bit integer holds.
  screen->findChild<QLineEdit*>("txtiHOURS")->setText("12.5h");
  screen->findChild<QLineEdit*>("txtlCUTS")->setText("70000");
  screen->findChild<QLineEdit*>("txtlCYCLES")->setText("lots");
  screen->SSCommand4_Click();
  EXPECT_TRUE(Shown("SSPanel1_0"));
  EXPECT_TRUE(Shown("SSPanel2"));
  const MaintenanceIntervals& m = st.shell.params.MAINTENANCE_INTERVALS;
  EXPECT_EQ(m.HOURS, 12);
  EXPECT_EQ(m.CUTS, 70000);
  EXPECT_EQ(m.CYCLES, 0);
  QFile limits(st.files.iniPath("LIMITS.ini"));
  ASSERT_TRUE(limits.open(QIODevice::ReadOnly));
  EXPECT_TRUE(limits.readAll().startsWith("12,70000,0,"));
}

// A counter database that is there but cannot be read (a counter row gone, then the file
// damaged) is named, and its fields stay empty
// rather than showing counters that were never kept.
TEST_F(ProductionReportScreen, ACounterDatabaseThatCannotBeReadIsNamed) {
  const struct {
    const char* what;
    std::function<void()> damage;
    const char* told;
  } cases[] = {
      {"row table gone",
       [&] {
         Database db;
         ASSERT_TRUE(db.open(t.path("VRORPT.MDB")));
         ASSERT_TRUE(db.dropTable("TOTAL"));
       },
       "THE COUNTER ROWS CANNOT BE READ."},
      {"damaged",
       [&] { t.write("VRORPT.MDB", QByteArray("SQLite format 3\0", 16) + QByteArray(4000, 'x')); },
       "file is not a database"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.damage();
    // The message has to be expected before Open(), which raises it while loading.
    t.dialogs->expect(QString("VRORPT.MDB CANNOT BE READ.\n") + c.told, msgbox::Ok);
    Open();
    EXPECT_TRUE(t.dialogs->allAnswered());
    EXPECT_EQ(Text("txtPIECES_1"), "");
    EXPECT_FALSE(Shown("sscmdAdvanced"));
  }
}

TEST_F(ProductionReportScreen, WithoutTheCounterDatabaseTheFieldsStayEmpty) {
  QFile::remove(t.path("VRORPT.MDB"));
  Open();
  EXPECT_EQ(Text("txtPIECES_0"), "");
  EXPECT_FALSE(Shown("sscmdAdvanced"));
  // A reset without the database must fail and must not create the file.
  EXPECT_FALSE(Reset_Counter_Row(st, kCurrentCounters));
  EXPECT_FALSE(QFile::exists(t.path("VRORPT.MDB")));
}

}  // namespace
