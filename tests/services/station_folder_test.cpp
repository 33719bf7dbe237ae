/*
 * Checks how names from the program become paths on disk: station files found in any letter case,
 * outside names kept inside their folder, and drive letters mapped to configured folders. Each
 * test works in the temporary folder of its own TestStation.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "common/test_station.h"

TEST(StationFolder, FindsExistingFilesWhateverTheirCase) {
  TestStation t;
  t.write("OPTIONS.MDB", "x");
  t.write("CUEPLAN/Home.SCR", "x");
  t.write("ini/VRO2.ini", "x");
  const StationFolder& files = t->files;
  EXPECT_EQ(files.path("options.mdb"), t.path("OPTIONS.MDB"));
  // Backslashes count as separators, and the folder part is matched without regard to case as
  // well.
  EXPECT_EQ(files.path("cueplan\\home.scr"), t.path("CUEPLAN/Home.SCR"));
  EXPECT_EQ(files.iniPath("vro2.ini"), t.path("ini/VRO2.ini"));
  // A new file keeps the caller's spelling.
  EXPECT_EQ(files.path("ini/timer.ini"), t.path("ini/timer.ini"));
  // An existing file is found in the ini folder, but a new name falls to the station folder
  // itself.
  EXPECT_EQ(files.iniPath("timer.ini"), t.path("timer.ini"));
}

TEST(StationFolder, OutsideNamesNeverLeaveTheirFolder) {
  TestStation t;
  struct Case {
    const char* name;
    bool plain;
  } cases[] = {{"AB-12.dxf", true}, {"", false},           {"..", false},       {"../x", false},
               {"a/b", false},      {"a\\b", false},       {"C:x", false},      {"x..y", false},
               {".", false},        {"order 1.txt", true}, {"tab\tname", false}};
  // Both functions must agree on every name: one that is refused yields no path at all. Two dots
  // are refused even inside a name, as in x..y.
  for (const Case& c : cases) {
    EXPECT_EQ(StationFolder::isPlainFileName(c.name), c.plain) << c.name;
    EXPECT_EQ(t->files.childPath("dies", c.name).has_value(), c.plain) << c.name;
  }
}

TEST(StationSettings, DriveLettersMapToConfiguredFolders) {
  TestStation t;
  QDir(t.path("")).mkpath("server/STATION1/ini");
  EXPECT_FALSE(t->settings.mapDrivePath("G:\\STATION1").has_value());  // unset
  t->settings.setDriveFolder('G', t.path("server"));
  t->settings.setDriveFolder('M', t.path("missing"));
  EXPECT_EQ(*t->settings.mapDrivePath("g:\\station1\\INI"), t.path("server/STATION1/ini"));
  EXPECT_FALSE(t->settings.mapDrivePath("M:\\x").has_value());  // folder missing
  // Without a drive letter only the separators change, and the file need not exist.
  EXPECT_EQ(*t->settings.mapDrivePath("CUEPLAN\\a.scr"), QString("CUEPLAN/a.scr"));
}

TEST(StationSettings, RelativeDriveFolderLiesInTheStationFolder) {
  TestStation t;
  QDir(t.path("")).mkpath("server/STATION1");
  t->settings.setDriveFolder('G', "server");
  // Started from elsewhere: the setting still names the station's own sub-folder.
  const QString started = QDir::currentPath();
  QDir::setCurrent(QDir::tempPath());
  const auto mapped = t->settings.mapDrivePath("G:\\STATION1");
  // Restored before the ASSERT, which returns from the test on failure and would leave later tests
  // in the temporary folder.
  QDir::setCurrent(started);
  ASSERT_TRUE(mapped.has_value());
  EXPECT_EQ(*mapped, t.path("server/STATION1"));
}
