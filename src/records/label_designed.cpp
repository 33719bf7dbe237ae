#include "records/label_designed.h"

#include <algorithm>

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include "platform/db/database.h"
#include "records/epl2.h"
#include "records/frm_label_design_data.h"
#include "records/label_print.h"
#include "services/basic.h"
#include "services/dialogs.h"
#include "services/logs.h"
#include "services/station.h"
#include "services/station_folder.h"

std::optional<QStringList> LabelFieldValues(const QString& list) {
  if (!list.contains(kLabelFieldSeparator)) return QStringList{list.trimmed()};
  QStringList values = list.split(kLabelFieldSeparator);
  values.removeLast();  // text after the last separator is no value
  if (values.size() > kMaxLabelFields) return std::nullopt;
  for (QString& v : values) v = v.trimmed();
  return values;
}

QString LabelFieldList(const QStringList& values) {
  QString list;
  for (QString value : values) {
    value.replace(kLabelFieldSeparator, QStringLiteral("u"));
    list += value + kLabelFieldSeparator;
  }
  return list;
}

namespace {

struct LabelRow {
  QVariant p[8];  // p1 to p8
  QVariant data;
};

struct PageSettings {
  QString formlength, formwidth, speed, density, direction;
};

bool HasValue(const QVariant& v) {
  return !v.isNull() && !v.toString().trimmed().isEmpty();
}

// The rows of one kind; nothing with `error` when they cannot be read whole.
std::optional<QList<LabelRow>> ReadRows(Database& db, const QString& name, const QString& type,
                                        QString& error) {
  auto q = db.select(
      "SELECT p1, p2, p3, p4, p5, p6, p7, p8, Data FROM Eltron2642_DATA "
      "WHERE name = ? AND TYPE = ? ORDER BY rowid",
      {name, type});
  if (!q) {
    error = db.lastError().description;
    return std::nullopt;
  }
  QList<LabelRow> rows;
  while (q->next()) {
    LabelRow row;
    for (int i = 0; i < 8; ++i) row.p[i] = q->value(i);
    row.data = q->value(8);
    rows << row;
  }
  // A damaged page of the table ends the rows early: the label went out without the fields
  // stored past it, and nobody was told.
  if (q->lastError().isValid()) {
    error = mapSqlError(q->lastError()).description;
    return std::nullopt;
  }
  return rows;
}

// The first page settings of the label; none without them, or with `error` when they
// cannot be read.
std::optional<PageSettings> ReadPage(Database& db, const QString& name, QString& error) {
  auto q = db.select(
      "SELECT formlength, formwidth, SPEED, density, Direction FROM labelparams "
      "WHERE name = ? ORDER BY rowid LIMIT 1",
      {name});
  if (!q) {
    error = db.lastError().description;
    return std::nullopt;
  }
  if (!q->next()) return std::nullopt;
  return PageSettings{q->value(0).toString(), q->value(1).toString(), q->value(2).toString(),
                      q->value(3).toString(), q->value(4).toString()};
}

struct DesignedLabel {
  PageSettings page;
  QList<LabelRow> text, barcode;
};

enum class Flavour { Printing, OpenDatabase };

// Which row lacks what, as the designer's grids show it: the row's kind and number in its
// grid and the grid's heading of the cell ("BARCODE row 2 has no TEXT (p8)"). A bare "row 2
// lacks p3" left the engineer to guess whether a text or a bar code was meant, and which
// cell of the designer held p3.
QString RowLacks(bool barcode, int k, int column) {
  const auto& columns = Label_Grid_Columns(barcode ? LabelGridKind::Barcode : LabelGridKind::Text);
  return QString("%1 row %2 has no %3 (%4)")
      .arg(barcode ? "BARCODE" : "TEXT")
      .arg(k + 1)
      .arg(columns.value(column).heading, columns.value(column).column);
}

// The lines of one row kind; nothing when a printed row lacks a parameter or a text.
// A row without p1 ends its kind, except on an open database, where it fails the label.
bool AddRows(Epl2Text& t, const QList<LabelRow>& rows, const QStringList& values, bool barcode,
             const QString& Desc, Flavour flavour, QString& why) {
  const int dataColumn = barcode ? 8 : 7;
  for (int k = 0; k < values.size() && k < rows.size(); ++k) {
    const LabelRow& row = rows[k];
    if (!HasValue(row.p[0])) {
      if (flavour == Flavour::Printing) break;
      why = RowLacks(barcode, k, 0);
      return false;
    }
    const QString value = values[k].isEmpty() ? row.data.toString() : values[k];
    if (values[k].isEmpty() && row.data.isNull()) {
      why = RowLacks(barcode, k, dataColumn) + ": its value is empty and it has no default text";
      return false;
    }
    const int last = barcode ? 8 : 7;
    for (int i = 1; i < last; ++i)
      if (!HasValue(row.p[i])) {
        why = RowLacks(barcode, k, i);
        return false;
      }
    QStringList params;
    for (int i = 0; i < last; ++i) params << row.p[i].toString();
    if (!barcode && k == 0 && Desc == "ID") params[3] = "4";
    // A bar code designed less than 200 dots from the left starts at the edge on the ID tag:
    // a negative start is no position the printer takes.
    if (barcode && Desc == "ID") params[0] = PlainForm(std::max(Val(params[0]) - 200, 0.0));
    t.field((barcode ? "B" : "A") + params.join(',') + ",", value);
  }
  return true;
}

// Builds and sends every pass; false with `why` when the label failed.
bool PrintPasses(Station& st, const DesignedLabel& label, const QString& strTEXT,
                 const QString& strBarcode, const QString& LABEL_NAME, const QString& Desc,
                 qint16& Qty, const QString& PrinterPort, Flavour flavour, QString& why) {
  int passes = 1;
  const bool cart = flavour == Flavour::Printing && LABEL_NAME == "CART";
  if (cart) {
    Qty = 1;
    if (Desc != "ID") passes = 2;
  }
  const QString idDesc = flavour == Flavour::Printing ? Desc : QString();
  for (int pass = 1; pass <= passes; ++pass) {
    auto texts = LabelFieldValues(strTEXT);
    auto codes = LabelFieldValues(strBarcode);
    if (!texts || !codes) {
      why = "more than 25 values";
      return false;
    }
    if (cart && Desc != "ID" && texts->size() >= 4) (*texts)[3] = pass == 1 ? "A" : "B";
    Epl2Text t;
    t.blank()
        .cmd("N")
        .cmd("Q" + label.page.formlength + (flavour == Flavour::Printing ? ",12+0" : ",40+0"))
        .cmd("q" + label.page.formwidth)
        .cmd("S" + label.page.speed)
        .cmd("D" + label.page.density)
        .cmd("Z" + label.page.direction);
    if (!AddRows(t, label.text, *texts, false, idDesc, flavour, why) ||
        !AddRows(t, label.barcode, *codes, true, idDesc, flavour, why))
      return false;
    t.print(Qty);
    WriteToPrntr(st, t.text(), Desc, PrinterPort);
  }
  return true;
}

void PrintFrom(Station& st, Database& db, const QString& strTEXT, const QString& strBarcode,
               const QString& LABEL_NAME, const QString& Desc, qint16& Qty,
               const QString& PrinterPort, Flavour flavour) {
  // Nothing of the label went out: the operator learns it at once, instead of finding the
  // pieces without tags.
  auto fail = [&](const QString& why) {
    Log_Fault(st, "Designed label " + LABEL_NAME + ": " + why);
    MsgBox(st.dialogs(), "Label " + LABEL_NAME + " was not printed:\n" + why, msgbox::Critical);
  };
  QString error;
  const auto page = ReadPage(db, LABEL_NAME, error);
  if (!error.isEmpty()) return fail(error);
  const auto text = ReadRows(db, LABEL_NAME, "TEXT", error);
  if (!text) return fail(error);
  const auto barcode = ReadRows(db, LABEL_NAME, "BARCODE", error);
  if (!barcode) return fail(error);
  if (!page) {
    if (flavour == Flavour::OpenDatabase) fail("no page settings");
    return;
  }
  QString why;
  if (!PrintPasses(st, {*page, *text, *barcode}, strTEXT, strBarcode, LABEL_NAME, Desc, Qty,
                   PrinterPort, flavour, why))
    fail(why);
}

}  // namespace

