/*
 * Builds and runs the operator's message and progress window, and the modal questions asked
 * through it. The loaded window is held in st.services.OPTMSG.window: OPTMSG hands it out or loads
 * a new one, and Unload takes it out again. A modal message goes through st.dialogs().ask, whose
 * callback gets a window, sets it up with a Prepare function and blocks in Show_Modal until a
 * button stores DIALOG_RESULT and unloads the window. While a window waits, freeWindow hides it
 * from other users, so a second message is stacked over it through under_. Script errors use the
 * same ask route but end in a picture dialog or a message box.
 */
#include "services/vromsg.h"

#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMessageBox>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>

#include "services/logs.h"
#include "services/station.h"
#include "services/text.h"
#include "services/vromsg_drawing.h"
#include "services/window_helpers.h"

namespace {

// The window was laid out in twips; 15 twips make a pixel at the usual 96 dpi.
constexpr int tw(int twips) {
  // Integer division drops the remainder: 3020 twips become 201 pixels.
  return twips / 15;
}
QRect twRect(int left, int top, int width, int height) {
  return QRect(tw(left), tw(top), tw(width), tw(height));
}

// Sets both palette roles because plain widgets paint their background with Window and text fields
// with Base.
void fill(QWidget* w, quint32 bgr) {
  w->setAutoFillBackground(true);
  QPalette pal = w->palette();
  pal.setColor(QPalette::Window, WinColor(bgr));
  pal.setColor(QPalette::Base, WinColor(bgr));
  w->setPalette(pal);
}

QRect screenRect() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

// Both are in twips and need tw() before use as pixels. The button top also limits the caption
// area in layoutCaption, so moving the buttons moves the caption's lower edge with them.
constexpr int kPanelHeight = 3020;
constexpr int kButtonTop = 2040;

}  // namespace

CaptionPanel::CaptionPanel(const QString& text, QWidget* parent) : QFrame(parent), text_(text) {}

void CaptionPanel::setText(const QString& text) {
  text_ = text;
  update();
}

void CaptionPanel::setAlignment(Qt::Alignment alignment) {
  alignment_ = alignment;
  update();
}

void CaptionPanel::setTextArea(const QRect& area) {
  area_ = area;
  update();
}

void CaptionPanel::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::WindowText));
  painter.setFont(font());
  // Until setTextArea has been called the area is a null rectangle, and the text then uses the
  // whole inside of the frame.
  const QRect area = area_.isValid() ? area_ : contentsRect();
  painter.drawText(area, int(alignment_) | Qt::TextWordWrap, text_);
}

void Check_Homing_Scale(Station& st) {
  // The axis number is clamped to 0 to 3 before it indexes the parameter arrays; a negative one
  // checks axis 0.
  const size_t axis = size_t(std::clamp<int>(st.machine.CURRENT_AXIS, 0, 3));
  Parameters& p = st.shell.params;
  if (p.STEPINCH[axis] == 0) {
    p.STEPINCH[axis] = 383.9f;
    Write_Error_Log(st, QStringLiteral("STEPINCH change to 383.9,tmrhome"));
  }
  if (p.MAXDIM[axis] == 0) {
    p.MAXDIM[axis] = 100;
    Write_Error_Log(st, QStringLiteral("Maxdim change to 100,tmrhome"));
  }
}

