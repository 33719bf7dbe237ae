#include <gtest/gtest.h>

#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>

#include "app/main_menu.h"
#include "app/road_steps.h"
#include "app/startup.h"
#include "app/wiring.h"
#include "common/demo_station.h"
#include "common/test_station.h"
#include "cutlists/cutlist_go.h"
#include "cutlists/merge_files.h"
#include "platform/db/database.h"
#include "records/records_fixture.h"
#include "run/frm_optimize.h"
#include "run/run_engine.h"
#include "services/dialogs.h"

namespace {

// The demo station as one networked station LINE-2 of a plant whose server drive is a
// temporary folder: the records of every part reach the server at the end of the part, and
// the cut list and the racks its folder there.
struct ServerRoad : DemoStationTest {
  QTemporaryDir drive;

  void makeServer() {
    Database report, flag, mirror;
    ASSERT_TRUE(report.create(drive.filePath("VRO_REPORT.MDB")));
    ASSERT_TRUE(flag.create(drive.filePath("CUTTER.mdb")));
    ASSERT_TRUE(flag.exec("CREATE TABLE CompactionFlag (flag INTEGER)"));
    ASSERT_TRUE(flag.exec("INSERT INTO CompactionFlag VALUES (0)"));
    ASSERT_TRUE(QDir(drive.path()).mkpath("LINE-2/database"));
    ASSERT_TRUE(mirror.create(drive.filePath("LINE-2/database/Cutlist.MDB")));
  }

  // Starts the program; `server` is the folder the station takes for its server drive.
  void start(const QString& server) {
    ASSERT_TRUE(StartTheProgram(t));
    Station& st = *t;
    t.dialogs->always("INSERT EXTENSION JIG", msgbox::Ok);
    t.dialogs->always("Place ", msgbox::Ok);
    t.dialogs->always("LIST COMPLETED", msgbox::Ok);
    st.settings.setDriveFolder('G', server);
    st.shell.STATION_NAME = "LINE-2";
    st.shell.NETWORKED_STATION = -1;
    st.shell.NETWORK_DOWN = 0;
    st.shell.params.ENABLE_REPORTING = -1;
  }

  // Imports both sample orders into a list and cuts it to the end; the list's name.
  QString cutBothOrders() {
    Station& st = *t;
    const QString list =
        MERGE_FILES(st,
                    {t.path("orders"), {"ORDER1001.csv", "ORDER1002.csv"}, {0, 1}, std::nullopt})
            .listName;
    if (list.isEmpty() || !NGO(st, list)) return {};
    for (int part = 0; part < 20 && OpenWindow("LIST_SELECT"); ++part) {
      OpenWindow("LIST_SELECT")->findChild<QPushButton*>("sscmdSELECT_PART")->click();
      auto* screen = qobject_cast<frmOPTIMIZE*>(OpenWindow("frmOPTIMIZE"));
      if (!screen || st.run.rail[0].LST_OPT.count() == 0) return {};
      screen->rail(0).sscmdDriveReady->click();
      if (!RunRailToEmptyMachine(screen, t.clock, st, 3000)) return {};
    }
    return t.dialogs->seenTexts().contains("LIST COMPLETED") ? list : QString();
  }

  // The rows of a record table, without the server mark, in a fixed order.
  static QStringList records(const QString& database, const QString& table) {
    QStringList rows = Query_Texts(
        database, QString("SELECT JOB_NAME, NAME, FINISH, QTY, LENGTH, BIN_INFO, \"ORDER\", "
                          "PATTERN, BATCH, xDATE, xTIME, YIELD, \"DROP\", Machine_No FROM \"%1\"")
                      .arg(table));
    rows.sort();
    return rows;
  }
};

// The first list is cut while the server drive is away, the second after a new start with the
// server back. At the second list's end the server holds every record of both lists once:
// the stock lengths of every part in the station's OPTIMIZATION_LINE_2, the pieces and stock
// lengths of each part in its part table, and every local row is marked SENT. The station's
// mirror holds the second list as cut.
TEST_F(ServerRoad, RecordsOfAListCutWhileTheServerWasAwayGoWithTheNextListOnce) {
  ASSERT_NO_FATAL_FAILURE(makeServer());
  ASSERT_NO_FATAL_FAILURE(start(drive.filePath("away")));
  ASSERT_FALSE(cutBothOrders().isEmpty());
  const QString local = t.path("VRO_REPORT.MDB");
  const QString server = drive.filePath("VRO_REPORT.MDB");
  const int sticks = Query_Texts(local, "SELECT count(*) FROM OPTIMIZATION").value(0).toInt();
  ASSERT_GT(sticks, 0);
  EXPECT_EQ(Query_Texts(local, "SELECT count(*) FROM OPTIMIZATION WHERE strTEMP IS NULL"),
            QStringList{QString::number(sticks)});

  CloseWindows();
  restart(t);
  ASSERT_NO_FATAL_FAILURE(start(drive.path()));
  t.dialogs->expect("The name already exists", msgbox::Yes);
  t.dialogs->expect("Enter the list name", msgbox::Ok, "AGAIN");
  const QString list = cutBothOrders();
  ASSERT_FALSE(list.isEmpty());

  const QStringList parts =
      Query_Texts(local, "SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE '%~%'");
  ASSERT_EQ(parts.size(), 5);
  for (const QString& table : parts + QStringList{"OPTIMIZATION"}) {
    SCOPED_TRACE(table.toStdString());
    const QStringList rows = records(local, table);
    EXPECT_GT(rows.size(), 0);
    EXPECT_EQ(records(server, table == "OPTIMIZATION" ? "OPTIMIZATION_LINE_2" : table), rows);
    EXPECT_EQ(
        Query_Texts(local,
                    QString("SELECT count(*) FROM \"%1\" WHERE strTEMP IS NOT 'SENT'").arg(table)),
        QStringList{"0"});
  }
  EXPECT_EQ(Query_Texts(local, "SELECT count(*) FROM OPTIMIZATION"),
            QStringList{QString::number(2 * sticks)});
  const QString cut = QString(
                          "SELECT NAME, FINISH, LENGTH, BIN_INFO, QTY, QTY_CUT FROM \"%1\" "
                          "ORDER BY rowid")
                          .arg(list);
  EXPECT_EQ(Query_Texts(drive.filePath("LINE-2/database/Cutlist.MDB"), cut),
            Query_Texts(t.path("cutlist.mdb"), cut));
}

}  // namespace
