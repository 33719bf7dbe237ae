#include "app/startup.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLockFile>
#include <QMouseEvent>
#include <QRandomGenerator>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include "app/main_menu.h"
#include "app/splash.h"
#include "common/file_size_limit.h"
#include "common/kill_child.h"
#include "common/machine_script.h"
#include "common/test_station.h"
#include "platform/db/database.h"
#include "platform/desktop/kiosk.h"
#include "shell/kelvane.h"
#include "shell/parameter_files.h"
#include "shell/schema_tables.h"

namespace {

QByteArray Encoded(int w, int h, const char* format) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(Qt::white);
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return out;
}

struct RecordingView : StartupView {
  void showSplash(const QString& v) override { version = v; }
  void showProductName(bool visible) override { names = visible; }
  void showPicture(const QString& path, QSize s) override {
    picture = path;
    size = s;
  }
  QString version;
  std::optional<bool> names;
  QString picture;
  QSize size;
};

StartupEnd Start(TestStation& t, StartupView* view = nullptr) {
  // A folder without parameter files says so once; the files are then made.
  if (!t->files.exists("vro2.ini") && !t->files.exists("ini/vro2.ini"))
    t.dialogs->expect("Unable to LOAD INITIIALIZE DATA", msgbox::Ok);
  SingleInstance instance(t.dir.path());
  return Startup_Load(*t, instance, view);
}

// A station that has started before: machine record and databases in place.
void StartOnce(TestStation& t) {
  ASSERT_EQ(Start(t), StartupEnd::Continue);
}

QStringList Tables(const QString& path) {
  Database db;
  return db.open(path) ? db.tables() : QStringList{};
}

QStringList Lines(const QByteArray& text) {
  return QString::fromLatin1(text).split("\r\n", Qt::SkipEmptyParts);
}

}  // namespace

TEST(Startup, FirstStartOnAnEmptyFolderMakesEveryDatabase) {
  TestStation t;
  // The machine scripts come before the first start: the I/O map is read from them, with
  // 8 outputs a board whatever the map says.
  t.write("CUEPLAN/cp.scr", MachineScript("cp.scr", {}));

  ASSERT_EQ(Start(t), StartupEnd::Continue);

  EXPECT_EQ(t->machine.IO_MAP.OUTPUT_NAME[1][0], "SAW");
  EXPECT_EQ(t->machine.IO_MAP.OUTPUT_COUNT, 8);
  EXPECT_EQ(t->shell.NOTCHER_BUILD, -1);
  EXPECT_TRUE(t->files.exists("kelvane.fle"));
  for (const DatabaseDef& def : InstallationDatabases(QDate::currentDate())) {
    SCOPED_TRACE(def.fileName.toStdString());
    ASSERT_TRUE(t->files.exists(def.fileName));
    const QStringList tables = Tables(t->files.path(def.fileName));
    for (const TableDef& table : def.tables)
      EXPECT_TRUE(tables.contains(table.name, Qt::CaseInsensitive)) << table.name.toStdString();
    if (!def.templateName.isEmpty()) EXPECT_TRUE(t->files.exists(def.templateName));
  }
  EXPECT_TRUE(Tables(t->files.path("OPTIONS.MDB")).contains("OPTIONS", Qt::CaseInsensitive));

  // The rows that come with the tables.
  Database db;
  ASSERT_TRUE(db.open(t->files.path("VRORPT.MDB")));
  EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM \"CURRENT\" WHERE PIECES = 0").toInt(), 1);
  EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM \"TOTAL\"").toInt(), 1);
  ASSERT_TRUE(db.open(t->files.path("OPTIONS.MDB")));
  EXPECT_EQ(db.scalar("SELECT Decel_Rate FROM DECEL").toInt(), 100);
  ASSERT_TRUE(db.open(t->files.path("MATERIAL.MDB")));
  EXPECT_TRUE(db.hasColumn("EXTRUSION", "SWAP_NAME"));

  const QStringList lines = Lines(t.read("START_STOP.log"));
  ASSERT_EQ(lines.size(), 1);
  EXPECT_TRUE(lines[0].startsWith("Start-"));
}

