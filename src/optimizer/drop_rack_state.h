#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <array>

// A list box of the production screen that serves as a work list: its items and the
// selected one (-1: none).
struct RailList {
  QStringList items;
  int index = -1;

  QString selected() const { return index >= 0 && index < items.size() ? items[index] : QString(); }
  void fill(const QStringList& values) {
    items = values;
    index = -1;
  }
  void clear() { fill({}); }
};

// One rail's side of the drop racks.
struct DropRail {
  RailList List1;     // drop-source racks: every rack, in table-list order
  RailList List2;     // storage racks: the racks that take the rail's part, by preference
  QString DataDrop;   // the rack the rail's last rack routine worked on
  QString txtSTATUS;  // the rail's status text, as the rack routines leave it

  // What the slot routines read of the rail's plan as the production screen shows it: the
  // pull lists (one item per pattern: rack, stock length) and the rows of the current
  // pattern (pieces to cut, finish), each with its selected item.
  RailList lst_BinName;
  RailList lstStartSize;
  RailList lst_Qty;
  RailList lst_FINISH;
};

// The drop racks' part of the optimizer's state.
struct DropRackState {
  std::array<DropRail, 2> rail;
  QString StatusBar;    // the production screen's status bar text, as the rack routines leave it
  QString PLAN_FINISH;  // the finish of the plan last read
  QPointer<QWidget> screen;  // the drop-bin screen while it is open
};
