#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <QtGlobal>
#include <functional>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class Station;

// What the axis diagnostics screen does with the current axis: jogs it while a jog button
// is held, shows its position, and sends it to a typed position through its move script.
class AxisDiagnostics {
 public:
  explicit AxisDiagnostics(Station& st) : st_(st) {}

  // Jog modes: 0 no button held, 1 slow and 2 fast toward the first direction, 3 slow
  // and 4 fast toward the second (FLIP_JOG.txt swaps the two directions).
  qint16 JOG_MODE = 0;
  bool JOG_STARTED = false;  // the held button's jog has been issued

  // A jog button pressed: a new jog, even after a stop.
  void Press(qint16 mode);
  // A jog button released. A SLOW button switches the motor off at once, a FAST one on
  // the next tick.
  void Release(bool slow);

  // One tick of the screen's timer with the speed typed in the speed box: returns the
  // position shown (distance from MINDIM in display units). Starts the held button's jog
  // once, switches the motor off while no button is held, and stops a running jog at the
  // emergency stop.
  QString Tick(const QString& speedText);

  // The next axis, back to 0 after the last.
  void Change_Axis();
  // Sends the current axis to a position typed as its distance from MINDIM in display
  // units (held to MINDIM .. MAXDIM) through its move script "move<axis>.scr". An entry
  // without a digit (ENTER on an untouched keypad, the only way to close it) moves nothing,
  // and so does an axis without its move script ("NO SCRIPT" and the script's name).
  void Position_Axis(const QString& entered);
  // The hidden encoder test: homes, makes six random moves, runs to the far end and back
  // home and reports whether the counter came back to zero. `showPosition` is given the
  // axis line and the position as the test goes.
  void Encoder_Test(
      const std::function<void(const QString& axisLine, const QString& position)>& showPosition);

  // The screen's caption and axis line for the current axis.
  QString Caption() const;
  QString Axis_Line() const;

 private:
  qint16 axis() const;
  QString position(float base) const;

  Station& st_;
};

// The speed box's value held to 1 .. 7 (9 on the serial controller, where a value above 7
// becomes 9).
QString Clamp_Jog_Speed(const QString& text, bool serial);
// True when the encoder came back to within 2 counts of zero.
bool Encoder_Count_Ok(qint32 count);

// "AXIS DIAGNOSTICS" (frmAXISDIAG).
class frmAXISDIAG : public QWidget {
  Q_OBJECT
 public:
  explicit frmAXISDIAG(Station& st, QWidget* opener = nullptr);
  ~frmAXISDIAG() override;

  AxisDiagnostics& logic() { return logic_; }

  QFrame* SSPanel1 = nullptr;
  QPushButton* sscmdJOGLEFT = nullptr;
  QPushButton* sscmdJOGRIGHT = nullptr;
  QPushButton* SSCommand2 = nullptr;
  QPushButton* SSCommand3 = nullptr;
  QLabel* Label1 = nullptr;
  QLineEdit* Text1 = nullptr;  // position
  QPushButton* SSCommand4 = nullptr;
  QLineEdit* Text3 = nullptr;  // jog speed
  QFrame* SSPanel2 = nullptr;
  QPushButton* SSCommand10 = nullptr;  // ENCODER TEST, hidden
  QPushButton* sscmdChangeAxis = nullptr;
  QPushButton* ssdmManPOS = nullptr;
  QPushButton* SSCommand1 = nullptr;  // EXIT
  QLineEdit* txtAXIS = nullptr;
  QLineEdit* Text2 = nullptr;  // hidden: the jog mode
  QLineEdit* Text4 = nullptr;  // hidden
  QTimer* Timer1 = nullptr;

  void Timer1_Timer();
  void SSCommand4_Click();
  void sscmdChangeAxis_Click();
  void ssdmManPOS_Click();
  void SSCommand10_Click();
  void SSCommand1_Click();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void showAxis();
  // Runs a move or test of the screen with its timer off. A close asked for meanwhile (EXIT)
  // stops the axis at once and closes the screen once the move has returned: the screen
  // must outlive the handler that runs it.
  void runMove(const std::function<void()>& move);

  Station& st_;
  AxisDiagnostics logic_;
  QPointer<QWidget> opener_;
  bool ticking_ = false;
  bool moving_ = false;
  bool closePending_ = false;
};

// Shows the screen for CURRENT_AXIS (deleted when closed).
void Open_Axis_Diagnostics(Station& st, QWidget* opener);
