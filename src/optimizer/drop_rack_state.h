#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <array>
#include <optional>
#include <vector>

#include "run/rail_work.h"

// One rail's side of the drop racks. The slot routines read the rail's plan as the
// production screen shows it (pull lists, pieces of the current pattern) and write its
// status line: the rail's RailWork in RunState.
struct DropRail {
  RailList List1;    // drop-source racks: every rack, in table-list order
  RailList List2;    // storage racks: the racks that take the rail's part, by preference
  QString DataDrop;  // the rack the rail's last rack routine worked on
};

// The tags and the notice of a drop filed while its cut is being booked, or while a stick is
// re-filed as two drops (Hold_Drop_Notice).
struct HeldDropNotice {
  int rail = 0;
  QString record;   // the drop tag's fields; empty: no tags
  QString message;  // "Place ... in Drop in Rack ..."
  bool show = false;
};

// The drop racks' part of the optimizer's state.
struct DropRackState {
  std::array<DropRail, 2> rail;
  int holdNotice = 0;                // the Hold_Drop_Notice scopes open
  std::vector<HeldDropNotice> held;  // in the order the drops were filed
  QString PLAN_FINISH;               // the finish of the plan last read
  QPointer<QWidget> screen;          // the drop-bin screen while it is open
};
