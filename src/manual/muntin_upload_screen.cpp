/*
 * Shows one window's muntin upload and lets the operator step through it. The state lives in
 * upload_: a press of MOVE changes it, and sync() then copies its texts and lines to the widgets,
 * which are never read back. Two timers run beside this from the constructor on, one for the axis
 * position, one for the starting prompt. Both ways out, the finished window and MAIN MENU, stop
 * the timers and close the screen.
 */
#include "manual/muntin_upload_screen.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "machine/isa_board.h"
#include "manual/frm_pattern.h"
#include "services/dialogs.h"
#include "services/screens.h"
#include "services/station.h"
#include "services/window_helpers.h"

MuntinDrawing::MuntinDrawing(QWidget* parent) : QWidget(parent) {
  setObjectName("Window_data");
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, Qt::white);
  setPalette(p);
  setMinimumSize(360, 360);
}

void MuntinDrawing::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The shorter side sets one scale for both directions, so the drawing keeps its proportions and
  // stays at the top left of a longer widget.
  const double side = std::min(width(), height());
  painter.scale(side / MuntinUpload::kDrawingSize, side / MuntinUpload::kDrawingSize);
  for (const MuntinLine& l : lines) {
    // The pen width is in logical units and shrinks with the scale, so it is enlarged first: at a
    // side of 360 pixels, 3 * 1440 / 360 = 12 units, which the scale of 0.25 brings back to 3
    // pixels.
    painter.setPen(QPen(WinColor(l.colour), lineWidth * MuntinUpload::kDrawingSize / side));
    painter.drawLine(l.line);
  }
}

Upload_move::Upload_move(Station& st, const MuntinUploadLists& lists, QWidget* parent)
    : QWidget(parent, Qt::Window), st_(st), upload_(lists.outline, lists.muntins) {
  setObjectName("Upload_move");
  setWindowTitle(QStringLiteral(" Halvorn Upload"));
  // close() also deletes the screen, with its child widgets and timers.
  setAttribute(Qt::WA_DeleteOnClose);

  auto* layout = new QHBoxLayout(this);
  Window_data_ = new MuntinDrawing(this);
  layout->addWidget(Window_data_, 2);

  auto* side = new QVBoxLayout;
  layout->addLayout(side, 1);
  auto* properties = new QGroupBox(QStringLiteral("Window Properties"), this);
  auto* boxes = new QVBoxLayout(properties);
  const auto box = [&](const char* name, const QString& text) {
    auto* b = new QLineEdit(text, properties);
    b->setObjectName(name);
    b->setReadOnly(true);
    boxes->addWidget(b);
    return b;
  };
  // These texts stand only until the first sync() replaces them with those of upload_.
  Text1_ = box("Text1", {});
  Text2_ = box("Text2", QStringLiteral("Width="));
  Text3_ = box("Text3", QStringLiteral("Height="));
  Text4_ = box("Text4", QStringLiteral("Number of Muntins="));
  Text5_ = box("Text5", QStringLiteral("Length="));
  Text6_ = box("Text6", QStringLiteral("Spacing="));
  side->addWidget(properties);
  const auto label = [&](const char* name, const QString& text) {
    auto* l = new QLabel(text, this);
    l->setObjectName(name);
    side->addWidget(l);
    return l;
  };
  Label2_ = label("Label2", upload_.Label2);
  Label3_ = label("Label3", {});
  Label4_ = label("Label4", {});
  Label5_ = label("Label5", {});
  // finishWindow() unticks the first six by their position in checks_, so the order of the
  // captions counts.
  for (const char* caption : {"INDEX PLATES", "REAR CLAMP", "LEFT CLAMP", "RIGHT CLAMP",
                              "HIGH PRESSURE", "HEAT PLATES", "FEED"}) {
    auto* c = new QCheckBox(QString::fromLatin1(caption), this);
    c->setObjectName(QString::fromLatin1(caption).replace(u' ', u'_'));
    checks_ << c;
    side->addWidget(c);
  }
  QPushButton* move = Touch_Button(this, "UPload_go", QStringLiteral("MOVE"));
  connect(move, &QPushButton::clicked, this, &Upload_move::UPload_go_Click);
  side->addWidget(move);
  QPushButton* menu = Touch_Button(this, "MAIN_MENU", QStringLiteral("MAIN MENU"));
  connect(menu, &QPushButton::clicked, this, &Upload_move::MAIN_MENU_Click);
  side->addWidget(menu);
  side->addStretch(1);

  Timer1_ = new QTimer(this);
  Timer1_->setObjectName("Timer1");
  Timer1_->setInterval(50);
  connect(Timer1_, &QTimer::timeout, this, &Upload_move::Timer1_Timer);
  Timer2_ = new QTimer(this);
  Timer2_->setObjectName("Timer2");
  Timer2_->setInterval(1000);
  connect(Timer2_, &QTimer::timeout, this, &Upload_move::Timer2_Timer);
  Timer1_->start();
  Timer2_->start();
}

