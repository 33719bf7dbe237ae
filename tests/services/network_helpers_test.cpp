/*
 * Checks the network helpers: packing an address into a number, naming status codes, finding a
 * station's folder on the server and reading the share password. The folder tests build a small
 * server tree inside the station folder and map drive G to it.
 */
#include <gtest/gtest.h>

#include <QDir>

#include "common/test_station.h"
#include "services/network_helpers.h"

TEST(NetworkHelpers, AddressStringToLongPutsTheFirstPartLowest) {
  const struct {
    const char* text;
    qint32 value;
  } cases[] = {
      {"1.2.3.4", 67305985},
      {"192.168.1.10", 167880896},
      {"127.0.0.1", 16777343},
      {"255.255.255.255", -1},
      {"10.0.0", 0},
      {"1.2.3.4.5", 0},
      {"1.2.3.256", 0},
      {"a.b.c.d", 0},
      {"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(AddressStringToLong(c.text), c.value) << c.text;
}

TEST(NetworkHelpers, StatusTextNamesTheCode) {
  EXPECT_EQ(GetStatusCode(11050), "11050   [ ip general failure ]");
  EXPECT_EQ(GetStatusCode(0), "0   [ ip success ]");
  EXPECT_EQ(GetStatusCode(200), "200   [ ping timeout ]");
  EXPECT_EQ(GetStatusCode(5), "5   [ unknown  msg returned ]");
  EXPECT_EQ(LoByte(0x0201), 1);
  EXPECT_EQ(HiByte(0x0201), 2);
}

TEST(NetworkHelpers, StationNameBecomesOneServerFolder) {
  TestStation t;
  QDir(t.dir.path()).mkpath("server/LINE2/ini");
  t->settings.setDriveFolder('G', t.path("server"));

  // The result carries the spelling found on disk, whatever case the caller used.
  EXPECT_EQ(ServerStationFolder(t->settings, "LINE2", "ini"), t.path("server/LINE2/ini"));
  EXPECT_EQ(ServerStationFolder(t->settings, "line2", "INI"), t.path("server/LINE2/ini"));
  EXPECT_EQ(ServerStationFolder(t->settings, "LINE2"), t.path("server/LINE2"));
  // A name must be one plain folder name, so separators, dots alone, a drive colon, control
  // characters and empty text give no folder. The sub-folder argument is held to this too.
  for (const char* bad : {"..", ".", "", "A/B", "A\\B", "..\\x", "C:", "x\ty"})
    EXPECT_FALSE(ServerStationFolder(t->settings, bad, "ini")) << bad;
  EXPECT_FALSE(ServerStationFolder(t->settings, "LINE2", "..\\..\\etc"));

  t->settings.setDriveFolder('G', t.path("unplugged"));  // server drive not there
  EXPECT_FALSE(ServerStationFolder(t->settings, "LINE2", "ini"));
}

TEST(NetworkHelpers, SharePasswordIsASettingWithTheOldDefault) {
  TestStation t;
  EXPECT_EQ(SharePassword(t->settings), "KMW7q");
  t->settings.setValue("network/sharePassword", "s3cret");
  EXPECT_EQ(SharePassword(t->settings), "s3cret");
}
