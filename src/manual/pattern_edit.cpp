/*
 * Provides the pattern editor's column list and the rule for a typed cell, and adds, deletes and
 * replaces rows of the pattern table. Add_Pattern() and Delete_Pattern() each open the store
 * themselves and stop when it is not ready; Merge_Patterns() asks its questions here and leaves
 * the reading and writing to Merge_Pattern_Csv(). A refused insert or delete is reported to the
 * operator on the spot, and the caller sees just an empty result or false.
 */
#include "manual/pattern_edit.h"

#include <QDir>
#include <QFileInfo>
#include <functional>

#include "manual/pattern_files.h"
#include "manual/pattern_store.h"
#include "platform/db/station_db.h"
#include "services/basic.h"
#include "services/dialogs.h"
#include "services/lengths.h"
#include "services/station.h"

QList<PatternGridColumn> Pattern_Grid_Columns(bool processLayout) {
  // Pattern_Cell_Value() goes by position here: 0 and 1 are text, 2 is REPEAT. A column put before
  // or between these three would have cells stored by the wrong rule.
  QList<PatternGridColumn> c{{QStringLiteral("Name"), QStringLiteral("pattern_name"), 0, false},
                             {QStringLiteral("Description"), QStringLiteral("PART_DESC"), 0, false},
                             {QStringLiteral("REPEAT"), QStringLiteral("REPEAT"), 0, true}};
  const auto slot = [](int i, int width) {
    const QString name = QStringLiteral("L%1").arg(i);
    return PatternGridColumn{name, name, width, true};
  };
  if (!processLayout) {
    for (int i = 1; i <= 25; ++i) c << slot(i, 0);
    return c;
  }
  c << PatternGridColumn{QStringLiteral("LENGTH"), QStringLiteral("STOCK_LENGTH"), 1400, true}
    << PatternGridColumn{QStringLiteral("ORDER"), QStringLiteral("ORDER"), 1400, false}
    << PatternGridColumn{QStringLiteral("ITEM"), QStringLiteral("ITEM"), 1000, false}
    << PatternGridColumn{QStringLiteral("PART"), QStringLiteral("PART_NAME"), 1000, false};
  for (int i = 1; i <= 18; ++i) c << slot(i, 750);
  // L19 to L22 get no column in this layout, so the list has 3 + 4 + 18 + 3 = 28 columns, as many
  // as the other one with 3 + 25.
  for (int i = 23; i <= 25; ++i) c << slot(i, 0);
  return c;
}

QVariant Pattern_Cell_Value(const PatternGridColumn& column, int columnIndex, const QString& typed,
                            bool processLayout) {
  if (columnIndex <= 1) {
    QString text = processLayout ? typed : typed.toUpper();
    return text.isEmpty() ? QStringLiteral("None") : text;
  }
  // A half goes to the even neighbour: 2.5 is stored as 2, 3.5 as 4.
  if (columnIndex == 2) return RoundHalfEven(Val(typed));
  // The process layout's order, item and part cells keep their text.
  if (!column.number) return typed;
  const double value = Typed_Length(typed);
  // Formatting and reading back rounds the value to what the mask shows: 5 1/3 becomes 5.333. A
  // text that cannot be read back is stored as 0.
  return MaskedNumber(Format(value, QStringLiteral("###.00#"))).value_or(0);
}

