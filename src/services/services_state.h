#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <map>

class Station;
class DrawingViewer;
class frmOPTMSG;

// A field of a later screen that a keypad request writes into. The screen installs it
// in `ServicesState::KEYPAD_TARGETS` under the request code when it loads, so the
// keypads never need to know a screen class.
struct KeypadTarget {
  std::function<void(const QString&)> write;
  std::function<QString()> read;  // the field's current text, for requests that read it back
};

// Where the grid keypad's DONE writes on the single-position screen (by axis), and the
// pattern record it edits in pattern mode.
struct GridKeypadTargets {
  std::function<void(int axis, const QString&)> status;   // txtSTATUS(axis)
  std::function<void(int axis, const QString&)> cutSize;  // Pos(axis)
  std::function<void(const QString&)> statusBar;          // the status bar's simple text
  // L1..L25 of the pattern screen's current record (then saved and shown again by the
  // pattern editor).
  std::function<void(const QStringList&)> patternRecord;
};

// The one message window of the program: deleted with the station when still loaded.
struct OperatorWindowSlot {
  OperatorWindowSlot() = default;
  OperatorWindowSlot(const OperatorWindowSlot&) = delete;
  OperatorWindowSlot& operator=(const OperatorWindowSlot&) = delete;
  ~OperatorWindowSlot() { delete window.data(); }
  QPointer<QWidget> window;
};

// The state that the operator services own for the whole run; a part of the Station.
struct ServicesState {
  // The keypad protocol.
  qint16 KEYPAD_REQUEST = 0;
  float KEYPAD_VALUE = 0;
  QString KEYPAD_TEXT;            // characters collected from the keys (the only copy when masked)
  qint16 DECIMAL_ENTERED = 0;     // -1 once "." came from the physical keyboard
  QString KEYPAD_KEYSTROKES;      // physical keys typed while the keypad is open (bar-code wedge)
  QString NEW_KEYPAD_KEYSTROKES;  // the alternative keypad's own record, never read
  std::map<int, KeypadTarget> KEYPAD_TARGETS;  // by request code
  GridKeypadTargets GRID_KEYPAD_TARGETS;

  // Answers of the modal dialogs.
  QString DIALOG_RESULT;
  qint16 MSG_ANSWER = 0;

  // The last failed script step.
  QString SCRIPT_ERROR_TEXT;
  QString ERROR_PICTURE;

  // Hooks that higher subsystems fill in.
  // Makes the die-drawing viewer of a window (the DXF layer installs it; without it the
  // windows use a viewer that draws nothing).
  std::function<DrawingViewer*(QWidget* parent)> makeDrawingViewer;
  // The error-picture dialog of script errors: shows ERROR_PICTURE and SCRIPT_ERROR_TEXT
  // modally and returns 4 (retry) or 3 (abort).
  std::function<qint16(Station&)> showErrorPicture;

  OperatorWindowSlot OPTMSG;  // frmOPTMSG while loaded
};
