#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/zip/zip_archive.h"

namespace {

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

TEST(ZipArchive, WritesEntriesThatReadBackAndReplacesAnOldArchiveWhole) {
  ASSERT_TRUE(Zip_Available());
  QTemporaryDir dir;
  const QString archive = dir.filePath("vro.zip");
  writeFile(dir.filePath("a.mdb"), QByteArray(5000, 'x') + "end");
  writeFile(dir.filePath("vro2.ini"), "1,2,3,\r\n");
  ASSERT_EQ(Write_Zip(archive,
                      {{"a.mdb", dir.filePath("a.mdb")}, {"vro2.ini", dir.filePath("vro2.ini")}}),
            QString());
  EXPECT_EQ(Zip_Entry_Names(archive), QStringList({"a.mdb", "vro2.ini"}));
  EXPECT_EQ(Zip_Read_Entry(archive, "a.mdb"), QByteArray(5000, 'x') + "end");
  EXPECT_EQ(Zip_Read_Entry(archive, "vro2.ini"), QByteArray("1,2,3,\r\n"));

  // A second pack holds only its own entries.
  ASSERT_EQ(Write_Zip(archive, {{"vro2.ini", dir.filePath("vro2.ini")}}), QString());
  EXPECT_EQ(Zip_Entry_Names(archive), QStringList({"vro2.ini"}));

  // A source that cannot be read fails the pack and leaves the old archive as it was.
  EXPECT_NE(Write_Zip(archive, {{"gone.mdb", dir.filePath("gone.mdb")}}), QString());
  EXPECT_EQ(Zip_Entry_Names(archive), QStringList({"vro2.ini"}));

  // An empty pack is still an archive.
  ASSERT_EQ(Write_Zip(archive, {}), QString());
  EXPECT_EQ(Zip_Entry_Names(archive), QStringList());

  EXPECT_FALSE(Zip_Entry_Names(dir.filePath("vro2.ini")));
  EXPECT_FALSE(Zip_Read_Entry(archive, "missing"));
}

}  // namespace
