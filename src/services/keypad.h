#pragma once

#include <QDialog>
#include <QString>
#include <functional>

#include "services/keypad_codes.h"
#include "services/vromsg.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class Station;
struct ServicesState;

// What a requesting screen hands the keypad: the code, the prompt strip (caption and
// colour) and the current value of the field being edited.
struct KeypadRequest {
  KeypadRequest(qint16 code = 0, QString prompt = {}, quint32 promptColour = wincolor::LightGrey,
                QString prefill = {})
      : code(code),
        prompt(std::move(prompt)),
        promptColour(promptColour),
        prefill(std::move(prefill)) {}
  qint16 code = 0;
  QString prompt;
  quint32 promptColour = wincolor::LightGrey;
  QString prefill;
};

// The entry box of an open keypad and what its keys do to it and to the keypad globals.
// The windows draw it; the dialog seam types into it when no window is shown.
class KeypadEntry {
 public:
  // `keystrokes` is the keypad's record of physical keys.
  KeypadEntry(ServicesState& s, QString& keystrokes);

  const QString& box() const { return box_; }
  bool wholeSelected() const { return selected_ && !box_.isEmpty(); }

  void prefill(const QString& text) { box_ = text; }
  // Each time the keypad comes to the front: an empty box gets a blank, all selected.
  void activate();
  // A key of the on-screen family: digits, ".", "/", " ", "-", "_".
  void screenKey(QChar c);
  // C/E.
  void clearEntry();
  // A key of the physical keyboard, as its character (13 Enter, 8 Backspace, 10 line
  // feed). True when it asks for ENTER.
  bool physicalKey(QChar c);
  // ENTER empties the box.
  void emptyBox() { box_.clear(), selected_ = false; }

 private:
  void insert(QChar c);

  ServicesState& s_;
  QString& keystrokes_;
  QString box_;
  bool selected_ = false;
};

// Makes a request: sets KEYPAD_REQUEST and starts the collection afresh, so nothing
// typed into a keypad closed without ENTER, and no earlier keystroke, is carried over.
void Request_Keypad(Station& st, qint16 code);

// ENTER of the keypad: converts and formats the entry for the pending code, sets
// KEYPAD_VALUE, hides the window (`hideWindow`) and then writes the code's target
// (code 73: DIALOG_RESULT, with the bar-code hand-over).
void Keypad_Enter(Station& st, KeypadEntry& entry, const std::function<void()>& hideWindow = {});

// Writes the target of a code from KEYPAD_VALUE, the kept entry text and, for masked
// codes, the typed characters.
void Keypad_Write_Target(Station& st, qint16 code, const QString& kept, const QString& typed);

// Shows the keypad for a request through the dialog seam (kind "KEYPAD", text the prompt,
// default text the pre-fill). A scripted answer msgbox::Ok with a text is typed on the
// physical keyboard and entered; any other answer closes the keypad without ENTER.
// True when the entry was entered.
bool Show_Keypad(Station& st, const KeypadRequest& request);

// The passkey text of a masked entry: the typed number without leading zeros (or
// trailing decimal zeros), every digit kept, so long passkeys compare exactly.
QString Passkey_Text(const QString& typed);
// Whether an entry opens a lock of the passkey. An empty entry never does, and a
// passkey of 0 (or none) is "no passkey", never a match.
bool Passkey_Matches(const QString& entry, const QString& passkey);
bool Passkey_Matches(const QString& entry, qint64 passkey);

// The full-screen keypad layout shared by KEYPAD and frmNewKEYPAD.
class KeypadWindow : public QDialog {
  Q_OBJECT
 public:
  KeypadWindow(Station& st, const KeypadRequest& request, QString& keystrokes,
               QWidget* parent = nullptr);

  QLabel* SSPanel2 = nullptr;  // prompt strip
  QFrame* SSPanel1 = nullptr;  // key panel
  QLineEdit* entry = nullptr;
  QPushButton* CLEAR = nullptr;
  QPushButton* enter = nullptr;

  KeypadEntry& model() { return entry_; }
  // True once ENTER has run.
  bool entered() const { return entered_; }
  // Form_Activate; runs whenever the window is shown.
  void activate();

 protected:
  virtual void runEnter() = 0;
  void finishEnter() { entered_ = true; }
  Station& st_;

  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void reject() override {}  // no key cancels an entry

 private:
  void handleKey(QKeyEvent* event);
  void sync();

  KeypadEntry entry_;
  bool entered_ = false;
};

// The keypad: ENTER writes the entry into the requesting screen's field.
class KEYPAD : public KeypadWindow {
  Q_OBJECT
 public:
  KEYPAD(Station& st, const KeypadRequest& request, QWidget* parent = nullptr);
  QTimer* Timer1 = nullptr;

 protected:
  void runEnter() override;
};
