#include "run/unload_window.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QListWidget>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "machine/hardware.h"
#include "machine/machine_io.h"
#include "services/clock.h"
#include "services/station.h"
#include "services/vromsg.h"

namespace {

// Only the serial controller without DUAL reads the inputs; elsewhere the input images would
// stay as they are and no signal could ever come.
bool inputsReadable(const Station& st) {
  return !Demo(st) && st.shell.CONTROLLER_TYPE == 3 && st.shell.machineRecord.DUAL == 0;
}

bool inputOff(Station& st, int input) {
  Read_Inputs(st);
  return st.machine.motion.INPUT_STATE[size_t(input - 1)] == 0;
}

}  // namespace

void Unload_Timer_Tick(Station& st) {
  const int input = st.run.UNLOAD_INPUT;
  RailList& bins = st.run.lstBIN;
  if (input < 1 || input > 8 || bins.isEmpty() || !inputsReadable(st)) return;
  QCoreApplication::processEvents();
  if (!inputOff(st, input)) return;
  bins.select(qMin(bins.index + 1, bins.count() - 1));
  // The unloader lets the input go again; bounded, so a stuck signal never holds the screen.
  const qint64 until = st.clock().elapsedMs() + kUnloadWaitMs;
  while (inputOff(st, input) && st.clock().elapsedMs() < until) {
    QCoreApplication::processEvents();
    Delay(st.clock(), 0.05);
  }
}

frmUNLOAD_INFO::frmUNLOAD_INFO(Station& st, QWidget* parent)
    : QWidget(parent, Qt::Window), st_(st) {
  setObjectName(QStringLiteral("frmUNLOAD_INFO"));
  setWindowTitle(QStringLiteral("UNLOADING  INFORMATION"));
  setStyleSheet(QStringLiteral("background-color: %1;").arg(WinColor(0xFF8080).name()));
  lstBIN_ = new QListWidget(this);
  lstBIN_->setObjectName(QStringLiteral("lstBIN"));
  QFont f(QStringLiteral("Arial"));
  f.setPointSizeF(13.5);
  f.setBold(true);
  lstBIN_->setFont(f);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lstBIN_);
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    resize(360, screen->availableGeometry().height() * 3 / 4);
  Timer1_ = new QTimer(this);
  Timer1_->setInterval(200);
  connect(Timer1_, &QTimer::timeout, this, [this] {
    if (ticking_) return;  // the wait inside a tick lets this timer fire again
    ticking_ = true;
    Unload_Timer_Tick(st_);
    ticking_ = false;
    refresh();
  });
  Timer1_->start();
}

void frmUNLOAD_INFO::refresh() {
  const RailList& bins = st_.run.lstBIN;
  if (lstBIN_->count() != bins.count()) {
    lstBIN_->clear();
    lstBIN_->addItems(bins.items);
  }
  if (lstBIN_->currentRow() != bins.index) lstBIN_->setCurrentRow(bins.index);
}
