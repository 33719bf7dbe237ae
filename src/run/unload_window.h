#pragma once

#include <QWidget>

class QListWidget;
class QTimer;
class Station;

// The unloading window: the bins of the finished pieces (RunState::lstBIN), for the person who
// unloads the machine. Input UNLOAD_INPUT of the current axis's board steps the selection one
// bin down each time it goes off (the unloader's signal), never past the last bin.

// One turn of the window's timer. Nothing without a valid input (1 to 8), without bins, or
// where the inputs cannot be read (demonstration, the ISA controller, DUAL). After a step it
// waits for the input to come on again, letting window events run, at most kUnloadWaitMs.
void Unload_Timer_Tick(Station& st);
inline constexpr qint64 kUnloadWaitMs = 10000;

// The window "UNLOADING  INFORMATION": the bin list and its 200 ms timer.
class frmUNLOAD_INFO : public QWidget {
  Q_OBJECT
 public:
  explicit frmUNLOAD_INFO(Station& st, QWidget* parent = nullptr);
  // Copies the bins and their selection from the run's state.
  void refresh();
  QListWidget* lstBIN() const { return lstBIN_; }

 private:
  Station& st_;
  QListWidget* lstBIN_ = nullptr;
  QTimer* Timer1_ = nullptr;
  bool ticking_ = false;
};
