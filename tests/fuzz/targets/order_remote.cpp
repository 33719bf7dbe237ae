#include "cutlists/order_remote.h"
#include "order_options.h"

// A remote file; on build code 4 the part after a "@@" line is its ".PAR" companion.
FUZZ_TARGET(order_remote) {
  const FuzzInput in(data, size);
  OrderFormat f = fuzzOrderFormat(in);
  if (in.option(0) == 0) f.mask = QStringLiteral("*.wnd");  // fixtures read as pattern files
  static const char* paths[] = {"in/order.wnd", "in/REMOTE/order.dat", "in/order.txt"};
  const QString path = QString::fromLatin1(paths[in.option(12) % std::size(paths)]);
  std::optional<QByteArray> companion;
  if (!in.second().isEmpty() || in.option(13) & 1) companion = in.second();
  MERGE_REMOTE(in.first(), path, f, companion);
  remoteListName(in.first(), f);
}
