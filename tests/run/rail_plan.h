#pragma once

// A rail's plan as the tests set it up, without the test framework: the run's crash child
// uses it too.

#include <QString>
#include <QStringList>

#include "run/pattern_cursor.h"
#include "services/station.h"

// A rail's plan as the plan builders leave it: the pull lists (one entry per pattern) of mill
// stock, the last pattern, and the first.
inline void planPullLists(Station& st, int rail, const QStringList& stockSizes,
                          int firstPattern = 1, int lastPattern = 0) {
  RailWork& w = st.run.rail[rail];
  w.clearPullLists();
  w.lstStartSize.fill(stockSizes);
  QStringList locations, racks;
  for (int i = 0; i < stockSizes.size(); ++i) {
    locations << QStringLiteral("STOCK");
    racks << QStringLiteral("PULL FROM");
  }
  w.lstStartLocation.fill(locations);
  w.lst_BinName.fill(racks);
  w.Text12 = QString::number(lastPattern ? lastPattern : int(stockSizes.size()));
  w.FIRST_PATTERN = qint16(firstPattern);
}

// The same with the rail standing on its first pattern, which PREV shows.
inline void showPlan(Station& st, int rail, const QStringList& stockSizes, int firstPattern = 1,
                     int lastPattern = 0) {
  planPullLists(st, rail, stockSizes, firstPattern, lastPattern);
  st.run.rail[rail].setText9(QString::number(firstPattern));
  SSCommand4_Click(st, rail);
}
