#pragma once

#include <QString>
#include <QtGlobal>

// One row of a cut-list table: one line of an order. The member defaults are the
// table's column defaults, so a row filled only in part stores as the table would.
struct CUTLIST_RECORD {
  QString NAME = QStringLiteral("PART");
  QString FINISH = QStringLiteral("WHITE");
  qint16 QTY = 1;
  float LENGTH = 0;  // display unit (inches, or millimetres with METRIC)
  QString BIN_INFO = QStringLiteral("NONE");
  QString ORDER = QStringLiteral("NONE");
  qint16 MACHINE = 1;
  QString REMARKS = QStringLiteral("\\");
  qint16 PATTERN = 1;
  float PATTERN_LENGTH = 0;
  qint16 QTY_CUT = 0;
  QString BATCH = QStringLiteral("0");
  qint32 Sort_Order = 0;

  bool operator==(const CUTLIST_RECORD&) const = default;
};
