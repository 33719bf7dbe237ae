/*
 * Runs a keypad whose ENTER hands the converted entry back as text in DIALOG_RESULT.
 * Show_New_Keypad sets the request, clears both character collections and asks through the dialog
 * seam, which either runs the window or supplies text to type into a local entry. Both ways finish
 * in newKeypadEnter.
 */
#include "services/keypad_alt.h"

#include "services/basic.h"
#include "services/lengths.h"
#include "services/station.h"

namespace {

void newKeypadEnter(Station& st, KeypadEntry& entry) {
  ServicesState& s = st.services;
  QString answer = entry.box();
  GET_DECIMAL(answer);
  s.DECIMAL_ENTERED = 0;
  // The value of the converted answer; a masked box shows only stars, so its value comes
  // from the collected characters.
  s.KEYPAD_VALUE = float(Val(Keypad_Masked(s.KEYPAD_REQUEST) ? s.KEYPAD_TEXT : answer));
  // The box and the collected characters are emptied only now, because a masked KEYPAD_VALUE is
  // read from KEYPAD_TEXT just above.
  entry.emptyBox();
  s.KEYPAD_TEXT.clear();
  s.DIALOG_RESULT = answer;
}

}  // namespace

frmNewKEYPAD::frmNewKEYPAD(Station& st, const KeypadRequest& request, QWidget* parent)
    : KeypadWindow(st, request, st.services.NEW_KEYPAD_KEYSTROKES, parent) {
  setObjectName("frmNewKEYPAD");
}

void frmNewKEYPAD::runEnter() {
  // A second ENTER would convert the emptied box and overwrite the answer.
  if (entered()) return;
  finishEnter();
  newKeypadEnter(st_, model());
  done(QDialog::Accepted);
}

QString Show_New_Keypad(Station& st, const KeypadRequest& request) {
  ServicesState& s = st.services;
  s.KEYPAD_REQUEST = request.code;
  s.KEYPAD_TEXT.clear();
  s.NEW_KEYPAD_KEYSTROKES.clear();
  bool windowShown = false;
  const DialogRequest ask{"NEWKEYPAD", request.prompt, {}, msgbox::OkCancel, request.prefill};
  const DialogReply reply = st.dialogs().ask(ask, [&] {
    windowShown = true;
    frmNewKEYPAD window(st, request);
    window.setWindowState(Qt::WindowFullScreen);
    window.exec();
    return DialogReply{window.entered() ? msgbox::Ok : msgbox::Cancel, {}};
  });
  // ENTER has already run inside the window; without it, DIALOG_RESULT may still hold an earlier
  // answer, so empty text is returned.
  if (windowShown) return reply.code == msgbox::Ok ? s.DIALOG_RESULT : QString();
  if (reply.code != msgbox::Ok) {
    s.KEYPAD_TEXT.clear();
    return {};
  }
  KeypadEntry entry(s, s.NEW_KEYPAD_KEYSTROKES);
  entry.prefill(request.prefill);
  entry.activate();
  for (const QChar c : reply.text) {
    if (c.isDigit() || QStringLiteral("./ -_").contains(c))
      entry.screenKey(c);
    else
      entry.physicalKey(c);
  }
  newKeypadEnter(st, entry);
  return s.DIALOG_RESULT;
}
