/*
 * Shows the splash while the start-up sequence runs, then hands over to the main menu. Form_Load
 * passes this window to Startup_Load as its view, and the sequence calls back to show the version,
 * the product name or a picture. Only a result of Continue starts the one-second timer, whose tick
 * loads the menu and closes the splash. Each change of size or of the name's visibility leads back
 * to placeLabels.
 */
#include "app/splash.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include "app/wiring.h"
#include "services/station.h"

namespace {
// The screen's size: 6225 x 4350 twips at 15 twips per pixel.
constexpr int kWidth = 415;
constexpr int kHeight = 290;
constexpr int kStatusBarHeight = 20;
constexpr int kVersionAboveStatusBar = 20;  // 300 twips
}  // namespace

Startup::Startup(Station& st) : st_(st) {
  setObjectName("Startup");
  setWindowFlags(Qt::FramelessWindowHint | Qt::Tool);
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, Qt::white);
  setPalette(p);
  // The window is still hidden, so Qt holds the resize event back until it is shown; placeLabels,
  // which needs the labels made below, does not run yet.
  resize(kWidth, kHeight);

  const char* words[] = {"Norvik", "Line", "Manager"};
  QFont nameFont = font();
  nameFont.setPointSize(24);
  nameFont.setBold(true);
  nameFont.setItalic(true);
  for (int i = 0; i < 3; ++i) {
    auto* label = new QLabel(words[i], this);
    label->setObjectName(QString("Label%1").arg(i + 1));
    label->setFont(nameFont);
    label->setStyleSheet("color: #000080; background: transparent;");
    label->setAlignment(Qt::AlignCenter);
    label->hide();
    nameLabels_[i] = label;
  }
  lblProgramVersion_ = new QLabel("VERSION", this);
  lblProgramVersion_->setObjectName("lblProgramVersion");
  QFont versionFont = font();
  versionFont.setPointSize(12);
  versionFont.setBold(true);
  lblProgramVersion_->setFont(versionFont);
  lblProgramVersion_->setAlignment(Qt::AlignCenter);
  lblProgramVersion_->setStyleSheet("background: transparent;");

  StatusBar1_ = new QWidget(this);
  StatusBar1_->setObjectName("StatusBar1");
  StatusBar1_->hide();

  timer1_.setObjectName("Timer1");
  timer1_.setSingleShot(true);
  timer1_.setInterval(1000);
  connect(&timer1_, &QTimer::timeout, this, &Startup::Timer1_Timer);
  placeLabels();
}

StartupEnd Startup::Form_Load(SingleInstance& instance) {
  const StartupEnd end = Startup_Load(st_, instance, this);
  if (end == StartupEnd::Continue) timer1_.start();
  return end;
}

void Startup::Timer1_Timer() {
  timer1_.stop();
  // The menu is loaded before the close, so the splash stays up until Load_Main_Menu returns.
  mainMenu_ = Load_Main_Menu(st_);
  close();
}

void Startup::showSplash(const QString& version) {
  lblProgramVersion_->setText(version);
  centre();
  show();
  // Painted now: the rest of the start keeps the event loop busy.
  QCoreApplication::processEvents();
}

void Startup::showProductName(bool visible) {
  for (QLabel* label : nameLabels_) label->setVisible(visible);
  // Without the name the version sits at the top of the status bar.
  placeLabels();
}

void Startup::showPicture(const QString& path, QSize size) {
  // An invalid size, passed when the picture's size could not be read, keeps the present window
  // size.
  if (size.isValid()) {
    resize(size);
    centre();
  }
  picture_.load(path);
  update();
}

void Startup::mousePressEvent(QMouseEvent* event) {
  // Stops the hand-over only once the timer runs: a press handled during the load is followed by
  // Form_Load's start().
  timer1_.stop();
  QWidget::mousePressEvent(event);
}

void Startup::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  // A picture that was not set or failed to load leaves the pixmap null, and the white background
  // stays.
  if (picture_.isNull()) return;
  QPainter painter(this);
  painter.drawPixmap(0, 0, picture_);
}

void Startup::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeLabels();
}

void Startup::centre() {
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    // On a 1920 x 1080 area at 0,0 the centres are 959,539 and 207,144, so the 415 x 290 window
    // moves to 752,395.
    move(area.center() - rect().center());
  }
}

void Startup::placeLabels() {
  const int statusTop = height() - kStatusBarHeight;
  StatusBar1_->setGeometry(0, statusTop, width(), kStatusBarHeight);
  const int lineHeight = nameLabels_[0]->sizeHint().height();
  const int top = (statusTop - kVersionAboveStatusBar - 3 * lineHeight) / 2;
  for (int i = 0; i < 3; ++i)
    nameLabels_[i]->setGeometry(0, top + i * lineHeight, width(), lineHeight);
  const int versionHeight = lblProgramVersion_->sizeHint().height();
  // isVisibleTo ignores whether the splash itself is on screen yet, so the layout is also right
  // before it is shown.
  const bool nameShown = nameLabels_[0]->isVisibleTo(this);
  const int versionTop = nameShown ? statusTop - kVersionAboveStatusBar : statusTop;
  lblProgramVersion_->setGeometry(0, versionTop, width(), versionHeight);
}
