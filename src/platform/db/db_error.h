#pragma once

#include <QString>

class QSqlError;

// The error numbers the system's code tests after a database operation. They keep the
// numbers of the engine the system was written for, so callers compare against the same
// values whatever engine stores the files.
namespace dberr {
inline constexpr int None = 0;
inline constexpr int Generic = 3000;             // anything not listed below
inline constexpr int TableExists = 3010;         // the table exists already
inline constexpr int ObjectNotFound = 3011;      // a link's source table is missing
inline constexpr int ObjectExists = 3012;        // a link or a stored query exists already
inline constexpr int FileNotFound = 3024;        // no database file at that path
inline constexpr int NetworkError = 3043;        // disk or network error: the server went away
inline constexpr int TooFewParameters = 3061;    // a column named in the SQL is missing
inline constexpr int InputMissing = 3078;        // the input table or query is missing
inline constexpr int DesignRefused = 3111;       // the database refuses the change of its design
inline constexpr int ReadRefused = 3112;         // the database refuses to be read
inline constexpr int DatabaseExists = 3204;      // creating a database that exists
inline constexpr int ItemNotFound = 3265;        // no column of that name in the record
inline constexpr int UnrecognizedFormat = 3343;  // the file is not a database or is damaged
inline constexpr int OpenedExclusively = 3356;   // the database is held by another user
inline constexpr int TypeMismatch = 3464;        // a data type mismatch in a criterion
inline constexpr int NoCurrentRecord = 3021;     // a move past the last or before the first row
}  // namespace dberr

struct DbError {
  int number = dberr::None;
  QString description;

  explicit operator bool() const { return number != dberr::None; }
  void clear() { *this = {}; }
};

// Maps an SQLite failure to the system's error number. `designChange` tells that the
// failing statement changed the database's design (a lock then refuses the change).
DbError mapSqlError(const QSqlError& error, bool designChange = false);