QColor WinColor(quint32 bgr) {
  // Red is in the lowest byte: 65535 (0x00FFFF) gives red 255, green 255, blue 0, which is yellow.
  return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

frmOPTMSG::frmOPTMSG(Station& st, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), st_(st) {
  setObjectName("frmOPTMSG");
  setWindowTitle(kProgramTitle);
  resize(tw(11280), tw(4005));
  setBackColor(wincolor::Grey, false);

  SSFrame1 = new QFrame(this);
  SSFrame1->setObjectName("SSFrame1");
  SSFrame1->setGeometry(twRect(80, 120, 11050, 3740));
  SSFrame1->setFrameShape(QFrame::Box);
  SSFrame1->setLineWidth(2);
  setFrameColor(wincolor::Grey);

  SSPanel1 = new CaptionPanel("OPTIMIZING!", SSFrame1);
  SSPanel1->setObjectName("SSPanel1");
  SSPanel1->setGeometry(twRect(60, 240, 10940, kPanelHeight));
  SSPanel1->setFrameShape(QFrame::Panel);
  SSPanel1->setFrameShadow(QFrame::Raised);
  SSPanel1->setLineWidth(2);
  SSPanel1->setFont(QFont("Arial", 18, QFont::Bold));
  fill(SSPanel1, wincolor::LightGrey);
  setWarningStyle(false);
  // This already runs layoutCaption, while the buttons and viewers are still null. It works
  // because `false` does not touch SSCommand1 and layoutCaption skips null viewers; passing true
  // here would need the buttons to be created first.
  setTwoButtons(false);

  ProgressBar = new QProgressBar(SSPanel1);
  ProgressBar->setObjectName("ProgressBar");
  ProgressBar->setGeometry(twRect(360, 2160, 9975, 375));
  ProgressBar->setRange(0, 100);
  ProgressBar->setValue(0);

  const QFont buttonFont("Arial", 16, QFont::Bold);
  SSCommand1 = new QPushButton("OK", SSPanel1);
  SSCommand1->setObjectName("SSCommand1");
  SSCommand1->setGeometry(twRect(6240, kButtonTop, 2175, 735));
  SSCommand1->setFont(buttonFont);
  SSCommand1->hide();
  SSCommand2 = new QPushButton("NO", SSPanel1);
  SSCommand2->setObjectName("SSCommand2");
  SSCommand2->setGeometry(twRect(2280, kButtonTop, 2175, 735));
  SSCommand2->setFont(buttonFont);
  SSCommand2->hide();
  connect(SSCommand1, &QPushButton::clicked, this, &frmOPTMSG::okClicked);
  connect(SSCommand2, &QPushButton::clicked, this, &frmOPTMSG::noClicked);

  // The i-th entries of these tables belong together: position, viewer member, name box member and
  // object names. The loop stores the new widgets through the member addresses, so the order must
  // stay the same in all of them.
  const int drawingLeft[] = {360, 7800, 6360, 9240};
  DrawingViewer** viewers[] = {&DXF1, &DXF2, &DXF3, &DXF4};
  QLineEdit** names[] = {&txtPARTA, &txtPARTB, &txtPARTC, &txtPARTD};
  const char* viewerNames[] = {"DXF1", "DXF2", "DXF3", "DXF4"};
  const char* nameBoxes[] = {"txtPARTA", "txtPARTB", "txtPARTC", "txtPARTD"};
  for (int i = 0; i < 4; ++i) {
    DrawingViewer* viewer = Make_Drawing_Viewer(st_, SSPanel1);
    viewer->setObjectName(viewerNames[i]);
    viewer->setGeometry(twRect(drawingLeft[i], 240, 1400, 1500));
    viewer->hide();
    *viewers[i] = viewer;
    auto* name = new QLineEdit(SSPanel1);
    name->setObjectName(nameBoxes[i]);
    name->setGeometry(twRect(drawingLeft[i], 1760, 1400, 300));
    name->setAlignment(Qt::AlignCenter);
    name->setReadOnly(true);
    name->setFont(QFont("Arial", 9, QFont::Bold));
    fill(name, wincolor::DrawingGrey);
    name->hide();
    *names[i] = name;
  }

  txtSTATS = new QTextEdit(SSFrame1);
  txtSTATS->setObjectName("txtSTATS");
  txtSTATS->hide();
  Label1 = new QLabel(SSFrame1);
  Label1->setObjectName("Label1");
  Label1->setGeometry(twRect(360, 3360, 6000, 300));
  Label1->hide();
  Label2 = new QLabel(SSPanel1);
  Label2->setObjectName("Label2");
  Label2->setGeometry(twRect(6240, 2040, 4000, 300));
  Label2->hide();

  tmrHOME = new QTimer(this);
  tmrHOME->setObjectName("tmrHOME");
  tmrHOME->setSingleShot(true);
  tmrHOME->setInterval(50);
  // The homings of the machine layer wait for their axis themselves while they show this
  // window (Homing_Wait): the tick only checks the current axis's scale and travel.
  connect(tmrHOME, &QTimer::timeout, this, [this] {
    tmrHOME->stop();
    Check_Homing_Scale(st_);
  });

  const QRect screen = screenRect();
  move(screen.x() + (screen.width() - width()) / 2, screen.y() + (screen.height() - height()) / 2);
  tmrHOME->start();
}

void frmOPTMSG::setBackColor(quint32 bgr, bool gradient) {
  backColor_ = bgr;
  gradient_ = gradient;
  // The flat colour goes into the palette even with a gradient; paintEvent then covers it with the
  // ramp.
  fill(this, bgr);
  update();
}

void frmOPTMSG::setFrameColor(quint32 bgr) {
  frameColor_ = bgr;
  fill(SSFrame1, bgr);
}

void frmOPTMSG::setWarningStyle(bool on) {
  warning_ = on;
  QPalette pal = SSPanel1->palette();
  // CaptionPanel draws its text with this WindowText colour. The palette is a copy of the panel's
  // own, so its background colour is kept.
  pal.setColor(QPalette::WindowText, on ? WinColor(wincolor::Red) : QColor(Qt::black));
  SSPanel1->setPalette(pal);
  SSPanel1->setFrameShadow(on ? QFrame::Sunken : QFrame::Raised);
  SSPanel1->setLineWidth(on ? 4 : 2);
}

void frmOPTMSG::setTwoButtons(bool on) {
  twoButtons_ = on;
  // Puts OK back beside NO in case centreOkButton moved it. Showing the NO button is left to the
  // caller.
  if (on) SSCommand1->move(tw(6240), tw(kButtonTop));
  layoutCaption();
}

void frmOPTMSG::layoutCaption() {
  // The caption stays above the buttons; with two it keeps to the top of the panel.
  SSPanel1->setAlignment(twoButtons_ ? (Qt::AlignHCenter | Qt::AlignTop) : Qt::AlignCenter);
  int left = tw(120), right = SSPanel1->width() - tw(120);
  for (DrawingViewer* viewer : {DXF1, DXF2, DXF3, DXF4}) {
    // isHidden is asked instead of isVisible because the layout runs before the window is shown,
    // when isVisible is still false for a viewer that will appear with it.
    if (!viewer || viewer->isHidden()) continue;
    // A drawing left of the panel's middle pushes the left edge in, any other the right edge. The
    // panel is 729 pixels wide: DXF1 ends at 116, so the text starts at 124; DXF2 starts at 520,
    // so it ends before 512.
    if (viewer->geometry().center().x() < SSPanel1->width() / 2)
      left = qMax(left, viewer->geometry().right() + tw(120));
    else
      right = qMin(right, viewer->geometry().left() - tw(120));
  }
  SSPanel1->setTextArea(QRect(left, tw(120), right - left, tw(kButtonTop) - tw(160)));
}

void frmOPTMSG::centreOkButton() {
  SSCommand1->move((SSPanel1->width() - SSCommand1->width()) / 2, tw(kButtonTop));
}

bool frmOPTMSG::isTopmost() const {
  return windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

void frmOPTMSG::Show_Modal() {
  // Set before exec, whose nested event loop can run code that calls OPTMSG; that code must find
  // this window taken.
  waiting_ = true;
  // The window can be deleted while exec runs, so the flag is cleared only if the object still
  // exists.
  const QPointer<frmOPTMSG> self(this);
  exec();
  if (self) waiting_ = false;
}

void frmOPTMSG::Unload() {
  unloaded_ = true;
  // Only the current window changes the pointer, so closing one that lies underneath leaves the
  // upper one loaded. The unloaded_ test is needed because a closed window stays alive until its
  // deferred deletion, and its QPointer is not null until then.
  if (st_.services.OPTMSG.window == this)
    st_.services.OPTMSG.window = under_ && !under_->unloaded_ ? under_.data() : nullptr;
  tmrHOME->stop();
  // Ends the exec of Show_Modal, so DIALOG_RESULT must be set before Unload is called.
  done(QDialog::Accepted);
  hide();
  // The window itself goes when the event loop gets back to it, which a run that cuts a whole
  // list inside one call (homing each stock under this window) reaches only at the list's end:
  // its on-screen window and drawing surface go now, so closed windows hold next to nothing.
  destroy();
  // Deletion is deferred because Unload runs inside the clicked signal of a button that this
  // window owns.
  deleteLater();
}

void frmOPTMSG::setVisible(bool visible) {
  // Runs before the base call because changing a window flag hides a window in Qt; done after
  // showing, it would make the window vanish again.
  if (visible && !isVisible()) activate();
  QDialog::setVisible(visible);
}

void frmOPTMSG::activate() {
  tmrHOME->start();
  const QRect screen = screenRect();
  // Network-update progress sits low on the screen and lets the operator work above it.
  const bool updating = SSPanel1->text().contains("Updating");
  if (updating)
    move(screen.x() + (screen.width() - width()) / 2,
         screen.y() + screen.height() - int((screen.height() - height()) / 1.25));
  setWindowFlag(Qt::WindowStaysOnTopHint, !updating);
}

void frmOPTMSG::paintEvent(QPaintEvent* event) {
  if (!gradient_) {
    QDialog::paintEvent(event);
    return;
  }
  QPainter painter(this);
  QLinearGradient ramp(0, 0, 0, height());
  ramp.setColorAt(0, WinColor(backColor_));
  ramp.setColorAt(1, WinColor(Darken_Color(backColor_)));
  painter.fillRect(rect(), ramp);
}

void frmOPTMSG::okClicked() {
  // The result is the caption as displayed, thus without the warning mark that Prepare_VROMSG
  // removed.
  st_.services.DIALOG_RESULT = SSPanel1->text();
  Unload();
}

void frmOPTMSG::noClicked() {
  st_.services.DIALOG_RESULT = "7";
  Unload();
}

namespace {

// The loaded window that direct users may work on: not one that waits for the operator.
frmOPTMSG* freeWindow(Station& st) {
  // Empty when nothing is loaded or when the loaded object is not a frmOPTMSG.
  auto* window = qobject_cast<frmOPTMSG*>(st.services.OPTMSG.window.data());
  return window && !window->waitingForAnswer() ? window : nullptr;
}

}  // namespace

frmOPTMSG& OPTMSG(Station& st) {
  if (frmOPTMSG* window = freeWindow(st)) return *window;
  // Created without a parent, so nothing else deletes it: it lives until its Unload.
  auto* fresh = new frmOPTMSG(st);
  // Must be read before the pointer is overwritten below. It is null when no window was loaded,
  // otherwise the one waiting for its answer.
  fresh->under_ = qobject_cast<frmOPTMSG*>(st.services.OPTMSG.window.data());
  st.services.OPTMSG.window = fresh;
  return *fresh;
}

bool OPTMSG_Loaded(Station& st) {
  return freeWindow(st) != nullptr;
}

void OPTMSG_Unload(Station& st) {
  // A message waiting for the operator is closed by its own buttons only.
  if (frmOPTMSG* window = freeWindow(st)) window->Unload();
}

namespace {

// A drawing and its name box on the message window. Build 25 names its dies after the
// first two parts of the part name.
void showDrawing(Station& st, DrawingViewer& viewer, QLineEdit& nameBox, const QString& name) {
  // An empty name leaves the viewer and its name box as they are.
  if (name.isEmpty()) return;
  viewer.show();
  nameBox.show();
  nameBox.setText(name);
  // For "AB-12-X" this build opens the drawing "AB-12", while the name box still shows the full
  // name.
  const QString drawing = st.shell.machineRecord.Mfg_Number == Build::Site25
                              ? EXTRACT(name, 1, "-") + "-" + EXTRACT(name, 2, "-")
                              : name;
  Show_Die_Drawing(st, viewer, drawing);
}

}  // namespace

void Prepare_VROMSG(Station& st, frmOPTMSG& window, QString& msg, quint32 fCOLOR,
                    const QString& DXF1_NAME, const QString& DXF2_NAME) {
  window.setBackColor(fCOLOR, true);
  if (msg.startsWith('*')) {
    window.setWarningStyle(true);
    // Takes out all asterisks, not just the leading one: "*STOP*" becomes "STOP".
    msg = Remove_BYTE(msg, "*");
  }
  // OPTMSG may have handed out a window that was showing progress, and the bar lies in the same
  // strip of the panel as the buttons.
  window.ProgressBar->hide();
  window.SSCommand1->show();
  window.SSPanel1->setText(msg);
  window.setFrameColor(fCOLOR);
  if (msg.toUpper().contains("MEASURE PART")) {
    window.SSCommand2->show();
    window.setTwoButtons(true);
  } else {
    window.centreOkButton();
  }
  showDrawing(st, *window.DXF1, *window.txtPARTA, DXF1_NAME);
  showDrawing(st, *window.DXF2, *window.txtPARTB, DXF2_NAME);
  // Laid out again because the drawings have only now been shown; the layout inside setTwoButtons
  // did not know of them.
  window.layoutCaption();
}

QString VROMSG(Station& st, QString& msg, quint32 fCOLOR, const QString& DXF1_NAME,
               const QString& DXF2_NAME) {
  // Keeps the leading "*" for Prepare_VROMSG, which chooses the warning look by it, while the
  // request and the caller get the text without it.
  const QString original = msg;
  if (msg.startsWith('*')) msg = Remove_BYTE(msg, "*");  // also when no window is shown
  const bool twoButtons = msg.toUpper().contains("MEASURE PART");
  DialogRequest request{"VROMSG", msg, {}, twoButtons ? msgbox::YesNo : msgbox::OkOnly, {}};
  QString shown = msg;
  const DialogReply reply = st.dialogs().ask(request, [&] {
    frmOPTMSG& window = OPTMSG(st);
    QString text = original;
    Prepare_VROMSG(st, window, text, fCOLOR, DXF1_NAME, DXF2_NAME);
    // Cleared so that an answer left by an earlier dialog cannot be read as this one's.
    st.services.DIALOG_RESULT.clear();
    window.Show_Modal();
    const QString answer = st.services.DIALOG_RESULT;
    return DialogReply{answer == "7" ? msgbox::No : msgbox::Ok, answer};
  });
  // The reply code, not the window's text, decides the result, so a reply given without the window
  // ends the same way. NO counts only when it was offered; a code that fits neither case leaves
  // the result empty.
  if (reply.code == msgbox::No && twoButtons)
    st.services.DIALOG_RESULT = "7";
  else if (reply.code == msgbox::Ok || reply.code == msgbox::Yes)
    st.services.DIALOG_RESULT = shown;
  else
    st.services.DIALOG_RESULT.clear();
  return st.services.DIALOG_RESULT;
}

void Prepare_Message_Caption(Station&, frmOPTMSG& window, const QString& text) {
  // The window may be a reused one, so what progress or an earlier message left on it is hidden
  // here.
  window.ProgressBar->hide();
  window.SSCommand1->show();
  window.SSPanel1->setText(text);
  window.setFrameColor(wincolor::Green);
  window.centreOkButton();
  window.txtPARTA->hide();
  window.txtPARTB->hide();
}

void Show_Message_Caption(Station& st, const QString& text) {
  const DialogReply reply =
      st.dialogs().ask({"Show_Message_Caption", text, {}, msgbox::OkOnly, {}}, [&] {
        frmOPTMSG& window = OPTMSG(st);
        Prepare_Message_Caption(st, window, text);
        window.Show_Modal();
        return DialogReply{msgbox::Ok, st.services.DIALOG_RESULT};
      });
  // With another reply DIALOG_RESULT keeps what it held, unlike in VROMSG, which clears it.
  if (reply.code == msgbox::Ok) st.services.DIALOG_RESULT = text;
}

qint16 ERROR_MSGBOX(Station& st, QString& text) {
  ServicesState& s = st.services;
  if (text.isEmpty()) {
    s.ERROR_PICTURE.clear();
    s.SCRIPT_ERROR_TEXT.clear();
  } else if (!text.contains('*')) {
    s.SCRIPT_ERROR_TEXT = text;
  } else {
    // Changes the caller's own string: "* E 12" is "E12" afterwards and names E12.jpg and E12.txt.
    // SCRIPT_ERROR_TEXT then holds the path of the text file, not its words; a path that childPath
    // refuses becomes empty.
    text.remove('*');
    text.remove(' ');
    // The code comes from a script line: it names a file inside the ERROR folder only.
    s.ERROR_PICTURE = st.files.childPath("ERROR", text + ".jpg").value_or(QString());
    s.SCRIPT_ERROR_TEXT = st.files.childPath("ERROR", text + ".txt").value_or(QString());
  }
  const DialogReply reply =
      st.dialogs().ask({"ERROR_MSGBOX", s.SCRIPT_ERROR_TEXT, {}, msgbox::RetryCancel, {}}, [&] {
        // A registered picture dialog takes precedence; the message box is the fallback.
        if (s.showErrorPicture) return DialogReply{s.showErrorPicture(st), {}};
        QMessageBox box(QMessageBox::Critical, kProgramTitle, s.SCRIPT_ERROR_TEXT,
                        QMessageBox::Retry | QMessageBox::Abort);
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
        // Closing the box in any way other than Retry counts as Abort.
        return DialogReply{box.exec() == QMessageBox::Retry ? msgbox::Retry : msgbox::Abort, {}};
      });
  s.MSG_ANSWER = qint16(reply.code);
  return s.MSG_ANSWER;
}
