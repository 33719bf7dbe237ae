#include "optimizer/drop_tags.h"

#include "services/station.h"

void Print_Drop_Tag(Station& st, const QString& record, const QString& port, DropTagLayout layout) {
  (void)st;
  (void)record;
  (void)port;
  (void)layout;
}
