#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include "services/codepage.h"
#include "services/text.h"
#include "shell/frm_passkey.h"
#include "shell/options_row.h"
#include "shell_test_support.h"

namespace {

// A station whose master passkey is 517 and operator passkey 1200, with the passkey screen
// opened from the machine-setup menu (here a plain window).
struct PasskeyScreen : ::testing::Test {
  TestStation t;
  QWidget setupMenu;
  QPointer<frmPASSKEY> screen;
  void SetUp() override {
    t->shell.machineRecord.MyKey = "517";
    t->shell.params.USER_PASSKEY = 1200;
    Check_Options_DB(*t);
    Open_Passkey_Screen(*t, &setupMenu);
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* s = qobject_cast<frmPASSKEY*>(w)) screen = s;
    ASSERT_TRUE(screen);
    ASSERT_FALSE(setupMenu.isEnabled());
  }
  void TearDown() override { delete screen.data(); }

  // CHANGE PASSKEY with the old passkey; the new one is asked for when it proves.
  void expectOld(const QString& old) {
    t.dialogs->expect("PLEASE ENTER THE CURRENT PASSKEY.", msgbox::Ok)
        .expect("ENTER PASSKEY", msgbox::Ok, old);
  }
  void expectNew(const QString& first, const QString& second) {
    t.dialogs->expect("ENTER NEW PASSKEY", msgbox::Ok)
        .expect("ENTER PASSKEY", msgbox::Ok, first)
        .expect("FOR VERIFICATION.", msgbox::Ok)
        .expect("ENTER PASSKEY", msgbox::Ok, second);
  }
  QString vro2Field38() {
    const auto text = readTextFile(t.path("vro2.ini"));
    return text ? EXTRACT(text->section("\r\n", 0, 0), 38, ",") : QString();
  }
};

TEST_F(PasskeyScreen, EitherPasskeyProvesAndTheNewOneIsStoredAndOpensLocks) {
  for (const QString old : {"1200", "517"}) {
    SCOPED_TRACE(old.toStdString());
    const QString next = old == "1200" ? "4321" : "1200";
    if (!screen) {
      Open_Passkey_Screen(*t, &setupMenu);
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* s = qobject_cast<frmPASSKEY*>(w); s && s->isVisible()) screen = s;
    }
    ASSERT_TRUE(screen);
    expectOld(old);
    expectNew(next, next);
    t.dialogs->expect("PRESS ACCEPT TO CHANGE!", msgbox::Ok);
    screen->SSCommand1->click();
    // The boxes never show a passkey.
    EXPECT_EQ(screen->txtPKEY6->echoMode(), QLineEdit::Password);
    t.dialogs->expect("PASSKEY HAS BEEN CHANGED", msgbox::Ok);
    screen->SSCommand2->click();
    EXPECT_EQ(t->shell.params.USER_PASSKEY, next.toInt());
    EXPECT_EQ(vro2Field38(), next);
    EXPECT_TRUE(Passkey_Proven(*t, next));
    EXPECT_TRUE(Passkey_Proven(*t, "517"));
    EXPECT_FALSE(Passkey_Proven(*t, old == "1200" ? "1200" : "4321"));
    EXPECT_TRUE(setupMenu.isEnabled());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(screen);
  }
}

TEST_F(PasskeyScreen, WrongOldPasskeyAndMismatchedEntriesChangeNothing) {
  // A wrong old passkey: the change stops, the screen stays.
  expectOld("999");
  t.dialogs->expect("INVALID PASSKEY", msgbox::Ok);
  screen->SSCommand1->click();
  // Two different new entries: the change starts again from the old passkey.
  expectOld("517");
  expectNew("11", "12");
  t.dialogs->expect("PASSKEYS DO NOT MATCH", msgbox::Ok);
  expectOld("999");
  t.dialogs->expect("INVALID PASSKEY", msgbox::Ok);
  screen->SSCommand1->click();
  // ACCEPT after the wrong old passkey, with a new one entered before: not changed.
  t.dialogs->expect("PASSKEY HAS NOT BEEN CHANGED", msgbox::Ok);
  screen->SSCommand2->click();
  EXPECT_EQ(t->shell.params.USER_PASSKEY, 1200);
  EXPECT_FALSE(QFile::exists(t.path("vro2.ini")));
  EXPECT_TRUE(setupMenu.isEnabled());
}

