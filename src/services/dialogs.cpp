/*
 * Turns dialog requests into modal Qt boxes and their answers back into msgbox codes.
 * WidgetDialogs::ask picks the caller's own window, an input box or a message box, in that order.
 * The free functions below build the requests and reduce the reply to a code or a text, so they
 * work with any DialogSeam.
 */
#include "services/dialogs.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>

namespace {

// The low three bits choose the button set: 36 (YesNo + Question) gives 36 & 7 = 4, Yes and No.
// The unused values 6 and 7 fall back to a lone OK.
QMessageBox::StandardButtons buttonsFor(int set) {
  switch (set & 7) {
    case msgbox::OkCancel:
      return QMessageBox::Ok | QMessageBox::Cancel;
    case msgbox::AbortRetryIgnore:
      return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    case msgbox::YesNoCancel:
      return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case msgbox::YesNo:
      return QMessageBox::Yes | QMessageBox::No;
    case msgbox::RetryCancel:
      return QMessageBox::Retry | QMessageBox::Cancel;
    default:
      return QMessageBox::Ok;
  }
}

// Any result not listed counts as Cancel, so an unexpected one is never taken for consent.
int codeFor(int button) {
  switch (button) {
    case QMessageBox::Ok:
      return msgbox::Ok;
    case QMessageBox::Abort:
      return msgbox::Abort;
    case QMessageBox::Retry:
      return msgbox::Retry;
    case QMessageBox::Ignore:
      return msgbox::Ignore;
    case QMessageBox::Yes:
      return msgbox::Yes;
    case QMessageBox::No:
      return msgbox::No;
    default:
      return msgbox::Cancel;
  }
}

// Compares the whole masked field, not single bits, because Exclamation (48) is Critical (16) plus
// Question (32).
QMessageBox::Icon iconFor(int buttons) {
  switch (buttons & 0x70) {
    case msgbox::Critical:
      return QMessageBox::Critical;
    case msgbox::Question:
      return QMessageBox::Question;
    case msgbox::Exclamation:
      return QMessageBox::Warning;
    case msgbox::Information:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

}  // namespace

DialogReply WidgetDialogs::ask(const DialogRequest& request,
                               const std::function<DialogReply()>& showWindow) {
  // A supplied window's reply passes through unchanged; the title default and masking below don't
  // apply to it.
  if (showWindow) return showWindow();
  const QString title = request.title.isEmpty() ? kProgramTitle : request.title;
  if (request.kind == "input") {
    bool ok = false;
    const QString text = QInputDialog::getText(
        QApplication::activeWindow(), title, request.text,
        request.secret ? QLineEdit::Password : QLineEdit::Normal, request.defaultText, &ok);
    return ok ? DialogReply{msgbox::Ok, text} : DialogReply{msgbox::Cancel, {}};
  }
  QMessageBox box(iconFor(request.buttons), title, request.text, buttonsFor(request.buttons),
                  QApplication::activeWindow());
  box.setWindowFlag(Qt::WindowStaysOnTopHint);
  const int answer = codeFor(box.exec());
  return {answer, {}};
}

int MsgBox(DialogSeam& dialogs, const QString& text, int buttons, const QString& title) {
  return dialogs.ask({"message", text, title, buttons, {}}).code;
}

QString InputBox(DialogSeam& dialogs, const QString& prompt, const QString& title,
                 const QString& defaultText) {
  const DialogReply reply = dialogs.ask({"input", prompt, title, msgbox::OkCancel, defaultText});
  // Empty after Cancel and also after OK on an empty field; a caller that must tell them apart
  // needs the code from ask.
  return reply.code == msgbox::Ok ? reply.text : QString();
}

QString SecretInputBox(DialogSeam& dialogs, const QString& prompt, const QString& title) {
  DialogRequest request{"input", prompt, title, msgbox::OkCancel, {}};
  request.secret = true;
  const DialogReply reply = dialogs.ask(request);
  return reply.code == msgbox::Ok ? reply.text : QString();
}
