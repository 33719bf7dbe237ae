#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <optional>

class Station;

// What the label designer edits: the designed labels' tables label_names, labelparams and
// Eltron2642_DATA of OPTIONS.MDB, held for its three grids, the check of a cell the
// operator leaves, and the lists of a test print. Nothing here needs a window.

enum class LabelGridKind { Params, Text, Barcode };

struct LabelGridColumn {
  QString heading;
  QString column;  // the table column it shows
};

// The columns of a grid, in order; a check names a column by its position from 0.
const QList<LabelGridColumn>& Label_Grid_Columns(LabelGridKind kind);

// The path of OPTIONS.MDB of the program folder.
QString Label_Database_Path(Station& st);

// The distinct label names of label_names in the order the database returns them (names
// without a value left out); nothing when the table cannot be read.
std::optional<QStringList> Label_Names(Station& st);

// The message NEW LABEL shows when the name is taken.
inline constexpr const char* kLabelNameTaken =
    "A LABEL NAMED %1 ALREADY EXISTS.\nPlease enter a different name.";

// Adds the label `name`: its label_names row and its page settings (400 by 400 dots, speed
// 2, density 7, top first), both or neither. A name that any label row already carries is
// refused with kLabelNameTaken, since the new rows would join that label's. False with
// `error` when refused or when the database refuses.
bool Add_New_Label(Station& st, const QString& name, QString& error);

// One of the designer's data sources: the rows of one table for one label name, in the
// order the printing reads them. An edited or added row stays pending until save() writes
// the pending rows in one transaction; a delete is written at once.
class LabelRowsSource {
 public:
  explicit LabelRowsSource(LabelGridKind kind) : kind_(kind) {}

  LabelGridKind kind() const { return kind_; }
  const QList<LabelGridColumn>& columns() const { return Label_Grid_Columns(kind_); }

  // Binds to `name` in the database at `path` and reads its rows (pending edits dropped).
  // False with lastError when they cannot be read; the source is then empty.
  bool bind(const QString& path, const QString& name);
  // Reads the rows of the bound name again (pending edits dropped).
  bool refresh();
  void unbind();
  bool isBound() const { return bound_; }
  const QString& name() const { return name_; }

  int count() const { return int(rows_.size()); }
  // The cell as text ("" for a cell without a value).
  QString value(int row, int column) const;
  // An empty text leaves the cell without a value.
  void setValue(int row, int column, const QString& value);
  int columnOf(const QString& heading) const;

  // Appends an empty row; its index.
  int addRow();
  // Deletes the row (at once in the database when it is stored). False with lastError and
  // nothing changed when the database refuses.
  bool deleteRow(int row);

  bool isPending(int row) const;
  bool hasPending() const;
  // Writes every pending row in one transaction: all of them or none. A page-settings row
  // added in the grid is stored under the bound name. False with lastError (the rows stay
  // pending) when any write fails.
  bool save();

  const QString& lastError() const { return error_; }

 private:
  struct Row {
    std::optional<qint64> rowid;  // none: added, not yet stored
    QVariantList values;          // one per grid column
    bool pending = false;
  };
  QString table() const;

  LabelGridKind kind_;
  bool bound_ = false;
  QString path_, name_;
  QList<Row> rows_;
  QString error_;
};

// The page limits that hold horizontal and vertical starts: FormWidth and FormLength of the
// page-settings row shown; none without a page-settings row or value.
struct LabelPageLimits {
  std::optional<double> formWidth, formLength;
};
LabelPageLimits Label_Page_Limits(const LabelRowsSource& params, int row);

// The check of a TEXT or BARCODE grid cell the operator leaves: the value it keeps (an
// in-range value exactly as typed) and, for a letter that is not allowed, the message shown.
struct LabelCellCheck {
  QString value;
  QString message;  // empty: no message
};
LabelCellCheck Check_Label_Cell(LabelGridKind kind, int column, const QString& value,
                                const LabelPageLimits& page);

// The text and bar-code lists of a test print: per row in stored order an empty value when
// the row has a default text, else "TEXT" and the row's number from 1 ("BARCODE" and its
// number from 0), each followed by the list separator.
QString Test_Print_List(const QList<QVariant>& defaults, const QString& word, int first);

// TEST PRINT of the label `name`: stores the selections "qryFilter" (its BARCODE rows) and
// "qryFilter2" (its TEXT rows) anew, builds the two lists from them and prints the label on
// LPT1 as the job "TEST_LABEL" followed by the time. A step that fails is passed over.
void Test_Print_Label(Station& st, const QString& name);
