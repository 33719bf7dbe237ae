#pragma once

#include <QFile>
#include <QString>

#include "platform/db/database.h"

// A small database whose one row names where it came from, so a test can tell which copy
// a file holds.
inline bool Make_Marked_Database(const QString& path, const QString& marker) {
  QFile::remove(path);
  Database db;
  return db.create(path) && db.createTable("T", {{"V", ColumnType::Text, 50, {}}}) &&
         db.exec("INSERT INTO T (V) VALUES (?)", {marker});
}

inline bool Set_Marker(const QString& path, const QString& marker) {
  Database db;
  return db.open(path) && db.exec("UPDATE T SET V = ?", {marker});
}

// The marker of a database; empty when it is missing, damaged or has no row.
inline QString Database_Marker(const QString& path) {
  if (!QFile::exists(path)) return {};
  Database db;
  if (!db.open(path) || !db.quickCheck()) return {};
  return db.scalar("SELECT V FROM T").toString();
}
