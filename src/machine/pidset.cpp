/*
 * Builds a full-screen editor for the servo values of one axis. A field button opens the keypad
 * under that field's code, the keypad writes into the matching box through closures registered at
 * construction, and each text change runs through the limit check. The parameters change only when
 * UPDATE or Change Axis stores the boxes and saves the files. The axis on display is kept in the
 * station's CURRENT_AXIS, not in the widget, so filling, storing and stepping must happen in the
 * right order. Form_Load has to follow construction, because the boxes start out empty.
 */
#include "machine/pidset.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "services/keypad.h"
#include "services/station.h"
#include "services/window_helpers.h"
#include "shell/parameter_files.h"

namespace {

// The fields of the two column panels, in the order they stand.
constexpr std::array<ServoField, 5> kPidColumn{ServoField::Proportional, ServoField::Integral,
                                               ServoField::Derivative, ServoField::ILimit,
                                               ServoField::SpeedFactor};
constexpr std::array<ServoField, 5> kMoveColumn{ServoField::HomeVelocity, ServoField::HomeStrength,
                                                ServoField::MoveVelocity, ServoField::MoveStrength,
                                                ServoField::Acceleration};

// Clamps the station's axis number so that it can index the four-axis arrays: -1 gives 0 and 7
// gives 3.
qint16 Axis(const Station& st) {
  return qint16(qBound(0, int(st.machine.CURRENT_AXIS), 3));
}

}  // namespace

Pidset::Pidset(Station& st, QWidget* parent) : QWidget(parent), st_(st) {
  setObjectName(QStringLiteral("Pidset"));
  setWindowFlag(Qt::FramelessWindowHint);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(backgroundRole(), QColor(0x40, 0x60, 0xC0));
  setPalette(pal);

  sspnlCAPTION = new QLabel(QStringLiteral("MOVE PARAMETERS"), this);
  sspnlCAPTION->setObjectName(QStringLiteral("sspnlCAPTION"));
  sspnlCAPTION->setAlignment(Qt::AlignCenter);
  sspnlCAPTION->setFont(QFont(QStringLiteral("Arial"), 18, QFont::Bold));
  sspnlCAPTION->setAutoFillBackground(true);

  SSPanel1 = new QFrame(this);
  SSPanel1->setObjectName(QStringLiteral("SSPanel1"));
  SSPanel1->setFrameShape(QFrame::Box);
  auto* outer = new QVBoxLayout(SSPanel1);
  auto* columns = new QHBoxLayout;
  outer->addLayout(columns);

  // Row 0 holds the title and the fields follow from row 1. The widgets are filed under the
  // field's enum value, not its row, so box(field) finds them whichever panel they stand in.
  const auto column = [this, columns](const QString& name, const QString& caption,
                                      const std::array<ServoField, 5>& fields) {
    auto* panel = new QFrame(SSPanel1);
    panel->setObjectName(name);
    panel->setFrameShape(QFrame::Box);
    auto* grid = new QGridLayout(panel);
    auto* title = new QLabel(caption, panel);
    title->setAlignment(Qt::AlignCenter);
    title->setFont(QFont(QStringLiteral("Arial"), 14, QFont::Bold));
    grid->addWidget(title, 0, 0, 1, 2);
    int row = 1;
    for (const ServoField field : fields) {
      const ServoFieldInfo& info = Servo_Field_Info(field);
      QPushButton* b = Touch_Button(panel, QLatin1String(info.button), QLatin1String(info.caption));
      auto* box = new QLineEdit(panel);
      box->setObjectName(QLatin1String(info.box));
      // Read-only blocks typing but not setText, so the keypad closure and the fill methods can
      // still write the box.
      box->setReadOnly(true);
      box->setFont(QFont(QStringLiteral("Arial"), 16, QFont::Bold));
      grid->addWidget(b, row, 0);
      grid->addWidget(box, row, 1);
      ++row;
      buttons_[size_t(field)] = b;
      boxes_[size_t(field)] = box;
      connect(b, &QPushButton::clicked, this, [this, field] { Field_Click(field); });
      // textChanged also fires for setText from code, so values filled in from the parameters are
      // checked just like those from the keypad.
      connect(box, &QLineEdit::textChanged, this, [this, field] { boxChanged(field); });
    }
    columns->addWidget(panel);
  };
  column(QStringLiteral("PID_PANEL"), QStringLiteral("PID PARAMETERS"), kPidColumn);
  column(QStringLiteral("MOVE_PANEL"), QStringLiteral("MOVE PARAMETERS"), kMoveColumn);

  auto* commands = new QHBoxLayout;
  SSCommand7 = Touch_Button(SSPanel1, QStringLiteral("SSCommand7"), QStringLiteral("Cancel"));
  SSCommand9 = Touch_Button(SSPanel1, QStringLiteral("SSCommand9"), QStringLiteral("Change Axis"));
  SSCommand8 = Touch_Button(SSPanel1, QStringLiteral("SSCommand8"), QStringLiteral("UPDATE"));
  for (QPushButton* b : {SSCommand7, SSCommand9, SSCommand8}) commands->addWidget(b);
  outer->addLayout(commands);
  SSPanel1->adjustSize();

  connect(SSCommand7, &QPushButton::clicked, this, &Pidset::SSCommand7_Click);
  connect(SSCommand9, &QPushButton::clicked, this, &Pidset::SSCommand9_Click);
  connect(SSCommand8, &QPushButton::clicked, this, &Pidset::SSCommand8_Click);

  // The keypad writes each value into its box.
  for (const ServoField field : kServoFields) {
    // The closures hold a bare pointer to the box, which is good only as long as this screen
    // lives; the destructor takes the entries out again.
    QLineEdit* b = box(field);
    st_.services.KEYPAD_TARGETS[Servo_Field_Info(field).code] =
        KeypadTarget{[b](const QString& text) { b->setText(text); }, [b] { return b->text(); }};
  }
}

