#include "optimizer/rack_edits.h"

#include "optimizer/drop_racks.h"
#include "optimizer/drop_tags.h"
#include "optimizer/material.h"
#include "platform/db/station_db.h"
#include "records/label_customer.h"
#include "services/basic.h"
#include "services/dialogs.h"
#include "services/lengths.h"
#include "services/logs.h"
#include "services/station.h"
#include "services/text.h"

namespace {

bool isColumn(const QString& column, const char* name) {
  return column.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// A count typed into an input box: a whole number from 1 to the columns' limit, else nothing.
std::optional<qint16> askCount(Station& st, const QString& prompt, const QString& proposed) {
  const QString answer = InputBox(st.dialogs(), prompt, {}, proposed);
  const qint32 n = RoundHalfEven(Val(answer));
  if (n < 1 || n > 32767) return std::nullopt;
  return qint16(n);
}

}  // namespace

std::optional<QVariant> Check_Slot_Value(Station& st, const QString& column, const QString& text) {
  // Blanks around a name or finish would keep the slot from ever matching its part.
  if (isColumn(column, "NAME") || isColumn(column, "FINISH"))
    return QVariant(text.trimmed().toUpper());
  if (isColumn(column, "BIN_NUMBER") || isColumn(column, "SLOT"))
    return QVariant(RoundHalfEven(Val(text)));
  if (isColumn(column, "LENGTH")) {
    const double v = Typed_Length(text);
    if (v == 0) return QVariant(0.0);
    const double stored =
        st.shell.params.METRIC != 0 ? double(RoundHalfEven(v - 0.45)) : Round_Tenth(v - 0.004);
    return QVariant(Val(Format(stored, QStringLiteral("###.#"))));
  }
  if (isColumn(column, "QTY")) {
    const double v = Val(text);
    if (v == 0) return QVariant(0);
    const double whole = Val(Format(Typed_Length(text), QStringLiteral("###")));
    if (v < 0 || whole > 32767) {
      MsgBox(st.dialogs(), QStringLiteral("Invalid Quantity!"), msgbox::Critical,
             QStringLiteral("ERROR"));
      return std::nullopt;
    }
    return QVariant(qint32(whole));
  }
  return QVariant(text);
}

QString CREATE_RACK(Station& st) {
  QString name = InputBox(st.dialogs(), QStringLiteral("Enter the Bin Name"));
  name = Remove_Chars(name, QStringLiteral("_ -"));
  if (name.isEmpty()) return {};
  const auto bins = askCount(st, QStringLiteral("Enter the Number of Bins"), QStringLiteral("10"));
  if (!bins) return {};
  const auto perBin =
      askCount(st, QStringLiteral("Enter the number of Parts per Bin"), QStringLiteral("2"));
  if (!perBin) return {};
  // A slot is a row of the rack: a typing slip (1000 by 1000) would make a million rows and
  // hold the screen until the disk is full. A rack holds no more slots than one count may
  // number.
  constexpr int kMostSlots = 32767;
  if (int(*bins) * int(*perBin) > kMostSlots) {
    MsgBox(st.dialogs(),
           QStringLiteral("A RACK HOLDS AT MOST %1 SLOTS (BINS x PARTS PER BIN).\r\n"
                          "NO RACK WAS MADE.")
               .arg(kMostSlots),
           msgbox::Critical);
    return {};
  }
  QList<NewSlot> slotRows;
  for (int bin = 1; bin <= *bins; ++bin)
    for (int slot = 1; slot <= *perBin; ++slot) slotRows.push_back({qint16(bin), qint16(slot)});
  return Create_Rack_With_Slots(st, name, slotRows, QStringLiteral("ALL"));
}

bool Clear_Slot(Station& st, const QString& rack, qint64 row) {
  Database db;
  if (!openDropBinsDatabase(st, db) || !rackExists(db, rack)) return false;
  return db.exec(QStringLiteral("UPDATE %1 SET NAME = '', LENGTH = 0, FINISH = '', QTY = 0 "
                                "WHERE rowid = ?")
                     .arg(quoteIdentifier(rack)),
                 {row});
}

void Print_Slot_Tag(Station& st, const QString& rack, qint64 row) {
  if (st.shell.params.PRINT_LABELS == 0) return;
  Database db;
  if (!openDropBinsDatabase(st, db) || !rackExists(db, rack)) return;
  auto q = db.select(QStringLiteral("SELECT NAME, SLOT, BIN_NUMBER, LENGTH, FINISH FROM %1 "
                                    "WHERE rowid = ?")
                         .arg(quoteIdentifier(rack)),
                     {row});
  if (!q || !q->next()) return;
  const QString record =
      PieceLabelFields{
          NULL_CHECK(q->value(0)),          QStringLiteral("1"),
          QStringLiteral("DROP - ") + rack, NULL_CHECK(q->value(1)),
          NULL_CHECK(q->value(2)),          PlainForm(Round_Tenth(q->value(3).toDouble())),
          NULL_CHECK(q->value(4))}
          .record();
  q.reset();
  Print_Drop_Tag(st, record, QStringLiteral("LPT1"), DropTagLayout::KX);
}

QStringList Available_Products(Station& st) {
  QStringList products{QStringLiteral("STOCK"), QStringLiteral("ALL")};
  Database db;
  if (!openStationDatabase(db, st, QStringLiteral("MATERIAL.MDB"))) return products;
  auto q = db.select(QStringLiteral("SELECT PART_NAME FROM EXTRUSION ORDER BY rowid"));
  if (!q) return products;
  while (q->next()) products << NULL_CHECK(q->value(0));
  return products;
}

QStringList Selected_Products(const QString& products) {
  QString text = products;
  if (!text.endsWith(',')) text += ',';
  QStringList entries = text.split(',');
  entries.removeLast();  // the empty text after the last comma
  for (QString& e : entries) e = e.trimmed();
  return entries;
}

QString Accepted_Products_Text(const QStringList& selected) {
  QString text;
  for (const QString& entry : selected) {
    if (entry == QLatin1String("ALL")) return entry;
    text += entry + ',';
  }
  return text;
}

QString CHECK_FOR_DROPS_NOT_IN_LIST(Station& st, const QString& rack, const QString& products) {
  Database db;
  if (!openDropBinsDatabase(st, db) || !rackExists(db, rack)) return products;
  auto q =
      db.select(QStringLiteral("SELECT NAME FROM %1 ORDER BY rowid").arg(quoteIdentifier(rack)));
  if (!q) return products;
  QString more;
  while (q->next()) {
    const QString name = NULL_CHECK(q->value(0)).trimmed();
    if (name.isEmpty() || name == QLatin1String("_") || name == QLatin1String("-")) continue;
    if (!Products_Hold(products, name) && !Products_Hold(more, name)) more += name + ',';
  }
  q.reset();
  if (more.isEmpty()) return products;
  const int answer = MsgBox(
      st.dialogs(),
      QStringLiteral("This rack contains additional parts, would you like to add them to the list"),
      msgbox::YesNo);
  return answer == msgbox::Yes ? products + more : products;
}

bool Products_Locked(Station& st, const QString& rack, const QString& products) {
  if (!isStockProducts(products) && !isStockRackName(rack)) return false;
  MsgBox(st.dialogs(), QStringLiteral("This DROPBIN has been set to store STOCK parts only, \r\n"
                                      "It cannot be changed."));
  return true;
}

SettingsWrite Write_Rack_Settings(Station& st, const QString& rack, const RackSettingsEdit& edit) {
  Database db;
  if (!openDropBinsDatabase(st, db) || !rackExists(db, rack)) return SettingsWrite::NoRows;
  const QString table = quoteIdentifier(rack);
  if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt() == 0)
    return SettingsWrite::NoRows;
  // The drop sizes may be typed with a fraction (12 1/2 read as 121 would turn away every
  // drop shorter than that). A size box left empty or holding no number is not written: as
  // 0 a maximum would turn every drop away from the rack.
  const auto size = [](const QString& typed) {
    QString text = typed;
    return StrictDouble(GET_DECIMAL(text));
  };
  const auto minSize = size(edit.minSize), maxSize = size(edit.maxSize);
  if (!minSize || !maxSize) return SettingsWrite::Refused;
  // The preference is a 16-bit column: a larger one typed to put the rack last was read back
  // wrapped below 0, and the rack was tried first.
  // One that is no number (a word, 2,5) is refused as well: read as its leading digits or as 0,
  // it moved the rack to the front. An empty box is 0, as it always was.
  const auto preference = edit.preference.trimmed().isEmpty() ? std::optional<double>(0)
                                                              : StrictDouble(edit.preference);
  if (!preference || !(*preference >= -32768 && *preference <= 32767))
    return SettingsWrite::Refused;
  const QVariantList values{edit.products, RoundHalfEven(*preference), RoundHalfEven(*minSize),
                            RoundHalfEven(*maxSize)};
  const int differing =
      db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE NOT (Acceptable_Products IS ? AND "
                               "Preference IS ? AND Min_Size IS ? AND Max_Size IS ? AND "
                               "COALESCE(Delta_Height, 0) = 0)")
                    .arg(table),
                values)
          .toInt();
  if (differing == 0) return SettingsWrite::Unchanged;
  if (!db.exec(QStringLiteral("UPDATE %1 SET Acceptable_Products = ?, Preference = ?, "
                              "Min_Size = ?, Max_Size = ?, Delta_Height = 0")
                   .arg(table),
               values)) {
    Write_Error_Log(
        st, QStringLiteral("Write_Rack_Settings %1: %2").arg(rack, db.lastError().description));
    return SettingsWrite::Unchanged;
  }
  return SettingsWrite::Written;
}
