#pragma once

#include <QString>
#include <optional>
#include <vector>

class Station;

// One row as GO reads it; `batch` is empty when the list has no BATCH column.
struct GoRow {
  QString name;
  QString finish;
  qint32 qty = 0;
  qint32 qtyCut = 0;
  std::optional<QString> batch;
};

struct CutlistGroup {
  QString name;
  QString finish;
  qint32 qty = 0;
  QString batch;
  bool operator==(const CutlistGroup&) const = default;
};

// Consecutive rows of one part, finish and batch make one group (in the re-cut list the
// batch does not part them). A row with an empty batch joins no group.
std::vector<CutlistGroup> groupRows(const std::vector<GoRow>& rows, bool recuts);

// Which rows of a list GO hands on, and in what order.
struct ListSource {
  QString filter;   // SQL condition
  QString orderBy;  // SQL ORDER BY list
};
ListSource openRowsSource(qint16 buildCode, const QString& list);
// The order when a column of the usual order is missing; the filter stays.
ListSource fallbackSource();

// GO: binds `caption` as the list in work, groups its open rows into the group arrays,
// fills the part selection and shows it. Gives the rows' source for the grid, or nothing
// when the list could not be read (the operator has been told).
std::optional<ListSource> NGO(Station& st, const QString& caption);
