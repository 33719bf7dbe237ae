/*
 * Works out the caption of the current batch from a shared database row and, when a quantity file
 * asks for it, prints that batch's label once. The quantity file doubles as the memory of what was
 * printed: its second line is compared with the batch and rewritten after a successful print.
 * Print_Text_Label builds and sends the label and reports whether the job went out.
 */
#include "records/label_batch.h"

#include <limits>

#include "platform/db/station_db.h"
#include "records/epl2.h"
#include "records/label_print.h"
#include "services/basic.h"
#include "services/codepage.h"
#include "services/logs.h"
#include "services/station.h"

namespace {
const QString kNotAvailable = QStringLiteral("N/A");
}  // namespace

QString Get_Batch_Tag(Station& st) {
  if (st.shell.NETWORK_DOWN != 0) return {};
  const QString selectIdFile = st.files.path("ini/SelectID.ini");
  if (!st.files.exists("ini/SelectID.ini") || !st.files.exists("Corlath.mdb")) return {};
  Database db;
  if (!openStationDatabase(db, st, QStringLiteral("Corlath.mdb"))) return kNotAvailable;
  const auto selectIdText = readTextFile(selectIdFile);
  if (!selectIdText) return kNotAvailable;
  // The row key goes in as a value (a number when it reads as one), never as SQL text.
  const QString selectId = splitLines(*selectIdText).value(0).trimmed();
  const auto asNumber = StrictDouble(selectId);
  auto q =
      db.select(QStringLiteral("SELECT nextid, Description FROM tblAutonum WHERE SelectID = ?"),
                {asNumber ? QVariant(*asNumber) : QVariant(selectId)});
  if (!q) return kNotAvailable;
  if (!q->next()) return {};
  if (q->value(0).isNull()) return kNotAvailable;
  // The row holds the next number, so the current batch is one less: nextid 42 gives batch 41.
  const QString batch = PlainForm(Val(q->value(0).toString()) - 1);
  const QString caption = q->value(1).toString() + " Batch-" + batch;
  q.reset();

  if (!st.files.exists("ini/BATCH_TAG_QTY.ini")) return caption;
  const QString qtyFile = st.files.path("ini/BATCH_TAG_QTY.ini");
  const auto qtyText = readTextFile(qtyFile);
  if (!qtyText) return kNotAvailable;
  const QStringList lines = splitLines(*qtyText);
  // A missing second line reads as empty, which differs from the batch and leads to a print.
  if (batch == lines.value(1).trimmed()) return caption;
  // A quantity beyond a 16-bit count (a damaged line) would wrap to another number of labels.
  const qint32 quantity = RoundHalfEven(Val(lines.value(0)));
  if (quantity < std::numeric_limits<qint16>::min() ||
      quantity > std::numeric_limits<qint16>::max()) {
    Write_Error_Log(st, "Get_Batch_Tag: " + qtyFile + ": quantity " + lines.value(0));
    return kNotAvailable;
  }
  // Printing comes first: a job that fails or is switched off leaves the file alone, so a later
  // call tries again. The quantity line is written back unchanged.
  if (Print_Text_Label(st, batch, qint16(quantity)) &&
      !writeTextFileAtomic(qtyFile, lines.value(0) + "\r\n" + batch + "\r\n")) {
    Write_Error_Log(st, "Get_Batch_Tag: " + qtyFile);
    return kNotAvailable;
  }
  return caption;
}

bool Print_Text_Label(Station& st, const QString& text, qint16 quantity) {
  if (!LabelsOn(st)) return false;
  Epl2Text t = Epl2Header({"N", "Q200,12+0", "q800", "D6", "ZT"});
  t.field("A25,0,0,3,4,4,N,", text).print(quantity);
  return WriteToPrntr(st, t.text(), "LABEL-" + QString::number(quantity), "LPT1");
}