// Power lost or the program killed during the very first start: the next start finishes
// the station instead of ending for want of databases it never made, and no database or
// template is left half copied.
TEST(Startup, FirstStartCutShortIsFinishedByTheNextStart) {
  QTemporaryDir root;
  QRandomGenerator random(QRandomGenerator::global()->generate());
  for (int kill = 0; kill < 8; ++kill) {
    SCOPED_TRACE(kill);
    const QDir folders(root.filePath(QString::number(kill)));
    QDir().mkpath(folders.path());
    ASSERT_NO_FATAL_FAILURE(
        Kill_Child_Mid_Write(APP_FIRST_START_CHILD, {folders.path()}, random, 1500000));
    QStringList starts = folders.entryList({"start-*"}, QDir::Dirs);
    ASSERT_FALSE(starts.isEmpty());
    std::sort(starts.begin(), starts.end(), [](const QString& a, const QString& b) {
      return a.mid(6).toInt() < b.mid(6).toInt();
    });
    const QString folder = folders.filePath(starts.last());

    auto dialogs = std::make_unique<ScriptedDialogs>();
    dialogs->always("", msgbox::Ok);
    Station st(folder, std::make_unique<ManualClock>(), std::move(dialogs));
    SingleInstance instance(folder);
    ASSERT_EQ(Startup_Load(st, instance), StartupEnd::Continue);

    for (const DatabaseDef& def : InstallationDatabases(QDate::currentDate())) {
      SCOPED_TRACE(def.fileName.toStdString());
      ASSERT_TRUE(st.files.exists(def.fileName));
      const QStringList tables = Tables(st.files.path(def.fileName));
      for (const TableDef& table : def.tables)
        EXPECT_TRUE(tables.contains(table.name, Qt::CaseInsensitive)) << table.name.toStdString();
      if (!def.templateName.isEmpty()) {
        ASSERT_TRUE(st.files.exists(def.templateName));
        EXPECT_TRUE(Tables(st.files.path(def.templateName)).contains(def.tables.first().name))
            << "template " << def.templateName.toStdString();
      }
    }
    Database db;
    ASSERT_TRUE(db.open(st.files.path("VRORPT.MDB")));
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM \"TOTAL\"").toInt(), 1);
    ASSERT_TRUE(db.open(st.files.path("OPTIONS.MDB")));
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM DECEL").toInt(), 1);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM OPTIONS").toInt(), 1);
  }
}

TEST(Startup, FirstStartTakesADatabaseFromTheTemplateTheInstallerLeft) {
  TestStation t;
  {
    Database db;
    ASSERT_TRUE(db.create(t.path("VRO_REPORT.mak")));
    ASSERT_TRUE(db.createTable("SITE_TABLE", {{"NAME", ColumnType::Text, 50, {}}}));
  }
  ASSERT_EQ(Start(t), StartupEnd::Continue);
  const QStringList tables = Tables(t->files.path("VRO_REPORT.MDB"));
  EXPECT_TRUE(tables.contains("SITE_TABLE"));
  EXPECT_TRUE(tables.contains("OPTIMIZATION"));
}

TEST(Startup, ALaterStartKeepsWhatIsStored) {
  TestStation t;
  StartOnce(t);
  {
    Database db;
    ASSERT_TRUE(db.open(t->files.path("VRORPT.MDB")));
    ASSERT_TRUE(db.exec("UPDATE \"CURRENT\" SET PIECES = 42"));
  }
  ASSERT_TRUE(QFile::remove(t->files.path("MATERIAL.MDB")));

  ASSERT_EQ(Start(t), StartupEnd::Continue);

  Database db;
  ASSERT_TRUE(db.open(t->files.path("VRORPT.MDB")));
  EXPECT_EQ(db.scalar("SELECT PIECES FROM \"CURRENT\"").toInt(), 42);
  // Only a first start makes the databases that come with a station.
  EXPECT_FALSE(t->files.exists("MATERIAL.MDB"));
  EXPECT_EQ(Lines(t.read("START_STOP.log")).size(), 2);
}

