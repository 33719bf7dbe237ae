#pragma once

#include <QString>

#include "common/test_station.h"

// Starts the station anew on the same program folder, as the next program start would.
inline void restart(TestStation& t) {
  auto clock = std::make_unique<ManualClock>();
  auto dialogs = std::make_unique<ScriptedDialogs>();
  t.clock = clock.get();
  t.dialogs = dialogs.get();
  t.station = std::make_unique<Station>(t.dir.path(), std::move(clock), std::move(dialogs));
}

inline QByteArray crlf(const QByteArray& lines) {
  QByteArray b = lines;
  return b.replace("\n", "\r\n");
}
