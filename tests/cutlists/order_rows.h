/*
 * Builds expected cut-list rows and checks a parse result against them. A test makes its wanted
 * records with row and passes them to expectRows, which compares both sides as text so a mismatch
 * shows both rows. For refused input, expectError checks the place and message instead.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cutlists/order_format.h"

// Rows of order-file tests: built in one line and compared column by column.

inline CUTLIST_RECORD row(QString name, QString finish, qint16 qty, float length, QString bin,
                          QString order, qint16 machine, QString remarks, QString batch = "0") {
  // PATTERN, PATTERN_LENGTH, QTY_CUT and Sort_Order keep the record's defaults, but describe
  // prints them, so a parser that changes one fails the comparison.
  CUTLIST_RECORD r;
  r.NAME = name;
  r.FINISH = finish;
  r.QTY = qty;
  r.LENGTH = length;
  r.BIN_INFO = bin;
  r.ORDER = order;
  r.MACHINE = machine;
  r.REMARKS = remarks;
  r.BATCH = batch;
  return r;
}

inline std::string describe(const CUTLIST_RECORD& r) {
  // Lengths print with six significant digits; smaller differences do not show.
  return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9|%10|%11|%12|%13")
      .arg(r.NAME, r.FINISH)
      .arg(r.QTY)
      .arg(double(r.LENGTH))
      .arg(r.BIN_INFO, r.ORDER)
      .arg(r.MACHINE)
      .arg(r.REMARKS)
      .arg(r.PATTERN)
      .arg(double(r.PATTERN_LENGTH))
      .arg(r.QTY_CUT)
      .arg(r.BATCH)
      .arg(r.Sort_Order)
      .toStdString();
}

inline void expectRows(const OrderParse& got, const std::vector<CUTLIST_RECORD>& want) {
  ASSERT_TRUE(got.ok()) << got.errorUnit.toStdString() << " " << got.errorLine << ": "
                        << got.error.toStdString();
  // The loop indexes got.rows by want's positions, so a size mismatch must stop here first.
  ASSERT_EQ(got.rows.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i)
    EXPECT_EQ(describe(got.rows[i]), describe(want[i])) << "row " << i + 1;
}

// The parse failed at this place, with a message holding `part`, and gave no rows.
inline void expectError(const OrderParse& got, const QString& unit, int place,
                        const QString& part) {
  EXPECT_FALSE(got.ok());
  EXPECT_EQ(got.errorUnit, unit);
  EXPECT_EQ(got.errorLine, place);
  EXPECT_TRUE(got.error.contains(part)) << got.error.toStdString();
  EXPECT_TRUE(got.rows.empty());
}