// CHANGE PASSKEY starts the change anew, after one ACCEPT refused or one left for another
// passkey: the new passkey is asked for twice again. The first entry of the earlier change was
// kept and compared with the next new passkey, typed once, and PASSKEYS DO NOT MATCH came.
TEST_F(PasskeyScreen, ChangingAgainAsksForTheNewPasskeyTwice) {
  for (const QString first : {"40000", "11"}) {
    SCOPED_TRACE(first.toStdString());
    expectOld("1200");
    expectNew(first, first);
    t.dialogs->expect("PRESS ACCEPT TO CHANGE!", msgbox::Ok);
    screen->SSCommand1->click();
    if (first == "40000") {
      t.dialogs->expect("FROM -32768 TO 32767", msgbox::Ok);
      screen->SSCommand2->click();
    }
  }
  expectOld("1200");
  expectNew("22", "22");
  t.dialogs->expect("PRESS ACCEPT TO CHANGE!", msgbox::Ok);
  screen->SSCommand1->click();
  t.dialogs->expect("PASSKEY HAS BEEN CHANGED", msgbox::Ok);
  screen->SSCommand2->click();
  EXPECT_EQ(t->shell.params.USER_PASSKEY, 22);
}

// A new passkey whose second entry was left (the keypad cancelled) is not taken by ACCEPT: it
// may hold a slip of the finger that nobody can type again. It was reported as changed.
TEST_F(PasskeyScreen, AcceptTakesOnlyANewPasskeyEnteredTwice) {
  expectOld("1200");
  t.dialogs->expect("ENTER NEW PASSKEY", msgbox::Ok)
      .expect("ENTER PASSKEY", msgbox::Ok, "4312")
      .expect("FOR VERIFICATION.", msgbox::Ok)
      .expect("ENTER PASSKEY", msgbox::Cancel);
  screen->SSCommand1->click();
  t.dialogs->expect("PASSKEY HAS NOT BEEN CHANGED", msgbox::Ok);
  screen->SSCommand2->click();
  EXPECT_EQ(t->shell.params.USER_PASSKEY, 1200);
  EXPECT_FALSE(QFile::exists(t.path("vro2.ini")));
}

TEST_F(PasskeyScreen, AcceptWithoutANewPasskeyOrOneTooLarge) {
  // Too large for an operator passkey, or typed with a fraction (rounded, 12.5 was stored as
  // 12, and the passkey typed twice opened nothing): reported, nothing changes, the screen
  // stays open.
  for (const QString typed : {"12.5", "40000"}) {
    SCOPED_TRACE(typed.toStdString());
    if (typed == "40000") {
      delete screen.data();
      Open_Passkey_Screen(*t, &setupMenu);
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* s = qobject_cast<frmPASSKEY*>(w); s && s->isVisible()) screen = s;
      ASSERT_TRUE(screen);
    }
    expectOld("1200");
    expectNew(typed, typed);
    t.dialogs->expect("PRESS ACCEPT TO CHANGE!", msgbox::Ok);
    screen->SSCommand1->click();
    t.dialogs->expect("THE NEW PASSKEY MUST BE A WHOLE NUMBER FROM -32768 TO 32767.", msgbox::Ok);
    screen->SSCommand2->click();
    EXPECT_EQ(t->shell.params.USER_PASSKEY, 1200);
    EXPECT_FALSE(QFile::exists(t.path("vro2.ini")));
    EXPECT_TRUE(screen->isVisible());
    EXPECT_FALSE(setupMenu.isEnabled());
  }

  // Nothing entered: ACCEPT only closes.
  screen->txtPKEY6->clear();
  screen->SSCommand2->click();
  EXPECT_EQ(t->shell.params.USER_PASSKEY, 1200);
  EXPECT_TRUE(setupMenu.isEnabled());
}

