#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <algorithm>
#include <cstring>

#include "common/test_station.h"
#include "platform/desktop/network.h"

TEST(HostName, IsTheComputersNameOrEmptyAfterAMessage) {
  TestStation t;
  EXPECT_EQ(GetIPHostName(*t), QSysInfo::machineHostName());

  t.dialogs->expect(
      "Windows Sockets error  10093 has occurred.  Unable to successfully get Host Name.",
      msgbox::Ok);
  EXPECT_EQ(GetIPHostName(*t, [](char*, size_t) { return 10093; }), "");

  // The name ends at its first zero character.
  EXPECT_EQ(GetIPHostName(*t,
                          [](char* buffer, size_t) {
                            std::memcpy(buffer, "LINE2\0junk", 10);
                            return 0;
                          }),
            "LINE2");
}

TEST(HostName, AddressIsTheFirstOfTheHostOrEmptyAfterAMessage) {
  TestStation t;
  // Only names the computer knows itself: no lookup leaves it.
  const QString local = GetIPAddress(*t, [](char* buffer, size_t) {
    std::strcpy(buffer, "localhost");
    return 0;
  });
  EXPECT_TRUE(local.startsWith("127.")) << local.toStdString();

  t.dialogs->expect(
      "Windows Sockets error  10093 has occurred. Unable to successfully get Host Name.",
      msgbox::Ok);
  EXPECT_EQ(GetIPAddress(*t, [](char*, size_t) { return 10093; }), "");
}

TEST(Ping, LoopbackAnswersAndABadAddressDoesNot) {
  EchoReply reply;
  const qint32 result = Ping("127.0.0.1", reply);
  if (reply.Status == 11050) GTEST_SKIP() << "no echo sockets on this computer";
  EXPECT_EQ(reply.Status, 0);
  EXPECT_GE(result, 0);
  EXPECT_EQ(reply.Address, 16777343);  // 127.0.0.1, first part lowest
  EXPECT_EQ(reply.Data, QByteArray("Echo This"));
  EXPECT_TRUE(IP_PING("127.0.0.1"));

  EXPECT_EQ(Ping("10.0.0", reply), -11018);  // three parts: no address at all
  EXPECT_FALSE(IP_PING("10.0.0"));
}

namespace {

struct ShareFixture : ::testing::Test {
  TestStation t;
  void SetUp() override {
    QDir(t.dir.path()).mkpath("mnt/line 2/Cutlists");
    QDir(t.dir.path()).mkpath("mnt/other");
    const QString mnt = t.path("mnt");
    t.write(
        "mountinfo",
        QString("22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                "40 22 0:44 / %1/line\\0402 rw,relatime shared:9 - cifs //LINE2/VRO3 rw,vers=3\n"
                "41 22 0:45 / %1/other rw - cifs //line3.plant.local/vro3 rw\n"
                "42 22 0:46 / %1/gone rw - cifs //LINE4/VRO3 rw\n")
            .arg(mnt)
            .toUtf8());
    t->settings.setValue("network/mountTable", t.path("mountinfo"));
  }
};

}  // namespace

TEST_F(ShareFixture, MountTableNamesWhereEachShareIs) {
  const auto entries = ReadMountTable(t.path("mountinfo"));
  ASSERT_EQ(entries.size(), 4);
  EXPECT_EQ(entries[1].mountPoint, t.path("mnt/line 2"));  // blank unescaped
  EXPECT_EQ(entries[1].fsType, "cifs");
  EXPECT_EQ(entries[1].source, "//LINE2/VRO3");
  EXPECT_TRUE(ReadMountTable(t.path("missing")).isEmpty());

  // The system's own table reports no size; it must still be read to its end.
  if (QFile::exists("/proc/self/mountinfo")) {
    const auto real = ReadMountTable("/proc/self/mountinfo");
    EXPECT_TRUE(std::any_of(real.begin(), real.end(),
                            [](const MountEntry& e) { return e.mountPoint == "/"; }));
  }
}

TEST_F(ShareFixture, MapDriveTakesOnlyAReachableShareOfTheNamedStation) {
  MAP_DRIVE(*t, "M:", "\\\\LINE2\\VRO3", "pw");
  EXPECT_EQ(t->shell.NETWORK_DOWN, 0);
  EXPECT_EQ(t->settings.driveFolder('M'), t.path("mnt/line 2"));
  EXPECT_EQ(t->settings.mapDrivePath("M:\\cutlists"), t.path("mnt/line 2/Cutlists"));

  const struct {
    const char* share;
    qint16 down;
  } cases[] = {
      {"\\\\LINE4\\VRO3", -1},          // mounted, but its folder is gone
      {"\\\\LINE9\\VRO3", -1},          // no such station mounted
      {"\\\\LINE2\\OTHER", -1},         // another share of the station
      {"\\\\..\\VRO3", -1},             // names that could leave their place
      {"\\\\LINE2\\VRO3\\..\\..", -1},  //
      {"LINE2\\VRO3", -1},              // no share path at all
      {"\\\\line3\\VRO3", 0},           // full network name, any letter case
  };
  for (const auto& c : cases) {
    MAP_DRIVE(*t, "M:", c.share, "pw");
    EXPECT_EQ(t->shell.NETWORK_DOWN, c.down) << c.share;
  }
  // A failed connection leaves it down; a later good one brings it up again.
  MAP_DRIVE(*t, "M:", "\\\\LINE9\\VRO3", "pw");
  EXPECT_EQ(t->shell.NETWORK_DOWN, -1);
  MAP_DRIVE(*t, "M", "\\\\LINE2\\VRO3\\cutlists", "pw");
  EXPECT_EQ(t->shell.NETWORK_DOWN, 0);
  EXPECT_EQ(t->settings.driveFolder('M'), t.path("mnt/line 2/Cutlists"));
  MAP_DRIVE(*t, "MM", "\\\\LINE2\\VRO3", "pw");
  EXPECT_EQ(t->shell.NETWORK_DOWN, -1);
}
