#pragma once

#include <QString>
#include <QtGlobal>

// The keypad request codes of the whole system. A requesting screen stores one in
// KEYPAD_REQUEST and shows a keypad; ENTER writes the entry, formatted for the code,
// into the screen's field registered under the code (ServicesState::KEYPAD_TARGETS).
enum KEYPAD_REQUEST_CODE : qint16 {
  KP_MENU_PASSKEY = 0,      // Main_menu txtPASS_ID, masked
  KP_CUT_SIZE_1 = 1,        // Manual_Position Pos(0)
  KP_MIN_POSITION = 5,      // settings Text2, then Text3
  KP_MAX_POSITION = 6,      // settings Text3
  KP_CALIBRATION_0_20 = 7,  // settings Text1
  KP_PIECES_1 = 12,         // Manual_Position Text7(0)
  KP_PATTERN_REPEAT = 13,   // PATTERN Text7
  KP_PROPORTIONAL = 22,     // Pidset Text1 .. Text6 (22..27)
  KP_INTEGRAL = 23,
  KP_DERIVATIVE = 24,
  KP_INTEGRAL_LIMIT = 25,
  KP_MOVE_VELOCITY = 26,
  KP_ACCELERATION = 27,
  KP_PATTERN_NUMBER = 28,  // PATTERN PATNO, typed text
  KP_HOME_VELOCITY = 29,   // Pidset Text7
  KP_HOME_STRENGTH = 30,   // Pidset Text8
  KP_MOVE_STRENGTH = 31,   // Pidset Text9
  KP_DIAG_SPEED = 32,      // frmAXISDIAG Text3
  KP_TIMER_FIRST = 33,     // frmTIMERS Text1(0) .. Text1(9): 33..42
  KP_TIMER_LAST = 42,
  KP_JUMP_TO_PATTERN = 44,      // frmADD_PATTERN txtAPATNO, typed text
  KP_PATTERN_PASSKEY = 45,      // PATTERN txtPASSWORD, masked
  KP_SETUP_PASSKEY_1 = 46,      // Machine_setup txtPKEY1, masked
  KP_SETUP_PASSKEY_2 = 47,      // Machine_setup txtPKEY2, masked
  KP_SETUP_PASSKEY = 48,        // Main_menu txtPKEY3, masked
  KP_REPORTS_PASSKEY = 49,      // Main_menu txtPKEY4, masked
  KP_NEW_PASSKEY = 50,          // frmPASSKEY txtPKEY5, masked
  KP_CONFIRM_PASSKEY = 51,      // frmPASSKEY txtPKEY6, masked
  KP_CALIBRATION_PASSKEY = 52,  // settings txtPKEY7, masked
  KP_HOTKEY_PASSKEY = 53,       // frmOPTIMIZE hot keys that change settings, masked
  KP_SPEED_FACTOR = 60,         // Pidset Text10
  KP_EYE_TO_NOTCH_1 = 61,       // settings Label1
  KP_EYE_TO_SAW_2 = 62,         // settings Label2
  KP_SAW1_TO_SAW2 = 63,         // settings Label3
  KP_MILL_SIZE_1 = 64,          // Manual_Position Text2(0)
  KP_CUT_SIZE_2 = 65,           // Manual_Position Pos(1)
  KP_PIECES_2 = 66,             // Manual_Position Text7(1)
  KP_MILL_SIZE_2 = 67,          // Manual_Position Text2(1)
  KP_FAB_CODE_1 = 68,           // Manual_Position txtFabNo(0)
  KP_FAB_CODE_2 = 69,           // Manual_Position txtFabNo(1)
  KP_NEW_MILL_LENGTH_1 = 70,    // frmOPTIMIZE txtNewSize(0)
  KP_NEW_MILL_LENGTH_2 = 71,    // frmOPTIMIZE txtNewSize(1)
  KP_ORDER_NUMBER = 72,         // LIST_SELECT txtORDER, typed text
  KP_FREE_TEXT = 73,            // DIALOG_RESULT, typed text
  KP_CALIBRATION_20_40 = 77,    // settings Text4
  KP_CALIBRATION_40_72 = 777,   // settings Text5
};

// How ENTER writes the entry of a code into its target.
enum class KeypadOutput {
  None,           // no target: only KEYPAD_VALUE is set
  Pattern,        // the value in the code's number pattern
  ValueText,      // the text of the value (masked codes: the typed digits)
  TypedText,      // the entry exactly as typed
  MillSize,       // "##.0" and " mm." or " in."
  NewMillLength,  // first "0", then the value in "###.0##"
  MinPosition,    // "##.000", then the maximum position (code 6's field) follows it
  DialogResult,   // code 73: DIALOG_RESULT only
};

struct KeypadCodeInfo {
  KeypadOutput output = KeypadOutput::None;
  QString pattern;     // for Pattern
  bool modal = false;  // the requester waits for the keypad to close
};

KeypadCodeInfo Keypad_Code_Info(qint16 code);

// Masked requests show "*" for digits and collect the real characters in KEYPAD_TEXT.
inline bool Keypad_Masked(qint16 code) {
  return code == 0 || (code >= 45 && code <= 59);
}
// Text requests skip the fraction conversion.
inline bool Keypad_Text_Request(qint16 code) {
  return code == 28 || code == 44 || code == 72 || code == 73;
}
