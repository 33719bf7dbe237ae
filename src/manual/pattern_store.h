#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <optional>

#include "platform/db/database.h"

class Station;

// The pattern store: table PATTERN_LIST of pattern.mdb in the program folder, one row per
// named pattern of up to 25 lengths. The installation brings the database; the system never
// makes it, so a station without it (or without the table) is told so plainly.

inline const QString kPatternDatabase = QStringLiteral("pattern.mdb");
inline const QString kPatternTable = QStringLiteral("PATTERN_LIST");
inline constexpr int kPatternSlots = 25;

// The marker file that switches the pattern screens and the import to the process layout.
inline const QString kProcessLayoutMarker = QStringLiteral("BELTROVA.TXT");
bool Process_Layout(Station& st);

// Why the store cannot be used.
enum class PatternStoreState { Ready, NoFile, NoTable, Unreadable };

// Opens pattern.mdb of the program folder (never creating it) and checks the table.
PatternStoreState Open_Pattern_Store(Station& st, Database& db);
// The operator's text for a store that cannot be used; empty when it is ready.
QString Pattern_Store_Problem(PatternStoreState state);

// One row of PATTERN_LIST. Columns the installed table lacks read as null.
struct PatternRow {
  qint64 rowId = 0;
  QVariant PATTERN_NO;
  QVariant pattern_name;
  QVariant PART_NAME;
  QVariant Part_Desc;
  QVariant Repeat;
  QVariant Weight;
  QVariant Stock_length;
  std::array<float, kPatternSlots> L{};
  QVariant Process_Number;
  QVariant Order;
  QVariant Item;
};

// The rows in stored order, or ordered by PATTERN_NO (the process layout's record source;
// stored order on a table without that column).
QList<PatternRow> Read_Pattern_Rows(Database& db, bool byNumber);
// One row by its row id; nothing when it is gone (deleted, or the table was replaced).
std::optional<PatternRow> Read_Pattern_Row(Database& db, qint64 rowId);

// A length as the length list shows it: the shortest decimal form ("12.5", "999", "0.75").
QString Pattern_Length_Text(float value);
// The length list of a pattern: one line per non-zero slot, L1 first. A zero slot is
// skipped; the lengths after it still belong to the pattern.
QStringList Pattern_Lengths(const PatternRow& row);

// The columns of PATTERN_LIST that the installed table has, by the names the system
// writes (matched without regard to case).
QStringList Pattern_Columns(Database& db);

// Writes L1 .. L25 of a row from texts (the grid keypad's list); missing texts are 0.
bool Write_Pattern_Lengths(Station& st, qint64 rowId, const QStringList& lengths);

// The screen's record set over PATTERN_LIST: the row ids in the record source's order and
// the current position (-1 before the first row, count() after the last). Values of the
// current row are read afresh from the table, so a row that another writer deleted or
// replaced shows up as gone.
class PatternCursor {
 public:
  explicit PatternCursor(Station& st) : st_(st) {}

  // Reads the record source again and moves to its first row. False when the store cannot
  // be used (state()).
  bool reload(bool byNumber);
  PatternStoreState state() const { return state_; }
  bool byNumber() const { return byNumber_; }

  int count() const { return int(rows_.size()); }
  int position() const { return pos_; }
  bool isBOF() const { return pos_ < 0 || rows_.isEmpty(); }
  bool isEOF() const { return pos_ >= rows_.size() || rows_.isEmpty(); }
  bool hasCurrent() const { return !isBOF() && !isEOF(); }
  void setPosition(int pos) { pos_ = pos; }

  // The current row as stored now; nothing without a current row or when it is gone (its
  // row id now holds another pattern's name or number).
  std::optional<PatternRow> current();
  // The rows as read at the last reload (the name list shows them).
  const QList<PatternRow>& rows() const { return rows_; }

  // Moves to the first row whose name matches without regard to case (and whose ITEM
  // matches when `item` is given). False, position unchanged, when none does.
  bool findName(const QString& name, const std::optional<QString>& item = {});

 private:
  Station& st_;
  QList<PatternRow> rows_;
  int pos_ = -1;
  bool byNumber_ = false;
  PatternStoreState state_ = PatternStoreState::Ready;
};
