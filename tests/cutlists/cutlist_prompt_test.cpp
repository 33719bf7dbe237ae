#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <functional>

#include "common/test_station.h"
#include "cutlists/frm_cutlist.h"
#include "shell/builds.h"

// The in-screen prompt of the cut-list screen.
class CutlistPrompt : public ::testing::Test {
 protected:
  void SetUp() override {
    screen = &cutlistScreen(*t);
    screen->show();
    screen->activateWindow();
    QCoreApplication::processEvents();
    frame = screen->findChild<QGroupBox*>("ssfrmINPUT");
    text = screen->findChild<QLineEdit*>("txtINPUT");
    ASSERT_TRUE(frame && text);
  }
  void TearDown() override { delete screen; }
  // Runs `answer` once the prompt waits.
  static void whenAsked(std::function<void()> answer) { QTimer::singleShot(0, std::move(answer)); }
  QPushButton* button(const char* name) { return screen->findChild<QPushButton*>(name); }

  TestStation t;
  frmCUTLIST* screen = nullptr;
  QGroupBox* frame = nullptr;
  QLineEdit* text = nullptr;
};

TEST_F(CutlistPrompt, OkGivesTheTypedText) {
  bool focused = false;
  QPoint centre;
  whenAsked([&] {
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->title(), "ENTER THE ORDER");
    focused = text->hasFocus() || QApplication::focusWidget() == text;
    centre = frame->geometry().center();
    text->setText("ORD 12");
    button("sscmdOK")->click();
  });
  EXPECT_EQ(screen->RBInputBox("ENTER THE ORDER"), "ORD 12");
  EXPECT_TRUE(frame->isHidden());
  EXPECT_TRUE(focused);
  const QPoint grid = screen->grid()->geometry().center();
  EXPECT_LE((centre - grid).manhattanLength(), 2);
}

TEST_F(CutlistPrompt, CancelEmptiesTheText) {
  whenAsked([&] {
    text->setText("ORD 12");
    button("sscmdCANCEL")->click();
  });
  EXPECT_EQ(screen->RBInputBox("ENTER THE ORDER"), "");
  EXPECT_TRUE(frame->isHidden());
}

TEST_F(CutlistPrompt, EnterPressesOk) {
  whenAsked([&] {
    text->setText("7");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(text, &enter);
  });
  EXPECT_EQ(screen->RBInputBox("HOW MANY"), "7");
}

// The screen closed while the prompt waits: the wait ends as if CANCEL was pressed.
TEST_F(CutlistPrompt, ClosingTheScreenEndsTheWait) {
  whenAsked([&] {
    text->setText("ORD 12");
    screen->hide();
  });
  EXPECT_EQ(screen->RBInputBox("ENTER THE ORDER"), "");
  EXPECT_TRUE(frame->isHidden());
}

// On build 25 a scan's Enter ends the scan as the press it turns into nothing (a window of
// the touch screen hands Enter to no button), so the operator's next GO runs; the scan
// waited in the screen's buffer and ate that GO.
TEST_F(CutlistPrompt, Build25AScanEndedByEnterCostsNoTap) {
  t->shell.machineRecord.Mfg_Number = Build::Site25;
  QPushButton* go = button("NGO");
  ASSERT_TRUE(go);
  for (const QChar c : QString("4711\r")) {
    const int key = c == '\r' ? int(Qt::Key_Return) : int(c.unicode());
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(go, &e);
  }
  t.dialogs->expect("PLEASE ENTER OR LOAD A LIST", msgbox::Ok);
  go->click();
  EXPECT_TRUE(t.dialogs->allAnswered()) << "GO ran";
}
