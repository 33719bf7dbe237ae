#pragma once

#include <QWidget>
#include <array>

class QFrame;
class QLineEdit;
class QPushButton;
class Station;

// The timer screen "TIMER MENU": the ten process timers of the machine scripts, each a
// button with the timer's name beside a box with its value in seconds. A value is typed
// on the keypad (or the keyboard); loaded and typed values are kept within the timer's
// minimum and maximum, while what the keypad writes for a timer stays as entered;
// UPDATE stores the values and names and saves the parameter files. Opened from the
// script workbench (CUEPLAN_MODE on) the buttons rename their timers and a click in a box
// sets the timer's minimum and maximum, which take effect at once.
class frmTIMERS : public QWidget {
  Q_OBJECT
 public:
  explicit frmTIMERS(Station& st, QWidget* parent = nullptr);
  ~frmTIMERS() override;

  void Form_Load();
  void SSCmd1_Click(int timer);
  void Text1_Click(int timer);
  void Text1_LostFocus(int timer);
  void SSCommand2_Click();  // UPDATE
  void SSCommand3_Click();  // Cancel

  QLineEdit* Text1(int timer) const { return boxes_[size_t(timer)]; }
  QPushButton* SSCmd1(int timer) const { return buttons_[size_t(timer)]; }

  QFrame* SSPanel1 = nullptr;
  QPushButton* SSCommand2 = nullptr;
  QPushButton* SSCommand3 = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Writes a box as the program does (load, keypad, leaving the box): the range check
  // follows. The operator's own typing is checked when the box is left.
  void setBox(int timer, const QString& text);
  void Text1_Change(int timer);

  Station& st_;
  std::array<QLineEdit*, 10> boxes_{};
  std::array<QPushButton*, 10> buttons_{};
  bool writing_ = false;
};

// Loads the timer screen and shows it.
frmTIMERS* Show_Timers(Station& st, QWidget* opener = nullptr);
