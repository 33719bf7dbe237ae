#pragma once

#include <QString>
#include <QStringList>
#include <vector>

class Station;

// The operator-paced list run of a notcher line (machines without DUAL and Pusher whose
// Fabricate is not 5, and ON LINE on controller type 99): rail 1's plan runs pattern by
// pattern in one call. Each stock is homed against the photo eye, trimmed on saw 2, then every
// piece is notched at the distances of its remarks and cut off (saw 2, or saw 1 for a
// pattern's long last piece); the pattern ends with the eject. The call waits in the machine
// scripts, which let window events run: START, ON LINE and STOP act through rail 1's stop
// flag, which the run tests before each piece, after each notch position, after the cut
// position is shown and after each cut.

// The machine actions of the run, each a machine script; positions in inches.
class NotcherMachine {
 public:
  virtual ~NotcherMachine() = default;
  virtual void home();                 // READ_HOME of axis 0 (homing and load prompt)
  virtual void cut2(float position);   // a cut on saw 2 at the position ("cut2.scr")
  virtual void notch(float position);  // a notch at the position ("notch.scr")
  virtual void eject();                // "eject.scr" on rail 1
  virtual void resetCounter();         // the encoder count of axis 0 to zero
  virtual void outputsOff();           // every output off
  virtual void sawOff();               // "saw_OFF.scr" on rail 1, its stop flag as it stands
  // Whether the station has the machine script (always so in demonstration mode, where no
  // script runs). A missing script would otherwise end quietly as if its work were done.
  virtual bool hasScript(const QString& name);

  explicit NotcherMachine(Station& st) : st_(st) {}

 protected:
  Station& st_;
};

// START (and ON LINE) of a list-run machine: stops the list run in progress ("PATTERN
// STOPPED.", rail 1 halted), else runs rail 1's list from the selected piece of the pattern
// shown. The run is in progress exactly while RunState::NOTCHER_RUNNING is set.
void Run_Optimize_List(Station& st);
void Run_Optimize_List(Station& st, NotcherMachine& machine);

// The notch distances of a piece's remarks: "\"-separated fields; the first is not a
// distance, and the text after the last "\" is not one either. A remark without "\" has none.
std::vector<double> Notch_Distances(const QString& remarks);