TEST(Startup, MissingDatabaseIsRestoredFromItsCopyOrEndsTheProgram) {
  for (const char* name : {"VRO_REPORT", "VRORPT", "OPTIONS"}) {
    SCOPED_TRACE(name);
    const QString database = QString(name) + ".MDB", copy = QString(name) + ".mak";
    TestStation t;
    StartOnce(t);

    ASSERT_TRUE(QFile::remove(t->files.path(database)));
    ASSERT_EQ(Start(t), StartupEnd::Continue);
    EXPECT_EQ(t.read(database), t.read(copy));

    ASSERT_TRUE(QFile::remove(t->files.path(database)));
    ASSERT_TRUE(QFile::remove(t->files.path(copy)));
    if (database != "OPTIONS.MDB") {
      t.dialogs->expect(QString(name) + " MDB not FOUND", msgbox::Ok);
      EXPECT_EQ(Start(t), StartupEnd::MissingDatabase);
      EXPECT_TRUE(t.dialogs->allAnswered());
    }
  }
}

// A station whose options database is to come from its copy OPTIONS.mak, on a disk with no room
// for the copy: the start ends naming both, and the next start with room takes the copy. A bare
// options database was made in its place, which every later start kept: the copy's options and
// tables (the designed labels among them) never came.
TEST(Startup, AnOptionsCopyTheDiskHasNoRoomForEndsTheStartUntilThereIsRoom) {
  TestStation t;
  StartOnce(t);
  {
    Database db;
    ASSERT_TRUE(db.open(t->files.path("OPTIONS.MDB")));
    ASSERT_TRUE(db.exec("UPDATE OPTIONS SET MFG_NAME = 'FROM THE COPY'"));
    // A copy larger than the room left below.
    ASSERT_TRUE(db.createTable("BULK", {{"DATA", ColumnType::Memo, 0, {}}}));
    ASSERT_TRUE(db.exec("INSERT INTO BULK VALUES (?)", {QString(40000, 'x')}));
  }
  ASSERT_TRUE(QFile::remove(t->files.path("OPTIONS.mak")));
  ASSERT_TRUE(QFile::rename(t->files.path("OPTIONS.MDB"), t.path("OPTIONS.mak")));
  ASSERT_GT(QFileInfo(t.path("OPTIONS.mak")).size(), 40000);

  restart(t);
  EXPECT_EQ(
      Run_With_File_Limit(
          20000,
          [&] {
            t.dialogs->expect(
                "OPTIONS MDB not FOUND\nITS COPY OPTIONS.mak COULD NOT BE COPIED IN ITS PLACE",
                msgbox::Ok);
            return Start(t) == StartupEnd::MissingDatabase && t.dialogs->allAnswered();
          }),
      true);
  EXPECT_FALSE(t->files.exists("OPTIONS.MDB"));

  restart(t);
  ASSERT_EQ(Start(t), StartupEnd::Continue);
  Database db;
  ASSERT_TRUE(db.open(t->files.path("OPTIONS.MDB")));
  EXPECT_EQ(db.scalar("SELECT MFG_NAME FROM OPTIONS").toString(), "FROM THE COPY");
  EXPECT_TRUE(db.tableExists("BULK"));
}