Upload_move::~Upload_move() = default;  // nothing to release when the screen unloads

// Label4_ is left out because Timer1_Timer() alone writes it after the constructor. The drawing's
// lines are replaced as a whole, so a line added by a double click goes away here.
void Upload_move::sync() {
  Text1_->setText(upload_.Text1);
  Text2_->setText(upload_.Text2);
  Text3_->setText(upload_.Text3);
  Text4_->setText(upload_.Text4);
  Text5_->setText(upload_.Text5);
  Text6_->setText(upload_.Text6);
  Label2_->setText(upload_.Label2);
  Label3_->setText(upload_.Label3);
  Label5_->setText(upload_.Label5);
  Window_data_->lines = upload_.drawn;
  Window_data_->update();
}

void Upload_move::UPload_go_Click() {
  st_.scripts.LOAD_ACK = 0;
  const Parameters& p = st_.shell.params;
  // Metric at any non-zero METRIC: the options screen's units button sets it to -1.
  const bool finished = upload_.move(p.METRIC != 0, p.UNIT_FACTOR);
  sync();
  if (finished) finishWindow();
}

void Upload_move::finishWindow() {
  for (int i = 0; i < 6; ++i) {
    checks_[i]->setChecked(false);
    checks_[i]->setStyleSheet(QStringLiteral("color: black;"));
  }
  st_.services.MSG_ANSWER = qint16(MsgBox(
      st_.dialogs(), QStringLiteral("Window ") + upload_.windowName + QStringLiteral(" Finished"),
      msgbox::OkOnly, QStringLiteral("Window Completed")));
  setEnabled(false);
  hide();
  showMainMenu();
  Timer1_->stop();
  Timer2_->stop();
  close();
}

// Finds the menu by object name among the top-level windows; when none has that name, nothing is
// shown and the caller still closes its screen.
void Upload_move::showMainMenu() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->objectName() != QLatin1String("Main_menu")) continue;
    w->setEnabled(true);
    w->show();
    w->raise();
  }
}

void Upload_move::MAIN_MENU_Click() {
  setEnabled(false);
  hide();
  showMainMenu();
  Timer1_->stop();
  Timer2_->stop();
  close();
}

void Upload_move::Timer2_Timer() {
  if (!firstTick_) return;
  firstTick_ = false;
  // Stored in upload_ as well as in the label, or the next sync() would put the older text back.
  upload_.Label3 = QStringLiteral("Press Move to Start");
  Label3_->setText(upload_.Label3);
}

void Upload_move::Timer1_Timer() {
  // While the single-position screen is in view it shows the position itself.
  if (QWidget* manual = Open_Station_Window(st_, QStringLiteral("Manual_Position")))
    if (manual->isVisible()) return;
  if (st_.shell.DEMO != 0) return;
  const int ca = qBound(0, int(st_.machine.CURRENT_AXIS), 3);
  const qint32 count = Read_ENCODER(st_, qint16(ca)).value_or(0);
  // haveCount_ lets the first reading through even when it is 0, which is also the starting value
  // of lastCount_.
  if (haveCount_ && count == lastCount_) return;
  haveCount_ = true;
  lastCount_ = count;
  const Parameters& p = st_.shell.params;
  // A STEPINCH of 0 counts as 1, to avoid a division by zero. With STEPINCH 1000 and MAXDIM 10, a
  // count of -4000 gives -4 + 10 = 6 inches.
  const double scale = p.STEPINCH[size_t(ca)] != 0 ? p.STEPINCH[size_t(ca)] : 1;
  const double position = count / scale + p.MAXDIM[size_t(ca)];
  Label4_->setText(Muntin_Position_Text(position, p.METRIC != 0, p.UNIT_FACTOR));
}

void Upload_move::mouseDoubleClickEvent(QMouseEvent*) {
  Window_data_->lineWidth = 100;
  Window_data_->lines << MuntinLine{QLineF(1, 1, 3, 5), wincolor::Red};
  Window_data_->update();
}

// The screen has no parent and is deleted when it closes, so the returned reference holds only
// until then.
Upload_move& Open_Muntin_Upload(Station& st, const MuntinUploadLists& lists) {
  auto* screen = new Upload_move(st, lists);
  Mark_Station_Screen(*screen, st);
  screen->show();
  return *screen;
}
