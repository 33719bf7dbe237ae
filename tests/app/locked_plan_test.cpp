#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QPointer>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>

#include "app/startup.h"
#include "app/wiring.h"
#include "common/demo_station.h"
#include "common/test_station.h"
#include "cutlists/cutlist_go.h"
#include "cutlists/merge_files.h"
#include "machine/hardware.h"
#include "machine/serial_network.h"
#include "run/run_engine.h"

namespace {

struct LockedPlan : DemoStationTest {
  // GO on the list and SELECT PART on its entry of `part`, for rail 1.
  void selectPart(const QString& list, const QString& part) {
    NGO(*t, list);
    QWidget* selection = OpenWindow("LIST_SELECT");
    ASSERT_TRUE(selection);
    selection->findChild<QCheckBox*>("UseDrops")->setChecked(false);
    const int index = int(t->cutlists.partSelection.lstRUN_NAME.indexOf(part));
    ASSERT_GE(index, 0) << part.toStdString();
    t->cutlists.partSelection.index = index;
    selection->findChild<QPushButton*>("sscmdSELECT_PART")->click();
  }
};

}  // namespace

// The list's plan cannot be stored while another program holds the list database (or the
// disk is full): the rail then shows no plan and the operator is told, instead of the rail
// showing the plan of the part selected before as the new part's.
TEST_F(LockedPlan, APlanThatCannotBeStoredIsNotReplacedByTheOldOne) {
  Station& st = *t;
  SingleInstance instance(t.dir.path());
  ASSERT_EQ(Startup_Load(st, instance, {}), StartupEnd::Continue);
  Wire_Station(st);
  Start_Hardware(st);
  NMC_INIT_COMM_PORT(st);
  const QString list =
      MERGE_FILES(st, {t.path("orders"), {"ORDER1001.csv"}, {0}, std::nullopt}).listName;
  ASSERT_FALSE(list.isEmpty());
  const RailWork& w = st.run.rail[0];
  selectPart(list, "SASH-100");
  ASSERT_GT(w.lst_NAME.count(), 0);
  ASSERT_EQ(w.lst_NAME.first(), "SASH-100");

  {
    QSqlDatabase holder = QSqlDatabase::addDatabase("QSQLITE", "holder");
    holder.setDatabaseName(t.path("cutlist.mdb"));
    ASSERT_TRUE(holder.open());
    QSqlQuery q(holder);
    ASSERT_TRUE(q.exec("BEGIN IMMEDIATE"));  // writers wait, then give up
    t.dialogs->always("", msgbox::Ok);
    selectPart(list, "FRAME-200");
    q.exec("ROLLBACK");
  }
  QSqlDatabase::removeDatabase("holder");
  EXPECT_EQ(st.shell.params.CUR_PART_NAME[0], "FRAME-200");
  EXPECT_FALSE(w.lst_NAME.items.contains("SASH-100")) << w.lst_NAME.items.join(',').toStdString();
  EXPECT_EQ(w.Text12, "0");
  EXPECT_TRUE(t.dialogs->seenTexts().join('|').contains("Optimization Error"))
      << t.dialogs->seenTexts().join('|').toStdString();
}
