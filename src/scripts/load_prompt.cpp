/*
 * Builds the prompt window and turns the operator's clicks and keys into flags in the station's
 * shared state. Nothing is returned or signalled: the homing loop shows the window without
 * blocking, scrolls `text1` itself and polls the machine state between delays. Of the flags set
 * here, that loop tests the axis halt, so the button ends the wait.
 */
#include "scripts/load_prompt.h"

#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "services/station.h"

frmLOAD_MACHINE::frmLOAD_MACHINE(Station& st, QWidget* parent) : QDialog(parent), st_(st) {
  setObjectName("frmLOAD_MACHINE");
  setWindowTitle("VRO2");
  setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint |
                 Qt::WindowStaysOnTopHint);
  setAttribute(Qt::WA_DeleteOnClose, false);
  setStyleSheet("frmLOAD_MACHINE { background: rgb(192,192,192); }");
  resize(640, 360);

  QFont big("MS Sans Serif", 36);
  big.setBold(true);
  big.setItalic(true);
  Label1 = new QLabel("LOAD", this);
  Label1->setObjectName("Label1");
  Label2 = new QLabel("MACHINE!", this);
  Label2->setObjectName("Label2");
  for (QLabel* l : {Label1, Label2}) {
    l->setFont(big);
    l->setAlignment(Qt::AlignCenter);
  }
  // The homing loop drops one character per pass and loads its message when exactly two blanks are
  // left, so four blanks here bring it up on the third pass.
  text1 = new QLineEdit("    ", this);
  text1->setObjectName("text1");
  text1->setReadOnly(true);
  QFont textFont("Arial", 10);
  textFont.setBold(true);
  text1->setFont(textFont);
  SSCommand1 = new QPushButton(this);
  SSCommand1->setObjectName("SSCommand1");
  SSCommand1->setMinimumHeight(60);
  // Pressed on the screen only: as the window's default button it took the Enter that
  // acknowledges the load, and halted the axis whose homing waits for that load.
  SSCommand1->setAutoDefault(false);
  SSPanel1 = new QFrame(this);
  SSPanel1->setObjectName("SSPanel1");
  auto* panelLayout = new QVBoxLayout(SSPanel1);
  panelLayout->addWidget(new QLabel("  REQUIRED STICK LENGTH", SSPanel1));
  Text2 = new QLineEdit(SSPanel1);
  Text2->setObjectName("Text2");
  panelLayout->addWidget(Text2);
  SSPanel1->hide();

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Label1);
  layout->addWidget(Label2);
  layout->addWidget(text1);
  layout->addWidget(SSPanel1);
  layout->addWidget(SSCommand1);

  connect(SSCommand1, &QPushButton::clicked, this, [this] {
    MachineState& m = st_.machine;
    // CURRENT_AXIS is clamped because it indexes a four-entry array.
    m.AXIS_HALT[size_t(std::clamp<int>(m.CURRENT_AXIS, 0, 3))] = 1;
    st_.scripts.LOAD_ACK = 1;
    m.motion.INPUT_STATE[1] = -1;
  });
  // Keys reach the window before its controls.
  for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
  installEventFilter(this);

  // On a 1920 by 1080 screen this gives 959 - 319 = 640 and 539 - 179 = 360.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->geometry().center() - rect().center());
}

void frmLOAD_MACHINE::mousePressEvent(QMouseEvent* event) {
  st_.scripts.LOAD_ACK = 1;
  QDialog::mousePressEvent(event);
}

// Only observes: the base class's result lets the key go on to its control.
bool frmLOAD_MACHINE::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) keyPressed(static_cast<QKeyEvent*>(event)->key());
  return QDialog::eventFilter(watched, event);
}

void frmLOAD_MACHINE::keyPressed(int key) {
  const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
  // Any key other than Enter takes the acknowledgement back.
  st_.machine.motion.INPUT_STATE[1] = enter ? -1 : 0;
}
