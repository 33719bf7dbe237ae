// The child of the database restore's crash test: in the folder it is given, marks every
// database copy (.mak) with the round's number and restores the copies over the working
// databases, round after round, until it is killed. Prints "ready" as the first restore
// begins.
#include <QCoreApplication>
#include <cstdio>

#include "common/scripted_dialogs.h"
#include "platform/db/database.h"
#include "services/clock.h"
#include "services/station.h"
#include "shell/backup.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 2) return 2;
  auto dialogs = std::make_unique<ScriptedDialogs>();
  dialogs->always("", msgbox::Ok);
  Station st(QString::fromLocal8Bit(argv[1]), std::make_unique<ManualClock>(), std::move(dialogs));
  for (int round = 1;; ++round) {
    for (const DatabaseCopy& pair : Working_Database_Copies()) {
      if (!st.files.exists(pair.copy)) continue;
      Database db;
      if (!db.open(st.files.path(pair.copy)) ||
          !db.exec("UPDATE T SET V = ?", {QString::number(round)}))
        return 3;
    }
    if (round == 1) {
      std::puts("ready");
      std::fflush(stdout);
    }
    if (Restore_Databases(st).restored.isEmpty()) return 4;
  }
}
