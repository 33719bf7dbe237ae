#include "services/dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QTimer>
#include <optional>

// The real input box: an access code is masked as it is typed, any other entry is shown.
TEST(WidgetDialogs, AnAccessCodeIsMaskedAsItIsTyped) {
  struct Case {
    bool secret;
    QLineEdit::EchoMode shown;
  } cases[] = {{true, QLineEdit::Password}, {false, QLineEdit::Normal}};
  for (const Case& c : cases) {
    WidgetDialogs dialogs;
    std::optional<QLineEdit::EchoMode> seen;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
      if (!box) return;
      if (auto* edit = box->findChild<QLineEdit*>()) {
        seen = edit->echoMode();
        edit->setText(QStringLiteral("BRIGHTWOLF"));
      }
      box->accept();
    });
    DialogRequest request{
        "input", "PLEASE ENTER PASSWORD", "PASSWORD VERIFICATION", msgbox::OkCancel, {}};
    request.secret = c.secret;
    const DialogReply reply = dialogs.ask(request);
    ASSERT_TRUE(seen) << c.secret;
    EXPECT_EQ(*seen, c.shown) << c.secret;
    EXPECT_EQ(reply.code, msgbox::Ok);
    EXPECT_EQ(reply.text, "BRIGHTWOLF");
  }
}
