// material_merge_bench [--parts n]
//
// A material merge file of n profiles merged into an empty master, then once more over the
// master it filled (every line an update). Prints the time of each merge; it should grow with
// the number of profiles, not with its square.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>

#include "optimizer/material.h"
#include "platform/db/database.h"
#include "services/dialogs.h"
#include "services/station.h"
#include "shell/schema_tables.h"

namespace {

// Answers the merge's closing message.
class Accept : public DialogSeam {
 public:
  DialogReply ask(const DialogRequest&, const std::function<DialogReply()>&) override {
    return {msgbox::Ok, {}};
  }
};

}  // namespace

int main(int argc, char** argv) {
  int parts = 5000;
  for (int i = 1; i + 1 < argc; i += 2)
    if (!std::strcmp(argv[i], "--parts")) parts = std::max(1, std::atoi(argv[i + 1]));
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  Station st(dir.path(), nullptr, std::make_unique<Accept>());
  {
    Database db;
    if (!db.create(dir.filePath("MATERIAL.MDB")) ||
        !db.createTable("EXTRUSION", ExtrusionBaseColumns() + ExtrusionUpgradeColumns()))
      return 1;
  }
  QFile file(dir.filePath("parts.csv"));
  if (!file.open(QIODevice::WriteOnly)) return 1;
  for (int i = 0; i < parts; ++i)
    file.write(QString("PROFILE-%1,,16,0.125,0.5,1\r\n").arg(i).toLatin1());
  file.close();

  QElapsedTimer timer;
  timer.start();
  MERGE_MATERIAL(st, file.fileName(), msgbox::No);
  const qint64 added = timer.restart();
  MERGE_MATERIAL(st, file.fileName(), msgbox::No);
  const qint64 updated = timer.elapsed();
  std::printf("%d profiles: merged into an empty master %lld ms, merged again %lld ms\n", parts,
              static_cast<long long>(added), static_cast<long long>(updated));
  return 0;
}