void Print_SL_ELTRON2642_LABEL(Station& st, const QString& Dbase_Name, const QString& strTEXT,
                               const QString& strBarcode, const QString& LABEL_NAME,
                               const QString& Desc, qint16& Qty, const QString& PrinterPort) {
  // Callers spell the file name in different letter cases.
  const QFileInfo info(Dbase_Name);
  const QString path = StationFolder::resolveIn(info.absolutePath(), info.fileName());
  Database db;
  if (!db.open(path)) {
    const QString why = db.lastError().description;
    Log_Fault(st, "Designed label " + LABEL_NAME + ": " + why);
    MsgBox(st.dialogs(), "Label " + LABEL_NAME + " was not printed:\n" + why, msgbox::Critical);
    return;
  }
  PrintFrom(st, db, strTEXT, strBarcode, LABEL_NAME, Desc, Qty, PrinterPort, Flavour::Printing);
}

void PrntELTRON2642_LABEL(Station& st, Database& Dbase, const QString& strTEXT,
                          const QString& strBarcode, const QString& LABEL_NAME, const QString& Desc,
                          qint16 Qty, const QString& PrinterPort) {
  PrintFrom(st, Dbase, strTEXT, strBarcode, LABEL_NAME, Desc, Qty, PrinterPort,
            Flavour::OpenDatabase);
}