// Runs before the QWidget base deletes the child boxes, so the keypad table is not left with
// closures on deleted boxes.
Pidset::~Pidset() {
  for (const ServoField field : kServoFields) {
    const auto it = st_.services.KEYPAD_TARGETS.find(Servo_Field_Info(field).code);
    if (it != st_.services.KEYPAD_TARGETS.end()) st_.services.KEYPAD_TARGETS.erase(it);
  }
}

bool Pidset::serial() const {
  return st_.shell.CONTROLLER_TYPE == 3;
}

void Pidset::boxChanged(ServoField field) {
  QLineEdit* b = box(field);
  const QString checked = Servo_Checked(field, b->text(), serial());
  // Rewriting the text fires the signal again and re-enters this method; the chain ends when the
  // check returns its own result unchanged.
  if (checked != b->text()) b->setText(checked);
}

void Pidset::Form_Load() {
  // Without a second axis side the screen opens on axis 0; with DUAL set it opens on whichever
  // axis was current.
  if (st_.shell.machineRecord.DUAL == 0) st_.machine.CURRENT_AXIS = 0;
  Fill_Screen(this);
  showMaximized();
  Paint_Gradient(this, QStringLiteral("V"));
  const MACHINE_RECORD& rec = st_.shell.machineRecord;
  SSCommand9->setEnabled(!(rec.Max_Axis < 2 || rec.Mfg_Number == Build::Site10));
  // The speed factor belongs to no single axis and is filled only here, so an edit to it stays in
  // its box while Change Axis steps through the axes.
  box(ServoField::SpeedFactor)->setText(Servo_Shown(st_, ServoField::SpeedFactor, 0));
  fillAxisBoxes();
}

void Pidset::fillAxisBoxes() {
  const qint16 axis = Axis(st_);
  for (const ServoField field : kServoFields)
    if (field != ServoField::SpeedFactor) box(field)->setText(Servo_Shown(st_, field, axis));
  setWindowTitle(st_.machine.AXIS_NAME[size_t(axis)] + QStringLiteral(" SETTINGS"));
}

// Writes the boxes to the axis CURRENT_AXIS names at this moment, so a caller must store before it
// moves on to another axis.
void Pidset::storeAxis(float velocityFactor) {
  const qint16 axis = Axis(st_);
  for (const ServoField field : kServoFields)
    if (field != ServoField::SpeedFactor)
      Servo_Store(st_, field, axis, box(field)->text(), velocityFactor);
}

void Pidset::Field_Click(ServoField field) {
  Show_Keypad(st_, KeypadRequest(Servo_Field_Info(field).code));
}

void Pidset::SSCommand8_Click() {
  // Stored before VELOCITY_FACTOR is read for the axis values below, so these go in with the
  // factor as it stands after this store.
  Servo_Store(st_, ServoField::SpeedFactor, 0, box(ServoField::SpeedFactor)->text(), 0);
  storeAxis(st_.shell.params.VELOCITY_FACTOR);
  Update_defaults(st_);
  close();
}

void Pidset::SSCommand9_Click() {
  // The speed factor box is stored by UPDATE only; the axis is stored with the factor in
  // force.
  storeAxis(st_.shell.params.VELOCITY_FACTOR);
  Update_defaults(st_);
  // Stepping comes after the store and the save. Done first, it would write the boxes of the old
  // axis into the next one.
  st_.machine.CURRENT_AXIS = Servo_Next_Axis(Axis(st_), st_.shell.machineRecord.Max_Axis);
  fillAxisBoxes();
}

// Drops only what is still in the boxes: axes already stored by Change Axis stay stored, and
// CURRENT_AXIS stays where it was stepped to.
void Pidset::SSCommand7_Click() {
  close();
}

void Pidset::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  sspnlCAPTION->setGeometry(0, 0, width(), 48);
  // The panel takes its final size before it is centred, as the position depends on it: an 800
  // wide panel in a 1280 wide window lands at x = 240.
  SSPanel1->adjustSize();
  SSPanel1->move((width() - SSPanel1->width()) / 2, (height() - SSPanel1->height()) / 2);
}

Pidset* Show_Servo_Settings(Station& st, QWidget* /*opener*/) {
  auto* screen = new Pidset(st);
  // The screen has no parent and is deleted when it closes, so the returned pointer is good only
  // until one of the buttons or the window system closes it.
  screen->setAttribute(Qt::WA_DeleteOnClose);
  screen->Form_Load();
  screen->raise();
  return screen;
}