std::optional<qint64> Add_Pattern(Station& st, bool processLayout) {
  Database db;
  if (Open_Pattern_Store(st, db) != PatternStoreState::Ready) return std::nullopt;
  const QList<PatternRow> rows = Read_Pattern_Rows(db, false);
  // An empty table (its last pattern deleted) starts again at pattern 1 with the material of
  // axis 0, so the editor is never left without a way to add one.
  const PatternRow last = rows.isEmpty() ? PatternRow{} : rows.last();
  const int number = last.PATTERN_NO.toInt() + 1;
  // The values of axis 0 also step in when there is a last row but its part is null or its stock
  // length is 0.
  const QVariant part =
      last.PART_NAME.isNull() ? QVariant(st.shell.params.CUR_PART_NAME[0]) : last.PART_NAME;
  const double stock = last.Stock_length.toDouble() == 0 ? double(st.shell.params.MAT_STOCK_SIZE[0])
                                                         : last.Stock_length.toDouble();
  PatternValues v{{QStringLiteral("PATTERN_NO"), number}};
  if (processLayout) {
    // The name is counted up as a number: "41" is followed by "42", while a name without leading
    // digits, such as "NONE", reads as 0 and gives "1".
    v << qMakePair(QStringLiteral("pattern_name"),
                   QVariant(PlainForm(Val(last.pattern_name.toString()) + 1)))
      << qMakePair(QStringLiteral("Stock_length"), QVariant(stock))
      << qMakePair(QStringLiteral("PART_NAME"), part)
      << qMakePair(QStringLiteral("Weight"), QVariant(1))
      << qMakePair(QStringLiteral("Part_Desc"), QVariant(QStringLiteral("ADD")))
      << qMakePair(QStringLiteral("Order"), QVariant(QStringLiteral("ADD")))
      << qMakePair(QStringLiteral("Item"), QVariant(QStringLiteral("1")));
  } else {
    v << qMakePair(QStringLiteral("pattern_name"), QVariant(QString::number(number)));
  }
  const QStringList columns = Pattern_Columns(db);
  QStringList names, marks;
  QVariantList values;
  // A column the table lacks is passed over, and the three lists grow together so that each mark
  // meets its own value. The quoting is needed because Order is an SQL keyword.
  for (const auto& [name, value] : v) {
    if (!columns.contains(name, Qt::CaseInsensitive)) continue;
    names << quoteIdentifier(name);
    marks << QStringLiteral("?");
    values << value;
  }
  if (!db.exec(QStringLiteral("INSERT INTO ") + quoteIdentifier(kPatternTable) + u'(' +
                   names.join(u',') + QStringLiteral(") VALUES (") + marks.join(u',') + u')',
               values)) {
    // The store refused the row (held by another program, a full disk): ADD did nothing.
    reportGridNotSaved(st, kPatternTable, db.lastError());
    return std::nullopt;
  }
  // SQLite keeps this id per connection, so it is asked for on the same db, right after the
  // insert.
  return db.scalar(QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
}

bool Delete_Pattern(Station& st, qint64 rowId, const QString& name, bool processLayout) {
  // The process layout asks nothing: the answer stays Yes, and MSG_ANSWER is set to it all the
  // same.
  int answer = msgbox::Yes;
  if (!processLayout)
    answer =
        MsgBox(st.dialogs(), QStringLiteral("DO YOU WANT TO DELETE ") + name + QStringLiteral(" ?"),
               msgbox::YesNo, QStringLiteral("CONFIRM DELETION"));
  st.services.MSG_ANSWER = qint16(answer);
  if (answer != msgbox::Yes) return false;
  Database db;
  if (Open_Pattern_Store(st, db) != PatternStoreState::Ready) return false;
  if (!db.exec(QStringLiteral("DELETE FROM ") + quoteIdentifier(kPatternTable) +
                   QStringLiteral(" WHERE rowid = ?"),
               {rowId})) {
    // The pattern the operator agreed to delete is still there.
    reportGridNotSaved(st, kPatternTable, db.lastError());
    return false;
  }
  return true;
}

QString Pattern_Merge_Path(Station& st, const QString& entered) {
  QString path = entered.trimmed();
  path.replace(u'\\', u'/');
  if (path.isEmpty()) return {};
  // Letter case is matched as in the program folder: the offered name PATTERN.CSV finds the
  // station's Pattern.csv.
  if (QFileInfo(path).isAbsolute()) return StationFolder(QStringLiteral("/")).path(path);
  return st.files.path(path);
}

bool Merge_Patterns(Station& st, const std::function<void(PatternMergeStage)>& stage) {
  // A refusal returns before any stage is told, so the editor's view is left as it was; from then
  // on each result leads to Done.
  if (MsgBox(st.dialogs(),
             QStringLiteral("This will ERASE all previous patterns, continue with merge?"),
             msgbox::YesNo, QStringLiteral("WARNING")) != msgbox::Yes)
    return false;
  const auto tell = [&](PatternMergeStage s) {
    if (stage) stage(s);
  };
  tell(PatternMergeStage::Removing);
  tell(PatternMergeStage::Merging);
  const QString entered =
      InputBox(st.dialogs(), QStringLiteral("ENTER MERGE FILE NAME."), QStringLiteral("MERGE FILE"),
               QDir::toNativeSeparators(st.files.root()) + QStringLiteral("\\PATTERN.CSV"));
  // Compared with the letters as typed, before the path is looked up: "masterpl.csv", or the name
  // with a folder in front, is read as a plain pattern file.
  const bool masterpl = entered.trimmed() == QStringLiteral("Masterpl.csv");
  const QString path = Pattern_Merge_Path(st, entered);
  if (!masterpl && !path.isEmpty() && QFileInfo(path).isFile()) tell(PatternMergeStage::Adding);
  // The old rows are deleted and the new ones written in one transaction, so after Failed the
  // earlier patterns are still there.
  const PatternMergeResult result = Merge_Pattern_Csv(st, path, masterpl);
  if (result == PatternMergeResult::NoFile) {
    MsgBox(st.dialogs(), QStringLiteral("DATA FILES NOT FOUND"), msgbox::OkOnly, kProgramTitle);
  } else if (result == PatternMergeResult::StoreUnusable) {
    // The result says only that the store was unusable; opening it again gives the state the
    // message is made from.
    Database db;
    MsgBox(st.dialogs(), Pattern_Store_Problem(Open_Pattern_Store(st, db)), msgbox::Critical);
  } else if (result == PatternMergeResult::Failed) {
    MsgBox(st.dialogs(),
           QStringLiteral("THE PATTERNS COULD NOT BE MERGED; THE PATTERNS THERE WERE KEPT."),
           msgbox::Critical);
  }
  tell(PatternMergeStage::Done);
  return result == PatternMergeResult::Merged;
}
