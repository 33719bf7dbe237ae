#pragma once

#include "services/keypad.h"

// The alternative keypad: the same keys as KEYPAD, but ENTER hands the converted entry
// back in DIALOG_RESULT (and KEYPAD_VALUE from the collected characters) instead of
// writing a screen's field.
class frmNewKEYPAD : public KeypadWindow {
  Q_OBJECT
 public:
  frmNewKEYPAD(Station& st, const KeypadRequest& request, QWidget* parent = nullptr);

 protected:
  void runEnter() override;
};

// Shows the alternative keypad (kind "NEWKEYPAD") and returns DIALOG_RESULT. A scripted
// answer msgbox::Ok is typed on the on-screen keys (other characters on the keyboard)
// and entered; any other answer closes it without ENTER and returns an empty text.
QString Show_New_Keypad(Station& st, const KeypadRequest& request);
