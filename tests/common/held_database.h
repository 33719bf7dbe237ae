#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

// Another program holding a database for writing, as a second station or an open
// database tool does: while it lives, every write of this program waits out its busy
// time and is then refused.
class HeldDatabase {
 public:
  explicit HeldDatabase(const QString& path) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kName);
    db.setDatabaseName(path);
    held_ = db.open() && QSqlQuery(db).exec(QStringLiteral("BEGIN IMMEDIATE"));
  }
  ~HeldDatabase() {
    {
      QSqlDatabase db = QSqlDatabase::database(kName);
      QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
      db.close();
    }
    QSqlDatabase::removeDatabase(kName);
  }
  HeldDatabase(const HeldDatabase&) = delete;
  HeldDatabase& operator=(const HeldDatabase&) = delete;

  bool held() const { return held_; }

 private:
  static inline const QString kName = QStringLiteral("held_by_another_program");
  bool held_ = false;
};
