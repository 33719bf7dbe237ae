#include <QFile>
#include <QFileInfo>

#include "optimizer/material.h"
#include "platform/db/record_set.h"
#include "platform/db/station_db.h"
#include "services/basic.h"
#include "services/codepage.h"
#include "services/dialogs.h"
#include "services/logs.h"
#include "services/station.h"
#include "services/text.h"

void MERGE_MATERIAL(Station& st, const QString& MergeFile, int EMPTY_DATABASE) {
  Database db;
  if (!openStationDatabase(db, st, "MATERIAL.MDB")) {
    Write_Error_Log(st, QStringLiteral("MATERIAL.MDB: %1").arg(db.lastError().description));
    return;
  }
  // The file is looked for before the table is emptied, so a mistyped path costs nothing.
  const auto content = QFileInfo(MergeFile).isFile() ? readTextFile(MergeFile) : std::nullopt;
  if (!content) {
    MsgBox(st.dialogs(), "Merge file " + MergeFile + " not found.");
    return;
  }
  if (EMPTY_DATABASE == msgbox::Yes && !db.exec("DELETE FROM EXTRUSION")) {
    Write_Error_Log(st, QStringLiteral("EXTRUSION: %1").arg(db.lastError().description));
    return;
  }
  RecordSet rs;
  if (!rs.openTable(db, "EXTRUSION")) {
    Write_Error_Log(st, QStringLiteral("EXTRUSION: %1").arg(rs.lastError().description));
    return;
  }
  // Lengths in the file are inches (the mill length in feet); the table holds the
  // display unit.
  const float uf = st.shell.params.UNIT_FACTOR > 0 ? st.shell.params.UNIT_FACTOR : 1.0f;
  QStringList lines = QString(*content).replace("\r\n", "\n").split('\n');
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  for (QString line : lines) {
    if (line.toUpper().contains("PART NAME")) continue;
    line.remove('"');
    line += ',';
    QString name = EXTRACT(line, 1, ",");
    name.remove('\'');
    name.remove('"');
    if (name.trimmed().isEmpty()) continue;  // a blank line names no part
    const bool found = rs.count() > 0 && (rs.moveFirst(), rs.findFirst("PART_NAME = ?", {name}));
    const bool ok = found ? rs.edit() : (rs.addNew() && rs.setValue("PART_NAME", name));
    if (!ok) {
      Write_Error_Log(st, QStringLiteral("EXTRUSION: %1").arg(rs.lastError().description));
      return;
    }
    rs.setValue("GROUP", 1);
    rs.setValue("STOCK_SIZE", float(Val(EXTRACT(line, 3, ",")) * 12 * uf));
    rs.setValue("QUANTITY", 9999);
    rs.setValue("SAW_kerf", float(Val(EXTRACT(line, 4, ",")) * uf));
    rs.setValue("TOLERANCE", float(st.shell.params.MAT_TOLERANCE[0] * uf));
    rs.setValue("Stock_Weight", 1);
    rs.setValue("TRIM", float(Val(EXTRACT(line, 5, ",")) * uf));
    rs.setValue("MAX_MULTIPLES", RoundHalfEven(Val(EXTRACT(line, 6, ","))));
    rs.setValue("REMARKS", EXTRACT(line, 2, ",").left(25).trimmed());
    if (!rs.update()) {
      Write_Error_Log(st, QStringLiteral("EXTRUSION: %1").arg(rs.lastError().description));
      return;
    }
  }
  MsgBox(st.dialogs(), "Merge file " + MergeFile + " has been added.");
}
