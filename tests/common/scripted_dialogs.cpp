/*
 * Answers a request from the front of the queue of expected replies, which uses that reply up, or
 * else from the standing replies, which stay for later requests.
 */
#include "common/scripted_dialogs.h"

#include <gtest/gtest.h>

ScriptedDialogs::~ScriptedDialogs() {
  for (const Expected& e : expected_)
    ADD_FAILURE() << "expected dialog never came: " << e.textPart.toStdString();
}

ScriptedDialogs& ScriptedDialogs::expect(const QString& textPart, int code, const QString& text) {
  expected_.push_back({textPart, {code, text}});
  return *this;
}

ScriptedDialogs& ScriptedDialogs::always(const QString& textPart, int code, const QString& text) {
  standing_.push_back({textPart, {code, text}});
  return *this;
}

DialogReply ScriptedDialogs::ask(const DialogRequest& request,
                                 const std::function<DialogReply()>&) {
  // Recorded first, so `onAsk` already finds the request in `seen()`.
  seen_.push_back(request);
  if (onAsk) onAsk(request);
  // Only the front counts: with "A" and then "B" queued, a request for "B" takes neither and goes
  // on to the standing replies.
  if (!expected_.empty() && request.text.contains(expected_.front().textPart)) {
    const DialogReply reply = expected_.front().reply;
    expected_.pop_front();
    return reply;
  }
  // The first match in the order of the `always` calls wins.
  for (const Expected& s : standing_) {
    if (request.text.contains(s.textPart)) return s.reply;
  }
  ADD_FAILURE() << "unexpected dialog (" << request.kind.toStdString()
                << "): " << request.text.toStdString();
  return {msgbox::Cancel, {}};
}

QStringList ScriptedDialogs::seenTexts() const {
  QStringList texts;
  for (const DialogRequest& r : seen_) texts << r.text;
  return texts;
}
