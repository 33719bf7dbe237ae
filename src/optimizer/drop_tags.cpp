/*
 * Routes a drop-tag record to one of two label printing routines, chosen by layout.
 */
#include "optimizer/drop_tags.h"

#include "records/label_customer.h"

void Print_Drop_Tag(Station& st, const QString& record, const QString& port, DropTagLayout layout) {
  if (layout == DropTagLayout::DNL)
    PrintDNLLabel(st, record, port);
  else
    PrintKXLabel(st, record, port);
}
