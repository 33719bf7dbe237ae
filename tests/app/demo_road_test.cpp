#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <set>

#include "app/startup.h"
#include "app/wiring.h"
#include "common/test_station.h"
#include "cutlists/cutlist_go.h"
#include "cutlists/cutlist_store.h"
#include "cutlists/merge_files.h"
#include "optimizer/material.h"
#include "platform/db/database.h"
#include "platform/db/station_db.h"
#include "run/frm_optimize.h"
#include "services/screen_names.h"
#include "services/screens.h"

namespace {

QWidget* OpenWindow(const QString& objectName) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == objectName && w->isVisible()) return w;
  return nullptr;
}

// The demo station: its order files import, its material master knows their parts, GO lists
// them, SELECT PART hands one to rail 1 and the production screen shows the plan the rail was
// given.
TEST(DemoStation, AnOrderFileBecomesAPlanOnTheRail) {
  const QDir demo(QDir(fixturePath("")).filePath("../../demo"));
  TestStation t;
  QDirIterator files(demo.path(), QDir::Files, QDirIterator::Subdirectories);
  while (files.hasNext()) {
    QFile in(files.next());
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    t.write(demo.relativeFilePath(in.fileName()), in.readAll());
  }
  SingleInstance instance(t.dir.path());
  ASSERT_EQ(Startup_Load(*t, instance, {}), StartupEnd::Continue);
  Wire_Station(*t);
  Station& st = *t;
  const MergeOutcome merged =
      MERGE_FILES(st, {t.path("orders"), {"ORDER1001.csv"}, {0}, std::nullopt});
  ASSERT_FALSE(merged.listName.isEmpty());
  // The demo's material master holds every part its orders name.
  std::set<QString> parts;
  for (const CUTLIST_RECORD& row : readCutlistRows(st, merged.listName)) parts.insert(row.NAME);
  ASSERT_FALSE(parts.empty());
  for (const QString& part : parts) {
    LOAD_PART_MATERIAL(st, part);
    EXPECT_EQ(st.shell.params.CUR_PART_NAME[0], part) << part.toStdString();
  }
  ASSERT_TRUE(NGO(st, merged.listName));
  QWidget* selection = OpenWindow("LIST_SELECT");
  ASSERT_TRUE(selection);
  selection->findChild<QCheckBox*>("UseDrops")->setChecked(false);
  selection->findChild<QPushButton*>("sscmdSELECT_PART")->click();

  auto* production = qobject_cast<frmOPTIMIZE*>(OpenWindow("frmOPTIMIZE"));
  ASSERT_TRUE(production);
  production->refresh();
  const RailWork& w = st.run.rail[0];
  ASSERT_FALSE(w.Text9.isEmpty());
  EXPECT_EQ(production->findChild<QLineEdit*>("Text9")->text(), w.Text9.text());
  EXPECT_GT(w.LST_OPT.count(), 0);
  EXPECT_EQ(production->findChild<QListWidget*>("LST_OPT")->count(), w.LST_OPT.count());
  EXPECT_TRUE(t.dialogs->allAnswered());
}

}  // namespace
