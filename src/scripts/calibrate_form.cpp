/*
 * Builds the calibration screen, runs the calibration from its CALIBRATE button and returns to the
 * opening menu on close. The procedure runs inside the click handler and reports back through the
 * CalibrationMessage functions and the flag cal_msg_box, which it switches itself by reference.
 * Meanwhile calibrating_ blocks a second start and a close. A complete calibration continues
 * straight into the UPDATE handler, which saves and closes; the other endings leave the screen
 * open.
 */
#include "scripts/calibrate_form.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "services/dialogs.h"
#include "services/station.h"
#include "services/window_helpers.h"

Calibrate_Form::Calibrate_Form(Station& st, QWidget* opener) : st_(st), menu_(opener) {
  setObjectName(QStringLiteral("Calibrate_Form"));
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(backgroundRole(), QColor(0x00, 0x00, 0xC0));
  setPalette(pal);
  setFont(QFont(QStringLiteral("Arial"), 16, QFont::Bold));

  auto* layout = new QVBoxLayout(this);
  SSPanel2 = new QFrame(this);
  SSPanel2->setObjectName(QStringLiteral("SSPanel2"));
  auto* top = new QHBoxLayout(SSPanel2);
  Calibrate = Touch_Button(SSPanel2, QStringLiteral("Calibrate"), QStringLiteral("CALIBRATE"));
  Calibrate->setToolTip(QStringLiteral("SET ENCODER CALIBRATION "));
  top->addWidget(Calibrate);
  layout->addWidget(SSPanel2, 0, Qt::AlignHCenter);

  sspnlMENU = new QFrame(this);
  sspnlMENU->setObjectName(QStringLiteral("sspnlMENU"));
  auto* menu = new QHBoxLayout(sspnlMENU);
  SSCommand2 = Touch_Button(sspnlMENU, QStringLiteral("SSCommand2"), QStringLiteral("CANCEL"));
  SSCommand2->setToolTip(QStringLiteral("SET SAW, EYE & PUNCH SPACING"));
  SSCommand4 = Touch_Button(sspnlMENU, QStringLiteral("SSCommand4"), QStringLiteral("UPDATE"));
  menu->addWidget(SSCommand2);
  menu->addWidget(SSCommand4);
  layout->addWidget(sspnlMENU, 0, Qt::AlignHCenter);

  calmessage = new QLabel(QStringLiteral("Clear machine of stock"), this);
  calmessage->setObjectName(QStringLiteral("calmessage"));
  calmessage->setAlignment(Qt::AlignCenter);
  calmessage->setAutoFillBackground(true);
  calmessage->hide();
  layout->addWidget(calmessage);

  connect(Calibrate, &QPushButton::clicked, this, &Calibrate_Form::Calibrate_Click);
  connect(SSCommand2, &QPushButton::clicked, this, &Calibrate_Form::SSCommand2_Click);
  connect(SSCommand4, &QPushButton::clicked, this, &Calibrate_Form::SSCommand4_Click);
}

Calibrate_Form::~Calibrate_Form() {
  st_.frontScreens.closed(*this);
}

void Calibrate_Form::Form_Load() {
  setWindowTitle(QStringLiteral("NOTCHER CALIBRATION"));
  resize(640, 360);
  show();
  Paint_Gradient(this, QStringLiteral("V"));
}

void Calibrate_Form::Calibrate_Click() {
  if (calibrating_) return;
  // The procedure waits inside the script runners, where clicks are handled: the screen's
  // own buttons wait for its end.
  calibrating_ = true;
  for (QPushButton* b : {Calibrate, SSCommand2, SSCommand4}) b->setEnabled(false);
  const CalibrationEnd end = Calibrate_Notcher(st_, *this, cal_msg_box);
  // The buttons come back after a missing script or a stopped cut too, so the operator can try
  // again or leave with CANCEL.
  for (QPushButton* b : {Calibrate, SSCommand2, SSCommand4}) b->setEnabled(true);
  // Must be cleared before the UPDATE handler runs: its close() would otherwise be ignored by
  // closeEvent and the screen would stay.
  calibrating_ = false;
  if (end == CalibrationEnd::Complete) SSCommand4_Click();
}

void Calibrate_Form::SSCommand4_Click() {
  Calibration_Update(st_);
  MsgBox(st_.dialogs(), QStringLiteral("Calibration Complete"));
  close();
  // The deletion that WA_DeleteOnClose brings is left to the event loop, so st_ can still be used
  // after close(). The index is held to 0 .. 3: a CURRENT_AXIS of 5 sets the flag of axis 3.
  st_.machine.AXIS_HALT[size_t(qBound(0, int(st_.machine.CURRENT_AXIS), 3))] = 1;
}

void Calibrate_Form::SSCommand2_Click() {
  close();
}

void Calibrate_Form::backToMenu() {
  // Null when no opener was given or when the menu has been destroyed since.
  if (!menu_) return;
  menu_->hide();
  QCoreApplication::processEvents();
  menu_->show();
  menu_->setEnabled(true);
}

void Calibrate_Form::calibrationMessage(const QString& text) {
  // A notice outside the clearing of the sticks is dropped here, whereas setMessage writes without
  // this test.
  if (cal_msg_box) calmessage->setText(text);
}

void Calibrate_Form::calibrationWaitNotice() {
  if (cal_msg_box) calmessage->setText(QStringLiteral(" eyes are still blocked..."));
}

void Calibrate_Form::showMessage(bool visible) {
  calmessage->setVisible(visible);
}

void Calibrate_Form::setMessage(const QString& text) {
  calmessage->setText(text);
}

void Calibrate_Form::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  st_.frontScreens.shown(*this);
}

void Calibrate_Form::closeEvent(QCloseEvent* event) {
  if (calibrating_) {
    event->ignore();
    return;
  }
  QWidget::closeEvent(event);
  // The destructor reports this again, which covers a screen destroyed without a close event.
  st_.frontScreens.closed(*this);
  hide();
  backToMenu();
}

Calibrate_Form* Show_Calibration(Station& st, QWidget* opener) {
  auto* screen = new Calibrate_Form(st, opener);
  screen->setAttribute(Qt::WA_DeleteOnClose);
  screen->Form_Load();
  screen->raise();
  return screen;
}
