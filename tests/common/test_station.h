#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "common/scripted_dialogs.h"
#include "services/station.h"

// A fresh station on a temporary program folder, with virtual time and scripted dialogs.
struct TestStation {
  TestStation();
  // Windows closed during the test are deleted before the station goes.
  ~TestStation();

  QTemporaryDir dir;
  ManualClock* clock = nullptr;        // owned by the station
  ScriptedDialogs* dialogs = nullptr;  // owned by the station
  std::unique_ptr<Station> station;

  Station& operator*() { return *station; }
  Station* operator->() { return station.get(); }

  QString path(const QString& relative) const { return dir.filePath(relative); }
  // Writes a file under the program folder (folders made as needed).
  void write(const QString& relative, const QByteArray& bytes) const;
  QByteArray read(const QString& relative) const;
  // Fills the program folder with a copy of the demo station folder.
  void copyDemo() const;
};

// Starts the station anew on the same program folder, as the next program start would.
inline void restart(TestStation& t) {
  auto clock = std::make_unique<ManualClock>();
  auto dialogs = std::make_unique<ScriptedDialogs>();
  t.clock = clock.get();
  t.dialogs = dialogs.get();
  t.station = std::make_unique<Station>(t.dir.path(), std::move(clock), std::move(dialogs));
}

// The path of a file under tests/fixtures.
QString fixturePath(const QString& relative);
