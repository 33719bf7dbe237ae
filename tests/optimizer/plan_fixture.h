#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <map>
#include <vector>

#include "cutlists/cutlist_store.h"
#include "optimizer/material_fixture.h"
#include "optimizer/plan_tables.h"
#include "optimizer/rack_fixture.h"

// A station with a material master and racks, on which the rails' pieces are optimized:
// mill length 144 in., kerf 0.125, no trim, on a plain machine, lists optimized.
struct PlanStation : Racks {
  PlanStation() {
    makeMaterialDb(t);
    Parameters& p = st.shell.params;
    p.OPTIMIZE = -1;
    p.MERGE_MASK = "*.csv";
    for (int a = 0; a < 4; ++a) {
      p.MAT_STOCK_SIZE[a] = 144;
      p.MAT_SAW_KERF[a] = 0.125f;
      p.MAT_QUANTITY[a] = 9999;
      p.MAT_STOCK_WEIGHT[a] = 1;
      p.MAT_MAX_MULTIPLES[a] = 2;
      p.CUR_PART_NAME[a] = "P1";
      st.optimizer.GROUP[a] = 1;
    }
    st.cutlists.CUR_FINISH = "WHITE";
  }

  // A piece of a rail's work: one cut-list row.
  struct Piece {
    double length;
    int qty;
    QString bin = "B1";
    QString order = "O1";
    QString remarks = "R";
    int pattern = 1;
  };
  // The rail's piece lists as the part selection fills them.
  void railPieces(int rail, const std::vector<Piece>& pieces) {
    RailWork& w = st.run.rail[rail];
    w.clearPieceLists();
    for (const Piece& p : pieces) {
      w.lst_NAME.add("P1");
      w.lst_FINISH.add("WHITE");
      w.LST_OPT.add(QString::number(p.length));
      w.lst_Qty.add(QString::number(p.qty));
      w.lst_Tag_ID.add(p.bin);
      w.lst_ORDER.add(p.order);
      w.lst_Machine.add("1");
      w.lst_REMARKS.add(p.remarks);
      w.lstPATTERN.add(QString::number(p.pattern));
    }
  }

  // A list of the list database with its rows.
  void makeList(const QString& list, const std::vector<CUTLIST_RECORD>& rows) {
    QString name = list;
    ASSERT_EQ(CREATE_CUTLIST_TABLE(st, name), list);
    Database db;
    ASSERT_TRUE(db.open(cutlistDatabasePath(st)));
    ASSERT_TRUE(appendCutlistRows(db, list, rows));
  }

  // The rows of a rail's plan, in plan order.
  std::vector<CUTLIST_RECORD> plan(int rail = 0) {
    return readCutlistRows(st, Plan_Table_Name(rail));
  }

  // One text per plan row: "pattern:length x qty".
  QStringList planText(int rail = 0) {
    QStringList out;
    for (const CUTLIST_RECORD& r : plan(rail))
      out << QString("%1:%2x%3").arg(r.PATTERN).arg(r.LENGTH).arg(r.QTY);
    return out;
  }

  // The pieces of a plan by length and bin (a line for several pieces names a bin for
  // each), for comparing with the rows it was made from.
  std::map<std::pair<double, QString>, int> planPieces(int rail = 0) {
    std::map<std::pair<double, QString>, int> out;
    for (const CUTLIST_RECORD& r : plan(rail)) {
      if (r.BIN_INFO == "DROP") continue;
      const int group = qMax<int>(1, st.optimizer.GROUP[rail]);
      const QStringList bins = r.BIN_INFO.split('\\', Qt::SkipEmptyParts);
      const int perBin = r.QTY / group / qMax<int>(1, int(bins.size()));
      for (const QString& b : bins) out[{r.LENGTH, b.trimmed()}] += perBin * group;
    }
    return out;
  }

  QStringList pull(int rail = 0) {
    const RailWork& w = st.run.rail[rail];
    QStringList out;
    for (int i = 0; i < w.lstStartSize.count(); ++i)
      out << w.lstStartSize.items[i] + " " + w.lstStartLocation.items.value(i) + " " +
                 w.lst_BinName.items.value(i);
    return out;
  }
};
