#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <vector>

#include "common/test_station.h"
#include "cutlists/cutlist_record.h"
#include "cutlists/merge_files.h"

// Order fixtures copied into a test station's "orders" folder, all of them selected.
inline MergeSelection orders(TestStation& t, const QStringList& fixtures) {
  MergeSelection s;
  s.folder = t.path("orders");
  for (const QString& f : fixtures) {
    QFile in(fixturePath("orders/" + f));
    EXPECT_TRUE(in.open(QIODevice::ReadOnly)) << f.toStdString();
    t.write("orders/" + f, in.readAll());
    s.selected << int(s.listed.size());
    s.listed << f;
  }
  return s;
}

// An order file written into the station's "orders" folder, selected alone.
inline MergeSelection writtenOrder(TestStation& t, const QString& file, const QByteArray& text) {
  t.write("orders/" + file, text);
  MergeSelection s;
  s.folder = t.path("orders");
  s.listed << file;
  s.selected << 0;
  return s;
}

// The rows of a list as NAME/QTY.
inline QStringList names(const std::vector<CUTLIST_RECORD>& rows) {
  QStringList out;
  for (const auto& r : rows) out << r.NAME + "/" + QString::number(r.QTY);
  return out;
}

// An order-database command that writes its arguments to "calls.txt" of the station;
// the name of that file.
inline QString orderDatabaseCommand(TestStation& t, int exitCode = 0) {
  t.write("orderdb.sh", QStringLiteral("#!/bin/sh\necho \"$@\" >> \"%1\"\nexit %2\n")
                            .arg(t.path("calls.txt"))
                            .arg(exitCode)
                            .toUtf8());
  QFile::setPermissions(t.path("orderdb.sh"),
                        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  t->settings.setValue("orderdb/command", t.path("orderdb.sh"));
  return "calls.txt";
}
