/*
 * Turns an SQLite failure reported through Qt into one of the system's error numbers, going by the
 * wording of the message first and by the engine's result code only when no wording fits.
 */
#include "platform/db/db_error.h"

#include <QSqlError>

DbError mapSqlError(const QSqlError& error, bool designChange) {
  if (error.type() == QSqlError::NoError) return {};
  const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
  const QString lower = text.toLower();
  bool ok = false;
  // An extended code holds its primary code in the low byte: 517 gives 5, a busy database. When
  // the driver gives no number, ok is false and only the text can choose.
  const int code = error.nativeErrorCode().toInt(&ok) & 0xff;  // primary result code
  int number = dberr::Generic;
  // SQLite reports a missing table, an existing one and an unknown column under the same general
  // code, 1, so only the text tells them apart.
  if (lower.contains("no such table") || lower.contains("no such view")) {
    number = dberr::InputMissing;
  } else if (lower.contains("already exists")) {
    number = lower.contains("table") && !lower.contains("view") && !lower.contains("trigger")
                 ? dberr::TableExists
                 : dberr::ObjectExists;
  } else if (lower.contains("no such column")) {
    number = dberr::TooFewParameters;
  } else if (ok) {
    switch (code) {
      case 5:  // SQLITE_BUSY
      case 6:  // SQLITE_LOCKED
        number = designChange ? dberr::DesignRefused : dberr::OpenedExclusively;
        break;
      case 8:  // SQLITE_READONLY
        number = designChange ? dberr::DesignRefused : dberr::ReadRefused;
        break;
      case 3:   // SQLITE_PERM
      case 14:  // SQLITE_CANTOPEN
      case 23:  // SQLITE_AUTH
        number = dberr::ReadRefused;
        break;
      case 11:  // SQLITE_CORRUPT
      case 26:  // SQLITE_NOTADB
        number = dberr::UnrecognizedFormat;
        break;
      case 20:  // SQLITE_MISMATCH
        number = dberr::TypeMismatch;
        break;
      default:
        break;
    }
  }
  return {number, text};
}
