/*
 * Shows a modal screen with the name about to be logged in and turns the operator's choice into a
 * bool. Confirm_Login hands the request to the station's dialogs along with a function that builds
 * and runs the screen. The buttons, Escape and the close box all end in answer(), which stores the
 * choice in Canceled and hides the window. Hiding ends exec(), after which Canceled is read.
 */
#include "services/login_confirm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>

#include "services/station.h"
#include "services/vromsg.h"
#include "services/window_helpers.h"

namespace {
constexpr int tw(int twips) {
  // Twips to pixels at 96 dpi, where 1440 twips per inch make 15 per pixel; the width 8475 becomes
  // 565. The division drops any remainder.
  return twips / 15;
}
}  // namespace

frmIDDisplay::frmIDDisplay(Station& st, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint) {
  setObjectName("frmIDDisplay");
  setWindowTitle("Verify ID");
  setFixedSize(tw(8475), tw(3255));
  setFont(QFont("Arial", 10, QFont::Bold));
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    // The screen's own offset is added because a primary screen need not start at 0, 0 in the
    // desktop's coordinates.
    const QRect r = screen->geometry();
    move(r.x() + (r.width() - width()) / 2, r.y() + (r.height() - height()) / 2);
  }

  imgCutter = new QLabel(this);
  imgCutter->setObjectName("imgCutter");
  imgCutter->setGeometry(tw(120), tw(120), tw(3015), tw(3015));
  imgCutter->setScaledContents(true);
  const QString picture = st.files.path("cutter.bmp");
  const QPixmap pixmap(picture);
  // The picture is optional: if the file is missing or cannot be decoded, the label is hidden and
  // the rest of the layout stays put.
  if (QFileInfo(picture).isFile() && !pixmap.isNull())
    imgCutter->setPixmap(pixmap);
  else
    imgCutter->hide();

  Label1 = new QLabel("You are about to log in as:", this);
  Label1->setObjectName("Label1");
  Label1->setFont(QFont("Arial", 12, QFont::Bold));
  Label1->setGeometry(tw(3360), tw(360), tw(4095), tw(375));
  lblName = new QLabel(this);
  lblName->setObjectName("lblName");
  lblName->setAlignment(Qt::AlignCenter);
  lblName->setFont(QFont("Arial", 11, QFont::Bold));
  lblName->setGeometry(tw(3240), tw(960), tw(5055), tw(495));

  const QFont buttonFont("Arial", 12, QFont::Bold);
  cmdOK = new QPushButton("&OK", this);
  cmdOK->setObjectName("cmdOK");
  cmdOK->setFont(buttonFont);
  cmdOK->setGeometry(tw(3720), tw(1920), tw(1695), tw(1095));
  cmdCancel = new QPushButton("&Cancel", this);
  cmdCancel->setObjectName("cmdCancel");
  cmdCancel->setFont(buttonFont);
  cmdCancel->setGeometry(tw(6000), tw(1920), tw(1695), tw(1095));
  // The argument means canceled, so OK passes false and Cancel passes true.
  connect(cmdOK, &QPushButton::clicked, this, [this] { answer(false); });
  connect(cmdCancel, &QPushButton::clicked, this, [this] { answer(true); });
}

void frmIDDisplay::answer(bool canceled) {
  // Must be set before hide(), which lets exec() return to the code that reads it. Canceled starts
  // as false, so each way out that means no has to come through here with true.
  Canceled = canceled;
  hide();  // ends a modal show
  QCoreApplication::processEvents();
}

void frmIDDisplay::reject() {
  // QDialog::reject() is not called; the dialog's result code is unused and only Canceled counts.
  answer(true);
}

void frmIDDisplay::closeEvent(QCloseEvent* event) {
  // answer() hides the window, so a close that arrives afterwards skips this branch and is handled
  // by QDialog.
  if (isVisible()) {
    // The close box counts as Cancel; the screen stays loaded for the caller to read.
    event->ignore();
    answer(true);
    return;
  }
  QDialog::closeEvent(event);
}

void frmIDDisplay::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  update();
}

void frmIDDisplay::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The ramp spans the window's full height, from light grey at the top to its darkened shade at
  // the bottom.
  QLinearGradient ramp(0, 0, 0, height());
  ramp.setColorAt(0, WinColor(wincolor::LightGrey));
  ramp.setColorAt(1, WinColor(Darken_Color(wincolor::LightGrey)));
  painter.fillRect(rect(), ramp);
}

bool Confirm_Login(Station& st, const QString& name) {
  const DialogReply reply =
      st.dialogs().ask({"frmIDDisplay", name, "Verify ID", msgbox::OkCancel, {}}, [&] {
        // The window lives only inside this function, so the answer is copied into the reply
        // before the window is destroyed.
        frmIDDisplay window(st);
        window.lblName->setText(name);
        window.exec();
        return DialogReply{window.Canceled ? msgbox::Cancel : msgbox::Ok, {}};
      });
  // A reply with any code other than Ok counts as not confirmed.
  return reply.code == msgbox::Ok;
}
