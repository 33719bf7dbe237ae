#pragma once

#include <QLabel>
#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <array>

#include "app/startup.h"

class Station;

// The start-up screen: a borderless white splash with the product name and the version.
// Its load runs the start-up sequence; one second after it the main menu loads, unless the
// operator clicks the screen first (the start then stays at the splash).
class Startup : public QWidget, public StartupView {
  Q_OBJECT
 public:
  explicit Startup(Station& st);

  // Runs the sequence and, when it may go on, switches Timer1 on.
  StartupEnd Form_Load(SingleInstance& instance);
  // Timer1's tick: switches the timer off and loads the main menu, which replaces this
  // screen.
  void Timer1_Timer();

  QTimer* Timer1() { return &timer1_; }
  QWidget* mainMenu() const { return mainMenu_; }

  void showSplash(const QString& version) override;
  void showProductName(bool visible) override;
  void showPicture(const QString& path, QSize size) override;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void centre();
  void placeLabels();

  Station& st_;
  std::array<QLabel*, 3> nameLabels_{};
  QLabel* lblProgramVersion_ = nullptr;
  QWidget* StatusBar1_ = nullptr;
  QPixmap picture_;
  QTimer timer1_;
  QWidget* mainMenu_ = nullptr;
};
