#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

#include "manual/pattern_store.h"
#include "services/vromsg.h"

class Station;

// The pattern run: START runs the pattern screen's length list as often as its repeat field
// says, in grid mode on the notcher (Fabricate 1: line 0 the piece length, then notch
// spacings) or in stop-list mode on every other machine (the stop moves to each length and
// the operator cuts; values above 500 are notice codes). A run is one long call that waits
// in machine scripts, which let window events run: STOP sets the stop flag that the run
// tests between its steps.

// What the run and the live display read and write on the pattern screen. The screen shows
// it and redraws on `changed`; tests read it directly.
class PatternPanel : public QObject {
  Q_OBJECT
 public:
  QStringList lines;         // LST_PATTERN: the current pattern's lengths
  int selected = -1;         // the line the run works on
  QString status;            // StatusBar1
  bool running = false;      // UGO green while a run is in progress, else red
  int runRail = 0;           // the rail of the run in progress (MATERIAL_AXIS at START)
  bool statusTimer = false;  // UStatus
  QString lengthText;        // Text8, the live length
  quint32 lengthColour = wincolor::Red;
  QString notice;  // the notice window's text while it is shown

  QString repeat() const { return repeat_; }
  // The repeat field (Text7): empty becomes 1, the text its numeric value, kept between 1
  // and 999.
  void setRepeat(const QString& text);
  QString pos() const { return pos_; }
  // The position box (pos): a negative value becomes 0, the text "###.00#".
  void setPos(const QString& text);

  void select(int line);
  void setStatus(const QString& text);
  // Tells the screen to show the changes.
  void notify() { emit changed(); }

 signals:
  void changed();

 private:
  QString repeat_ = QStringLiteral("1");
  QString pos_;
};

// The repeat field's and the position box's rules, as texts.
QString Repeat_Field_Text(const QString& typed);
QString Position_Box_Text(const QString& typed);

// The machine actions of the run and the live display.
class PatternMachine {
 public:
  explicit PatternMachine(Station& st) : st_(st) {}
  virtual ~PatternMachine() = default;
  virtual void script(const QString& name, qint16 rail);  // READ_SCRIPT
  virtual void home(qint16 axis);                         // READ_HOME
  virtual void axisOff();                                 // AXIS_OFF
  virtual qint32 encoder(qint16 axis);                    // Read_ENCODER, nothing as 0
  virtual void readInputs();                              // Read_Inputs
  virtual bool emergencyStop();                           // CHECK_FAULT
  virtual void resetOverCurrent(qint16 axis);             // RESET_CURRENT_SWITCH

 protected:
  Station& st_;
};

// Load_Pattern_List: the length list of the row (empty without a current row), line 0
// selected.
void Load_Pattern_List(PatternPanel& panel, const std::optional<PatternRow>& row);

// START (UGO_Click): returns when the run has ended or stopped. Does nothing while a run is
// in progress (the run rail's stop flag clear).
void Pattern_Start(Station& st, PatternPanel& panel, PatternMachine& machine);
// Sets the stop flag of CURRENT_AXIS and, while a run is in progress, that of its rail: the
// run tests its own rail's flag, which on a second rail is not the current axis.
void Halt_Pattern_Run(Station& st, const PatternPanel& panel);
// STOP: the motor off, the stop flags set (Halt_Pattern_Run), "PATTERN STOPPED".
void Pattern_Stop(Station& st, PatternPanel& panel, PatternMachine& machine);
// BACKUP (process layout): the stop of axis 0 backs up 10 from the position box.
void Pattern_Backup(Station& st, PatternPanel& panel, PatternMachine& machine);
// The live display (screen_UPDATE2): inputs, the emergency stop, and the length field from
// the current axis' position.
void screen_UPDATE2(Station& st, PatternPanel& panel, PatternMachine& machine);

// The notice of a code above 500 in stop-list mode, and whether the operator must close it.
struct PatternNotice {
  QString text;
  bool modal = false;
};
PatternNotice Pattern_Notice(const QString& line, qint16 mfgNumber);
