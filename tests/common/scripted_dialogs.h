#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>

#include "services/dialogs.h"

// A dialog seam for tests: each expected dialog is answered from a queue of replies. A
// dialog that nobody expected fails the test and is answered with Cancel; a reply left
// over when the test ends fails it too.
class ScriptedDialogs : public DialogSeam {
 public:
  ~ScriptedDialogs() override;

  // Expects a dialog whose text contains `textPart` (empty: any text) and answers it.
  ScriptedDialogs& expect(const QString& textPart, int code, const QString& text = {});
  // Answers every dialog whose text contains `textPart` with `code`, as often as it comes.
  ScriptedDialogs& always(const QString& textPart, int code, const QString& text = {});

  DialogReply ask(const DialogRequest& request,
                  const std::function<DialogReply()>& showWindow = {}) override;

  // Called with every request as it comes, before it is answered: what the program has
  // done while the operator looks at the dialog.
  std::function<void(const DialogRequest&)> onAsk;

  // Every request seen, in order.
  const std::vector<DialogRequest>& seen() const { return seen_; }
  QStringList seenTexts() const;
  bool allAnswered() const { return expected_.empty(); }

 private:
  struct Expected {
    QString textPart;
    DialogReply reply;
  };
  std::deque<Expected> expected_;
  std::vector<Expected> standing_;
  std::vector<DialogRequest> seen_;
};
