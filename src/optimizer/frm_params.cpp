/*
 * Shows the current parameters of up to two axes in read-only boxes. The constructor builds both
 * panels and names each box by caption and axis, and field() finds a box again by that name.
 * Showing or activating the window starts a short timer, whose handler copies the values from
 * st.shell into the boxes.
 */
#include "optimizer/frm_params.h"

#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "services/basic.h"
#include "services/station.h"

namespace {

// The order must match the values array in Timer1_Timer, which is paired with it by index. The
// captions are also part of the box names.
const char* const kCaptions[] = {
    "Calibration", "Minimum Spacing", "Maximum Spacing", "Part Name", "Offset",
    "Tolerance",   "Stock Size",      "Multiples",       "Saw Curf",  "Trim"};

}  // namespace

frmPARAMS::frmPARAMS(Station& st, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), st_(st) {
  setObjectName("frmPARAMS");
  auto* layout = new QVBoxLayout(this);
  auto* axes = new QHBoxLayout;
  layout->addLayout(axes);
  for (int axis = 0; axis < 2; ++axis) {
    auto* panel = new QGroupBox("SETTINGS", this);
    auto* form = new QFormLayout(panel);
    for (const char* caption : kCaptions) {
      auto* box = new QLineEdit(panel);
      box->setReadOnly(true);
      box->setObjectName(QString("%1_%2").arg(caption).arg(axis));
      form->addRow(caption, box);
    }
    axes->addWidget(panel);
    panels_ << panel;
  }
  // One axis: its panel alone, centred.
  if (st.shell.machineRecord.Max_Axis == 1) panels_[1]->hide();

  auto* done = new QPushButton("DONE", this);
  done->setObjectName("DONE");
  done->setMinimumHeight(64);
  connect(done, &QPushButton::clicked, this, &QWidget::close);
  layout->addWidget(done);
  setAttribute(Qt::WA_DeleteOnClose);

  // Starting a running timer restarts it, so a show followed at once by an activation leads to one
  // fill, 100 ms after the later of the two.
  Timer1_ = new QTimer(this);
  Timer1_->setObjectName("Timer1");
  Timer1_->setSingleShot(true);
  Timer1_->setInterval(100);
  connect(Timer1_, &QTimer::timeout, this, &frmPARAMS::Timer1_Timer);
}

// Gives null for an unknown caption or axis; Timer1_Timer uses the result unchecked, so it may ask
// only for boxes built above.
QLineEdit* frmPARAMS::field(int axis, const QString& caption) const {
  return findChild<QLineEdit*>(QString("%1_%2").arg(caption).arg(axis));
}

void frmPARAMS::Timer1_Timer() {
  const Parameters& p = st_.shell.params;
  // Limits the loop to the panels that exist: a Max_Axis of 4 fills two, a Max_Axis of 1 only the
  // first.
  const int axes = qMin(int(st_.shell.machineRecord.Max_Axis), int(panels_.size()));
  for (int a = 0; a < axes; ++a) {
    const QString values[] = {
        SingleText(p.STEPINCH[a]),       SingleText(p.MINDIM[a]),
        SingleText(p.MAXDIM[a]),         p.CUR_PART_NAME[a],
        SingleText(p.MAT_OFFSET[a]),     SingleText(p.MAT_TOLERANCE[a]),
        SingleText(p.MAT_STOCK_SIZE[a]), QString::number(p.MAT_MAX_MULTIPLES[a]),
        SingleText(p.MAT_SAW_KERF[a]),   SingleText(p.MAT_TRIM[a])};
    for (int i = 0; i < int(std::size(kCaptions)); ++i) field(a, kCaptions[i])->setText(values[i]);
  }
}

void frmPARAMS::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (QScreen* s = screen()) move(s->geometry().center() - rect().center());
  Timer1_->start();
}

void frmPARAMS::changeEvent(QEvent* event) {
  // Refills when the window becomes active again, as the values may have changed meanwhile; losing
  // activation starts nothing.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) Timer1_->start();
  QWidget::changeEvent(event);
}
