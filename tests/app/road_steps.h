#pragma once

#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <initializer_list>
#include <tuple>
#include <utility>

#include "common/test_station.h"
#include "optimizer/drop_racks.h"
#include "platform/db/database.h"

// What the road tests share: the steps an operator or a plant takes on a copy of the demo
// station, driven through the program's own screens.

// The child of that object name; a test failure when there is none.
template <typename W>
W* child(QWidget* in, const QString& name) {
  W* w = in ? in->findChild<W*>(name) : nullptr;
  EXPECT_TRUE(w) << name.toStdString();
  return w;
}

// A tap on a button the operator can see and use.
inline void click(QPushButton* b) {
  ASSERT_TRUE(b);
  ASSERT_TRUE(b->isVisible() && b->isEnabled()) << b->objectName().toStdString();
  QTest::mouseClick(b, Qt::LeftButton);
}

inline void click(QWidget* in, const QString& button) {
  click(child<QPushButton>(in, button));
}

// The import window goes into the station's orders folder as the operator takes it there:
// a click and a double click on the folder.
inline void OpenOrdersFolder(QWidget* import) {
  ASSERT_TRUE(import);
  auto* folders = child<QListWidget>(import, "Dir1");
  ASSERT_TRUE(folders);
  const auto orders = folders->findItems("orders", Qt::MatchExactly);
  ASSERT_EQ(orders.size(), 1);
  const QPoint at = folders->visualItemRect(orders[0]).center();
  QTest::mouseClick(folders->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(folders->viewport(), Qt::LeftButton, {}, at);
}

// Sets 16-bit values of the station's machine record (kelvane.fle, 40 bytes, little-endian),
// each at its byte offset, as a plant's setup of another kind of machine would.
inline void SetMachineRecordWords(TestStation& t,
                                  std::initializer_list<std::pair<int, qint16>> words) {
  QByteArray record = t.read("kelvane.fle");
  ASSERT_EQ(record.size(), 40);
  for (const auto& [at, value] : words) {
    record[at] = char(value & 0xff);
    record[at + 1] = char((value >> 8) & 0xff);
  }
  t.write("kelvane.fle", record);
}

// Drop tracking on, a rack RACK1 that takes every drop of 12 to 288 in. in its 30 slots, and a
// rack STOCK with 50 sticks of each part, finish and mill length given.
inline void MakeDropAndStockRacks(
    Station& st, std::initializer_list<std::tuple<const char*, const char*, int>> stock) {
  st.shell.params.DROP_TRACKING = -1;
  QString name = "RACK1";
  QList<NewSlot> rackSlots;
  for (int s = 1; s <= 30; ++s) rackSlots << NewSlot{1, qint16(s)};
  ASSERT_EQ(Create_Rack_With_Slots(st, name, rackSlots, "ALL"), "RACK1");
  name = "STOCK";
  ASSERT_EQ(Create_DROPBIN(st, name), "STOCK");
  Database db;
  ASSERT_TRUE(openDropBinsDatabase(st, db));
  ASSERT_TRUE(db.exec("UPDATE RACK1 SET Min_Size = 12, Max_Size = 288, Preference = 1"));
  int slot = 0;
  for (const auto& [part, finish, length] : stock)
    ASSERT_TRUE(
        db.exec("UPDATE STOCK SET NAME = ?, FINISH = ?, QTY = 50, LENGTH = ? WHERE rowid = ?",
                {part, finish, length, ++slot}));
}