// A material master the engine cannot read is named to the operator at start, and the
// start goes on with the file left as it is (a missing one is passed over silently).
TEST(Startup, DamagedMaterialDatabaseIsNamedAndTheStartGoesOn) {
  const struct {
    const char* what;
    qint64 size;            // the file cut to this size; -1 keeps its size
    const char* overwrite;  // bytes written over its start
  } cases[] = {
      {"emptied", 0, nullptr},
      {"cut short in its last page", 5000, nullptr},
      {"overwritten", -1, "this is no database file at all"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestStation t;
    StartOnce(t);
    QFile file(t->files.path("MATERIAL.MDB"));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    if (c.size >= 0) ASSERT_TRUE(file.resize(c.size));
    if (c.overwrite) file.write(c.overwrite);
    file.close();
    const QByteArray damaged = t.read("MATERIAL.MDB");
    t.dialogs->expect("THE DATABASE " + t->files.path("MATERIAL.MDB") + " CANNOT BE READ.",
                      msgbox::Ok);
    EXPECT_EQ(Start(t), StartupEnd::Continue);
    EXPECT_TRUE(t.dialogs->allAnswered());
    EXPECT_EQ(t.read("MATERIAL.MDB"), damaged);
  }
}

// A writer killed in the middle of a transaction leaves the material master grown by pages
// its header does not count yet, with its journal: the engine rolls it back at the open, and
// the start names nothing.
TEST(Startup, MaterialDatabaseLeftByAKilledWriterIsRolledBackSilently) {
  TestStation t;
  StartOnce(t);
  const QString path = t->files.path("MATERIAL.MDB");
  const qint64 before = QFileInfo(path).size();
  {
    Database db;
    ASSERT_TRUE(db.open(path));
    ASSERT_TRUE(db.exec("PRAGMA cache_size = 2"));
    ASSERT_TRUE(db.transaction());
    for (int n = 0; n < 300; ++n)
      ASSERT_TRUE(db.exec("INSERT INTO EXTRUSION (PART_NAME) VALUES (?)", {QString(400, 'x')}));
    ASSERT_TRUE(QFile::copy(path, path + ".crash"));
    ASSERT_TRUE(QFile::copy(path + "-journal", path + ".crash-journal"));
    db.rollback();
  }
  ASSERT_TRUE(QFile::remove(path));
  ASSERT_TRUE(QFile::rename(path + ".crash", path));
  ASSERT_TRUE(QFile::rename(path + ".crash-journal", path + "-journal"));
  {
    // Cut in the middle of a page the transaction added.
    QFile file(path);
    ASSERT_GT(file.size(), before + 4096);
    ASSERT_TRUE(file.resize(before + 1000));
  }

  EXPECT_EQ(Start(t), StartupEnd::Continue);
  EXPECT_TRUE(t.dialogs->allAnswered());
  EXPECT_FALSE(QFile::exists(path + "-journal"));
  Database db;
  ASSERT_TRUE(db.open(path));
  EXPECT_EQ(db.scalar("PRAGMA integrity_check").toString(), "ok");
  EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM EXTRUSION WHERE length(PART_NAME) = 400").toInt(), 0);
}

// A second start on the station ends before it touches anything: the running program is
// rung to the front (it tells the operator), or, when it cannot be reached, this start
// names the station itself.
TEST(Startup, SecondInstanceRingsTheRunningOneOrSaysSo) {
  TestStation t;
  SingleInstance first(t.dir.path());
  int rung = 0;
  first.onRung = [&] { ++rung; };
  ASSERT_TRUE(first.acquire());
  SingleInstance second(t.dir.path());
  EXPECT_EQ(Startup_Load(*t, second), StartupEnd::SecondInstance);
  for (int i = 0; i < 100 && rung == 0; ++i)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_EQ(rung, 1);
  EXPECT_FALSE(t->files.exists("START_STOP.log"));
  EXPECT_FALSE(t->files.exists("kelvane.fle"));

  // A station whose lock is held by a program that does not answer.
  TestStation other;
  QLockFile held(other.path("cutline.lock"));
  ASSERT_TRUE(held.tryLock(0));
  SingleInstance late(other.dir.path());
  other.dialogs->expect("THE PROGRAM IS ALREADY RUNNING ON THIS STATION:\n" +
                            QDir::toNativeSeparators(other.dir.path()),
                        msgbox::Ok);
  EXPECT_EQ(Startup_Load(*other, late), StartupEnd::SecondInstance);
}

// A station folder that cannot be written gives one message that names it, and the start
// ends before it tries to make anything.
TEST(Startup, ReadOnlyStationFolderIsNamedOnceAndTheStartEnds) {
  QTemporaryDir dir;
  QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
  QString folder = dir.path();
  if (QTemporaryFile(folder + "/probe-XXXXXX").open()) folder = "/proc/self/fdinfo";  // root
  auto dialogs = std::make_unique<ScriptedDialogs>();
  ScriptedDialogs& seen = *dialogs;
  Station st(folder, std::make_unique<ManualClock>(), std::move(dialogs));
  seen.expect("THE STATION FOLDER " + QDir::toNativeSeparators(folder) + " CANNOT BE WRITTEN",
              msgbox::Ok);
  SingleInstance instance(folder);
  EXPECT_EQ(Startup_Load(st, instance), StartupEnd::FolderNotWritable);
  EXPECT_EQ(seen.seen().size(), 1u);
  QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A station folder on a network drive that is not there (not mounted yet, the server down)
// is named as missing in one message, and the start ends without making it or anything in it.
TEST(Startup, MissingStationFolderIsNamedOnceAndTheStartEnds) {
  QTemporaryDir dir;
  const QString folder = dir.path() + "/line1";
  auto dialogs = std::make_unique<ScriptedDialogs>();
  ScriptedDialogs& seen = *dialogs;
  Station st(folder, std::make_unique<ManualClock>(), std::move(dialogs));
  seen.expect("THE STATION FOLDER " + QDir::toNativeSeparators(folder) + " CANNOT BE FOUND",
              msgbox::Ok);
  SingleInstance instance(folder);
  EXPECT_EQ(Startup_Load(st, instance), StartupEnd::FolderMissing);
  EXPECT_EQ(seen.seen().size(), 1u);
  EXPECT_FALSE(QFileInfo::exists(folder));
}

// The lock file a program leaves when it dies does not block the next start: one of this
// computer whose process is gone, and one that names another computer (the station folder
// moved or copied here from a computer where the program died), which no one holds.
TEST(Startup, LockOfACrashedProgramDoesNotBlockTheNextStart) {
  const QByteArray app = QCoreApplication::applicationName().toUtf8();
  const QByteArray leftBehind[] = {
      "4194000\n" + app + "\n" + QSysInfo::machineHostName().toUtf8() + "\n",
      "12345\n" + app +
          "\notherpc\n0123456789abcdef0123456789abcdef\n11111111-2222-3333-4444-555555555555\n",
  };
  for (const QByteArray& lock : leftBehind) {
    SCOPED_TRACE(lock.toStdString());
    TestStation t;
    t.write("cutline.lock", lock);
    SingleInstance instance(t.dir.path());
    EXPECT_TRUE(instance.acquire());
    SingleInstance second(t.dir.path());
    EXPECT_FALSE(second.acquire());
  }
}

TEST(Startup, StartStopLogRestartsBeyond100000Bytes) {
  struct Case {
    int size;
    int linesAfter;
  };
  for (const Case& c : {Case{100001, 1}, Case{100000, 2}}) {
    SCOPED_TRACE(c.size);
    TestStation t;
    QByteArray old(c.size - 2, 'x');
    t.write("START_STOP.log", old + "\r\n");
    Write_Start_Line(*t);
    const QStringList lines = Lines(t.read("START_STOP.log"));
    ASSERT_EQ(lines.size(), c.linesAfter);
    EXPECT_TRUE(lines.last().startsWith("Start-"));
  }
}

TEST(Startup, SplashPictureOnBuild25) {
  for (bool withPicture : {true, false}) {
    SCOPED_TRACE(withPicture);
    TestStation t;
    StartOnce(t);
    t->shell.machineRecord.Mfg_Number = 25;
    WriteKelvane(*t);
    if (withPicture) t.write("image/HLVNSPLASH.jpg", Encoded(320, 200, "JPG"));
    RecordingView view;
    const qint64 before = t.clock->elapsedMs();

    ASSERT_EQ(Start(t, &view), StartupEnd::Continue);

    EXPECT_EQ(view.names, std::optional<bool>(false));
    EXPECT_EQ(t->shell.NETWORKED_STATION, -1);
    if (withPicture) {
      EXPECT_EQ(view.size, QSize(320, 200));
      EXPECT_EQ(t.clock->elapsedMs() - before, 1000);
    } else {
      EXPECT_TRUE(view.picture.isEmpty());
      EXPECT_EQ(t.clock->elapsedMs(), before);
    }
  }
}

TEST(Startup, ControllerType99RunsWithoutFabrication) {
  TestStation t;
  StartOnce(t);
  t->shell.machineRecord.Fabricate = 1;
  ASSERT_TRUE(WriteKelvane(*t));
  t->shell.CONTROLLER_TYPE = 99;
  ASSERT_TRUE(Update_defaults(*t));
  t->shell = ShellState{};

  ASSERT_EQ(Start(t), StartupEnd::Continue);
  EXPECT_EQ(t->shell.CONTROLLER_TYPE, 99);
  EXPECT_EQ(t->shell.machineRecord.Fabricate, 0);
}

TEST(Startup, CheckImageSizeByNameAndHeader) {
  TestStation t;
  t.write("a.jpg", Encoded(64, 48, "JPG"));
  t.write("b.bmp", Encoded(30, 20, "BMP"));
  t.write("c.png", Encoded(64, 48, "PNG"));
  t.write("d.gif", "not a picture");
  EXPECT_EQ(CheckImageSize(t.path("a.jpg")), QSize(64, 48));
  EXPECT_EQ(CheckImageSize(t.path("b.bmp")), QSize(30, 20));
  EXPECT_EQ(CheckImageSize(t.path("c.png")), std::nullopt);
  EXPECT_EQ(CheckImageSize(t.path("d.gif")), std::nullopt);
  EXPECT_EQ(CheckImageSize(t.path("missing.jpg")), std::nullopt);
}

TEST(StartupScreen, TimerLoadsTheMainMenuUnlessTheSplashWasClicked) {
  TestStation t;
  {
    Startup screen(*t);
    SingleInstance instance(t.dir.path());
    t.dialogs->expect("Unable to LOAD INITIIALIZE DATA", msgbox::Ok);
    ASSERT_EQ(screen.Form_Load(instance), StartupEnd::Continue);
    EXPECT_TRUE(screen.isVisible());
    EXPECT_TRUE(screen.Timer1()->isActive());
    EXPECT_EQ(screen.Timer1()->interval(), 1000);
    EXPECT_TRUE(screen.findChild<QLabel*>("Label1")->isVisible());
    EXPECT_NE(screen.findChild<QLabel*>("lblProgramVersion")->text(), "");

    screen.Timer1_Timer();
    EXPECT_FALSE(screen.Timer1()->isActive());
    EXPECT_FALSE(screen.isVisible());
    auto* menu = qobject_cast<Main_menu*>(screen.mainMenu());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->objectName(), "Main_menu");
    EXPECT_TRUE(menu->isVisible());
    EXPECT_TRUE(menu->Timer2->isActive()) << "the menu's own start-up follows";
    delete menu;  // the main menu closes through the exit only
    KioskGuard::instance().setShellWindow(nullptr);
  }
  {
    Startup screen(*t);
    SingleInstance instance(t.dir.path());
    ASSERT_EQ(screen.Form_Load(instance), StartupEnd::Continue);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&screen, &press);
    EXPECT_FALSE(screen.Timer1()->isActive());
    EXPECT_EQ(screen.mainMenu(), nullptr);
  }
}