// A new passkey left untouched on the keypad, or typed without a digit, arrives as 0: it is
// not taken. Taken, it was reported as changed while no entry opened a lock any more, the
// letters typed included.
TEST_F(PasskeyScreen, ANewPasskeyOfNothingIsNotTaken) {
  for (const QString typed : {"", "ABC"}) {
    SCOPED_TRACE(typed.toStdString());
    expectOld("1200");
    expectNew(typed, typed);
    t.dialogs->expect("PRESS ACCEPT TO CHANGE!", msgbox::Ok);
    screen->SSCommand1->click();
    t.dialogs->expect("PASSKEY HAS NOT BEEN CHANGED", msgbox::Ok);
    screen->SSCommand2->click();
    EXPECT_TRUE(t.dialogs->allAnswered());
    EXPECT_EQ(t->shell.params.USER_PASSKEY, 1200);
    EXPECT_TRUE(Passkey_Proven(*t, "1200"));
    EXPECT_FALSE(QFile::exists(t.path("vro2.ini")));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Open_Passkey_Screen(*t, &setupMenu);
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* s = qobject_cast<frmPASSKEY*>(w); s && s->isVisible()) screen = s;
    ASSERT_TRUE(screen);
  }
}

// A passkey that cannot be written (here a folder stands in place of vro2.ini) is not reported
// as changed: it held only until the next start, while the operator believed it kept.
TEST_F(PasskeyScreen, AcceptThatCannotSaveKeepsTheOldPasskey) {
  ASSERT_TRUE(QDir(t.dir.path()).mkpath("vro2.ini"));
  expectOld("1200");
  expectNew("4321", "4321");
  t.dialogs->expect("PRESS ACCEPT TO CHANGE!", msgbox::Ok);
  screen->SSCommand1->click();
  t.dialogs->expect("UNABLE TO SAVE vro2.ini", msgbox::Ok)
      .expect("PASSKEY HAS NOT BEEN CHANGED", msgbox::Ok);
  screen->SSCommand2->click();
  EXPECT_TRUE(t.dialogs->allAnswered());
  EXPECT_EQ(t->shell.params.USER_PASSKEY, 1200);
  EXPECT_TRUE(Passkey_Proven(*t, "1200"));
  EXPECT_FALSE(Passkey_Proven(*t, "4321"));
  EXPECT_TRUE(setupMenu.isEnabled());
}

// vro2.ini is written before the file that fails: it must not keep the new passkey, which the
// next start would read while the operator was told it was not changed.
TEST_F(PasskeyScreen, AcceptThatFailsAfterVro2KeepsTheOldPasskeyOnDisk) {
  ASSERT_TRUE(QDir(t.dir.path()).mkpath("timer.ini"));
  expectOld("1200");
  expectNew("4321", "4321");
  t.dialogs->expect("PRESS ACCEPT TO CHANGE!", msgbox::Ok);
  screen->SSCommand1->click();
  t.dialogs->expect("UNABLE TO SAVE timer.ini", msgbox::Ok)
      .expect("PASSKEY HAS NOT BEEN CHANGED", msgbox::Ok);
  screen->SSCommand2->click();
  EXPECT_TRUE(t.dialogs->allAnswered());
  EXPECT_EQ(t->shell.params.USER_PASSKEY, 1200);
  EXPECT_EQ(vro2Field38(), "1200");
}

// Esc on a keyboard leaves the screen as Cancel does: the machine-setup menu is enabled again.
// It hid the screen and left the menu disabled for good.
TEST_F(PasskeyScreen, EscapeLeavesLikeCancel) {
  screen->show();
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(screen, &escape);
  EXPECT_TRUE(setupMenu.isEnabled());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(screen);
  EXPECT_EQ(t->shell.params.USER_PASSKEY, 1200);
}

}  // namespace
