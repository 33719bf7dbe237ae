#pragma once

#include <QString>
#include <QWidget>
#include <QtGlobal>
#include <array>

class QFrame;
class QPushButton;
class QTimer;
class Station;

// The I/O diagnostics of one board (the board of CURRENT_AXIS): what its lamps and
// captions show and what its buttons switch. The screen DIAGS draws it.

// Lamp and caption colours (system colour layout, red in the low byte).
namespace io_colour {
inline constexpr quint32 InputOn = 0x00FF00, InputGrey = 0xC0C0C0;
inline constexpr quint32 OutputOn = 0x0000FF, OutputOff = 0;
inline constexpr quint32 Normal = 0xFF0000, Invert = 0;
}  // namespace io_colour

// The screen's caption at load ("DIAGNOSTICS -- CONTROLLER 0") and after CHANGE BOARD
// ("DIAGNOSTICS -- CONTROLLER SAW AXIS=1").
QString Io_Load_Caption(const Station& st);
QString Io_Board_Caption(const Station& st);
// The colour of a caption by the line's level: blue for NORMAL, black for INVERT.
quint32 Io_Caption_Colour(qint16 level);
// The input state word the lamp of input k looks at: board b above 0 of a machine with
// more than one axis keeps its inputs from entry 8 b on, where the input read puts them.
qint16 Io_Input_State(const Station& st, int k);
// Switches output `index` (0 to 15) of the current board over, with its level, and reads the
// outputs back.
// The ISA board switches relays 1 to 8 only.
void Io_Toggle_Output(Station& st, int index);
// The next board, back to 0 after the last axis.
void Io_Next_Board(Station& st);

// "DIAGNOSTICS" (DIAGS): sixteen output buttons with their lamps, sixteen input lamps,
// CHANGE BOARD and DONE; the lamps are refreshed four times a second.
class DIAGS : public QWidget {
  Q_OBJECT
 public:
  explicit DIAGS(Station& st, QWidget* parent = nullptr);
  ~DIAGS() override;

  QFrame* SSPanel4 = nullptr;
  QFrame* SSPanel1 = nullptr;  // OUTPUTS
  QFrame* SSPanel2 = nullptr;  // INPUTS
  QFrame* SSPanel3 = nullptr;
  std::array<QPushButton*, 16> sscmdOUTPUT{};
  std::array<QFrame*, 16> sspnlIN{};  // the output lamps
  std::array<QPushButton*, 16> sscmdINPUT{};
  QPushButton* RESETWELD = nullptr;  // CHANGE BOARD
  QPushButton* cmd3 = nullptr;       // DONE
  QTimer* Timer1 = nullptr;

  void Form_Load();
  void Timer1_Timer();
  void sscmdOUTPUT_Click(int index);
  void RESETWELD_Click();

  // The colour a lamp or caption shows now.
  static quint32 backColour(const QWidget* w);
  static quint32 foreColour(const QWidget* w);

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void label();

  Station& st_;
};

// Opens DIAGS for the board of CURRENT_AXIS (modeless, deleted when closed), or brings the
// one already open to the front; closing it enables the opener again.
void Open_Io_Diagnostics(Station& st, QWidget* opener);
