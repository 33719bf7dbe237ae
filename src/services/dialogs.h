#pragma once

#include <QString>
#include <functional>
#include <memory>

// Every operator dialog of the system (message boxes, questions, input boxes, the
// keypads and the message window) goes through this seam. The program shows real
// windows; tests answer from a script of replies and fail on a dialog they did not
// expect instead of hanging on a modal window.

// Message-box button sets and answers, as the system's code uses them.
namespace msgbox {
inline constexpr int OkOnly = 0, OkCancel = 1, AbortRetryIgnore = 2, YesNoCancel = 3, YesNo = 4,
                     RetryCancel = 5;
inline constexpr int Critical = 16, Question = 32, Exclamation = 48, Information = 64;
inline constexpr int Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7;
}  // namespace msgbox

struct DialogRequest {
  QString kind;   // "message", "input", or the name of a window ("VROMSG", "KEYPAD", ...)
  QString text;   // the message or prompt
  QString title;  // empty: the program's title
  int buttons = msgbox::OkOnly;
  QString defaultText;
  bool secret = false;  // an input that is an access code: shown masked as it is typed
};

struct DialogReply {
  int code = msgbox::Cancel;  // message-box answer
  QString text;               // entered or chosen text
};

class DialogSeam {
 public:
  virtual ~DialogSeam() = default;
  // Shows the request and returns the operator's answer. `showWindow`, when given,
  // shows the system's own window for the request; without it a standard message or
  // input box is shown.
  virtual DialogReply ask(const DialogRequest& request,
                          const std::function<DialogReply()>& showWindow = {}) = 0;
};

// The program's seam: real, modal windows.
class WidgetDialogs : public DialogSeam {
 public:
  DialogReply ask(const DialogRequest& request,
                  const std::function<DialogReply()>& showWindow = {}) override;
};

// Shortcuts in the shape of the system's own message and input boxes.
int MsgBox(DialogSeam& dialogs, const QString& text, int buttons = msgbox::OkOnly,
           const QString& title = {});
// The entered text; empty when the operator cancelled.
QString InputBox(DialogSeam& dialogs, const QString& prompt, const QString& title = {},
                 const QString& defaultText = {});
// An input box for an access code: what is typed is masked on the screen.
QString SecretInputBox(DialogSeam& dialogs, const QString& prompt, const QString& title = {});

// The title of message boxes that bring none of their own.
inline const QString kProgramTitle = QStringLiteral("CUTLINE");
