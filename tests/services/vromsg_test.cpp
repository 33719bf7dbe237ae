#include "services/vromsg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>

#include "common/test_station.h"
#include "services/vromsg_drawing.h"

namespace {

void flushDeletes() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A station whose dialogs are the real, modal windows.
struct WindowStation {
  WindowStation() {
    // A fault must not hang the run: every message window still open goes after 5 s.
    QTimer::singleShot(5000, &context, [] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<frmOPTMSG*>(w); m && m->isVisible()) m->Unload();
    });
  }
  ~WindowStation() { flushDeletes(); }
  QTemporaryDir dir;
  Station st{dir.path(), std::make_unique<ManualClock>(), std::make_unique<WidgetDialogs>()};
  QObject context;  // the test's timers end with it
};

frmOPTMSG* shownWindowWith(const QString& caption) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* m = qobject_cast<frmOPTMSG*>(w);
        m && m->isVisible() && m->SSPanel1->text() == caption)
      return m;
  return nullptr;
}

}  // namespace

TEST(MessageWindow, WarningMessageShowsRedCaptionAndOneCentredOk) {
  TestStation t;
  QPointer<frmOPTMSG> w = &OPTMSG(*t);
  QString msg = "*CHECK WASTE BIN!";
  Prepare_VROMSG(*t, *w, msg, wincolor::Red);

  EXPECT_EQ(msg, "CHECK WASTE BIN!");  // the caller's variable loses the mark
  EXPECT_EQ(w->SSPanel1->text(), "CHECK WASTE BIN!");
  EXPECT_TRUE(w->warningStyle());
  EXPECT_EQ(w->SSPanel1->palette().color(QPalette::WindowText), QColor(255, 0, 0));
  EXPECT_EQ(w->frameColor(), wincolor::Red);
  EXPECT_TRUE(w->ProgressBar->isHidden());
  EXPECT_TRUE(w->SSCommand2->isHidden());
  ASSERT_FALSE(w->SSCommand1->isHidden());
  EXPECT_EQ(w->SSCommand1->x(), (w->SSPanel1->width() - w->SSCommand1->width()) / 2);

  w->SSCommand1->click();
  EXPECT_EQ(t->services.DIALOG_RESULT, "CHECK WASTE BIN!");
  EXPECT_FALSE(OPTMSG_Loaded(*t));
  flushDeletes();
  EXPECT_TRUE(w.isNull());
}

TEST(MessageWindow, MeasurePartInAnyCaseOffersOkAndNo) {
  for (bool pressNo : {false, true}) {
    TestStation t;
    frmOPTMSG& w = OPTMSG(*t);
    QString msg = "Measure Part and press OK";
    Prepare_VROMSG(*t, w, msg, wincolor::Yellow);
    ASSERT_FALSE(w.SSCommand2->isHidden());
    ASSERT_FALSE(w.SSCommand1->isHidden());
    EXPECT_LT(w.SSCommand2->x(), w.SSCommand1->x());  // NO left of OK
    EXPECT_FALSE(w.warningStyle());
    (pressNo ? w.SSCommand2 : w.SSCommand1)->click();
    EXPECT_EQ(t->services.DIALOG_RESULT, pressNo ? "7" : msg);
  }
}

TEST(MessageWindow, VromsgThroughTheSeamReturnsTheAnswer) {
  struct Case {
    QString msg;
    int answer;
    QString result;
    int buttons;
  } cases[] = {
      {"*CHECK WASTE BIN!", msgbox::Ok, "CHECK WASTE BIN!", msgbox::OkOnly},
      {"MEASURE PART NOW", msgbox::No, "7", msgbox::YesNo},
      {"MEASURE PART NOW", msgbox::Ok, "MEASURE PART NOW", msgbox::YesNo},
  };
  for (const Case& c : cases) {
    TestStation t;
    t.dialogs->expect(c.result == "7" ? c.msg : c.result, c.answer);
    QString msg = c.msg;
    EXPECT_EQ(VROMSG(*t, msg, wincolor::Red), c.result);
    EXPECT_EQ(t->services.DIALOG_RESULT, c.result);
    EXPECT_FALSE(msg.contains('*'));
    ASSERT_EQ(t.dialogs->seen().size(), 1u);
    EXPECT_EQ(t.dialogs->seen()[0].kind, "VROMSG");
    EXPECT_EQ(t.dialogs->seen()[0].buttons, c.buttons);
  }
}

TEST(MessageWindow, EveryLoadStartsFromTheDesignState) {
  TestStation t;
  {
    frmOPTMSG& w = OPTMSG(*t);
    QString msg = "*MEASURE PART";
    Prepare_VROMSG(*t, w, msg, wincolor::Blue, "X");
    w.Label1->show();
    w.SSCommand1->click();
  }
  flushDeletes();
  frmOPTMSG& fresh = OPTMSG(*t);
  EXPECT_EQ(fresh.SSPanel1->text(), "OPTIMIZING!");
  EXPECT_FALSE(fresh.ProgressBar->isHidden());
  const QList<QWidget*> hiddenAtLoad = {fresh.SSCommand1, fresh.SSCommand2, fresh.DXF1,
                                        fresh.DXF2,       fresh.txtPARTA,   fresh.txtPARTB,
                                        fresh.Label1,     fresh.Label2,     fresh.txtSTATS};
  for (QWidget* hidden : hiddenAtLoad)
    EXPECT_TRUE(hidden->isHidden()) << hidden->objectName().toStdString();
  EXPECT_FALSE(fresh.warningStyle());
  EXPECT_EQ(fresh.backColor(), wincolor::Grey);
}

// A second message raised while one waits for its OK (another screen's timer) comes in a
// window of its own over it; each waits for its own answer and the first keeps its text.
TEST(MessageWindow, AMessageRaisedWhileAnotherWaitsGetsItsOwnWindowAndAnswer) {
  WindowStation w;
  QStringList events;
  QTimer::singleShot(0, &w.context, [&] {
    QTimer::singleShot(0, &w.context, [&] {
      frmOPTMSG* first = shownWindowWith("CHECK WASTE BIN!");
      frmOPTMSG* second = shownWindowWith("MEASURE PART");
      events << QString("both shown %1").arg(first && second && first != second);
      if (second) second->SSCommand2->click();
    });
    QString inner = "MEASURE PART";
    events << "second: " + VROMSG(w.st, inner, wincolor::Yellow);
    QTimer::singleShot(0, &w.context, [&] {
      frmOPTMSG* first = shownWindowWith("CHECK WASTE BIN!");
      events << QString("first still shown %1").arg(first != nullptr);
      if (first) first->SSCommand1->click();
    });
  });
  QString outer = "*CHECK WASTE BIN!";
  events << "first: " + VROMSG(w.st, outer, wincolor::Red);
  EXPECT_EQ(events.join(" | ").toStdString(),
            "both shown 1 | second: 7 | first still shown 1 | first: CHECK WASTE BIN!");
  EXPECT_FALSE(OPTMSG_Loaded(w.st));
}

// A progress window that a long operation shows and closes while a message waits takes a
// window of its own: the message keeps its text and still waits for the operator's OK, and
// no close of the progress closes it.
TEST(MessageWindow, ProgressShownAndClosedWhileAMessageWaitsLeavesItWaiting) {
  WindowStation w;
  QStringList events;
  QTimer::singleShot(0, &w.context, [&] {
    frmOPTMSG* message = shownWindowWith("NO BATCH AVAILABLE.");
    frmOPTMSG& progress = OPTMSG(w.st);
    progress.SSPanel1->setText("Updating Network..");
    progress.show();
    OPTMSG_Unload(w.st);
    events << QString("message loaded again %1")
                  .arg(message && w.st.services.OPTMSG.window.data() == message);
    // A second close (an optimizer failure and its caller both close the progress) and a
    // progress step with no progress window left leave the waiting message alone.
    OPTMSG_Unload(w.st);
    if (OPTMSG_Loaded(w.st)) OPTMSG(w.st).ProgressBar->setValue(50);
    QTimer::singleShot(0, &w.context, [&] {
      frmOPTMSG* waiting = shownWindowWith("NO BATCH AVAILABLE.");
      events << QString("message still shown %1").arg(waiting != nullptr);
      if (waiting) waiting->SSCommand1->click();
    });
  });
  QString msg = "NO BATCH AVAILABLE.";
  events << "answer: " + VROMSG(w.st, msg, wincolor::Red);
  EXPECT_EQ(events.join(" | ").toStdString(),
            "message loaded again 1 | message still shown 1 | answer: NO BATCH AVAILABLE.");
  EXPECT_FALSE(OPTMSG_Loaded(w.st));
  EXPECT_FALSE(w.st.services.OPTMSG.window);
}

TEST(MessageWindow, UpdatingProgressSitsLowAndIsNotTopmost) {
  TestStation t;
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  {
    frmOPTMSG& w = OPTMSG(*t);
    w.SSPanel1->setText("Updating Network..");
    w.show();
    EXPECT_FALSE(w.isTopmost());
    EXPECT_EQ(w.y(), screen.y() + screen.height() - int((screen.height() - w.height()) / 1.25));
    OPTMSG_Unload(*t);
  }
  frmOPTMSG& w = OPTMSG(*t);
  w.SSPanel1->setText("UPDATING DROPBINS");  // letter case counts
  w.show();
  EXPECT_TRUE(w.isTopmost());
  EXPECT_EQ(w.y(), screen.y() + (screen.height() - w.height()) / 2);
  OPTMSG_Unload(*t);
}

// Every showing of the window, a progress caption or a message, checks the current axis: a
// scale or travel of 0 (a new axis not yet set up) takes 383.9 counts an inch or 100 in., with
// a line in the error log, so that the homing's percentage of travel can be worked out. Only
// the current axis is touched.
TEST(MessageWindow, EveryShowingChecksTheCurrentAxisScaleAndTravel) {
  TestStation t;
  Station& st = *t;
  t.write("DEBUG.txt", "");
  Parameters& p = st.shell.params;
  p.STEPINCH = {500, 0, 0, 0};
  p.MAXDIM = {120, 0, 0, 0};
  st.machine.CURRENT_AXIS = 1;
  frmOPTMSG& w = OPTMSG(st);
  w.SSPanel1->setText("OPTIMIZING - SASH-100");
  w.show();
  QEventLoop wait;  // the window's 50 ms timer
  QTimer::singleShot(150, &wait, &QEventLoop::quit);
  wait.exec();
  EXPECT_FLOAT_EQ(p.STEPINCH[1], 383.9f);
  EXPECT_FLOAT_EQ(p.MAXDIM[1], 100);
  EXPECT_EQ(p.STEPINCH[2], 0);
  EXPECT_FLOAT_EQ(p.STEPINCH[0], 500);
  const QString log = QString::fromLatin1(t.read("error.log"));
  EXPECT_TRUE(log.contains("STEPINCH change to 383.9,tmrhome")) << log.toStdString();
  EXPECT_TRUE(log.contains("Maxdim change to 100,tmrhome")) << log.toStdString();
  OPTMSG_Unload(st);
}

// A list run that goes on inside one call (the notcher line's run homes each stock under the
// homing window) closes a window per pattern that is only deleted once the call returns: each
// closed window gives back its on-screen window and drawing surface at once, so the run does
// not hold a screen's worth of memory for every pattern it has cut.
TEST(MessageWindow, AWindowClosedInsideALongCallGivesBackItsScreenAtOnce) {
  TestStation t;
  QPointer<frmOPTMSG> closed;
  int patterns = 0;
  QTimer::singleShot(0, [&] {
    for (int pattern = 0; pattern < 3; ++pattern) {
      frmOPTMSG& w = OPTMSG(*t);
      w.SSPanel1->setText("HOMING MACHINE");
      w.show();
      QCoreApplication::processEvents();
      ASSERT_NE(w.windowHandle(), nullptr);
      closed = &w;
      OPTMSG_Unload(*t);
      QCoreApplication::processEvents();
      ASSERT_TRUE(closed) << "deleted only after the call";
      EXPECT_EQ(closed->windowHandle(), nullptr) << "pattern " << pattern;
      EXPECT_FALSE(closed->isVisible());
      ++patterns;
    }
  });
  QCoreApplication::processEvents();
  EXPECT_EQ(patterns, 3);
  flushDeletes();
  EXPECT_FALSE(closed);
}

TEST(MessageWindow, MessageCaptionUsesAGreenFrameOnTheGreyWindow) {
  TestStation t;
  frmOPTMSG& w = OPTMSG(*t);
  Prepare_Message_Caption(*t, w, "INSERT JIG TOOL!");
  EXPECT_EQ(w.frameColor(), wincolor::Green);
  EXPECT_EQ(w.backColor(), wincolor::Grey);
  EXPECT_TRUE(w.ProgressBar->isHidden());
  EXPECT_EQ(w.SSPanel1->text(), "INSERT JIG TOOL!");

  OPTMSG_Unload(*t);
  t.dialogs->expect("LENGTH TOO LARGE!", msgbox::Ok);
  Show_Message_Caption(*t, "LENGTH TOO LARGE!");
  EXPECT_EQ(t->services.DIALOG_RESULT, "LENGTH TOO LARGE!");
}

TEST(MessageWindow, DieDrawingsAreLookedUpAsPlainFileNamesInTheDiesFolder) {
  TestStation t;
  t.write("DIES/ab-12.dxf", "0\nEOF\n");
  frmOPTMSG& w = OPTMSG(*t);
  QString msg = "PLACE DROP";
  Prepare_VROMSG(*t, w, msg, wincolor::Yellow, "AB-12", "../secret");
  EXPECT_FALSE(w.DXF1->isHidden());
  EXPECT_EQ(w.txtPARTA->text(), "AB-12");
  EXPECT_EQ(QDir::cleanPath(w.DXF1->drawingFile()), QDir::cleanPath(t.path("DIES/ab-12.dxf")));
  // A name that could leave the folder shows its name and no drawing.
  EXPECT_FALSE(w.DXF2->isHidden());
  EXPECT_EQ(w.txtPARTB->text(), "../secret");
  EXPECT_TRUE(w.DXF2->drawingFile().isEmpty());
  EXPECT_FALSE(Die_Drawing_Path(*t, "a/b").has_value());
}

TEST(MessageWindow, BuildCode25NamesDiesAfterTheFirstTwoParts) {
  struct Case {
    qint16 build;
    QString part;
    QString file;  // empty: no drawing
  } cases[] = {
      {25, "AB-12-X", "AB-12.dxf"},
      {0, "AB-12-X", "AB-12-X.dxf"},
      {25, "AB", "AB-AB.dxf"},  // a name without "-" repeats itself
  };
  for (const Case& c : cases) {
    TestStation t;
    for (const char* f : {"dies/AB-12.dxf", "dies/AB-12-X.dxf", "dies/AB-AB.dxf"})
      t.write(f, "0\nEOF\n");
    t->shell.machineRecord.Mfg_Number = c.build;
    frmOPTMSG& w = OPTMSG(*t);
    QString msg = "PLACE DROP";
    Prepare_VROMSG(*t, w, msg, wincolor::Yellow, c.part);
    EXPECT_EQ(QFileInfo(w.DXF1->drawingFile()).fileName(), c.file) << c.part.toStdString();
    EXPECT_EQ(w.txtPARTA->text(), c.part);
  }
}

TEST(ErrorMessageBox, PreparesPictureAndTextOfAnErrorCode) {
  TestStation t;
  ServicesState& s = t->services;
  t.dialogs->always("", msgbox::Retry);

  QString coded = "* 12 *";
  EXPECT_EQ(ERROR_MSGBOX(*t, coded), msgbox::Retry);
  EXPECT_EQ(coded, "12");
  EXPECT_EQ(s.ERROR_PICTURE, QDir(t.dir.path()).filePath("ERROR/12.jpg"));
  EXPECT_EQ(s.SCRIPT_ERROR_TEXT, QDir(t.dir.path()).filePath("ERROR/12.txt"));
  EXPECT_EQ(s.MSG_ANSWER, msgbox::Retry);

  QString plain = "SAW DID NOT RETURN";
  ERROR_MSGBOX(*t, plain);
  EXPECT_EQ(s.SCRIPT_ERROR_TEXT, "SAW DID NOT RETURN");
  EXPECT_TRUE(s.ERROR_PICTURE.endsWith("ERROR/12.jpg"));  // the last coded picture stays

  QString none;
  ERROR_MSGBOX(*t, none);
  EXPECT_TRUE(s.SCRIPT_ERROR_TEXT.isEmpty());
  EXPECT_TRUE(s.ERROR_PICTURE.isEmpty());
  EXPECT_EQ(t.dialogs->seen().back().kind, "ERROR_MSGBOX");
}

TEST(ErrorMessageBox, AnswersAbortFromTheSeam) {
  TestStation t;
  t.dialogs->expect("", msgbox::Abort);
  QString text = "*7*";
  EXPECT_EQ(ERROR_MSGBOX(*t, text), msgbox::Abort);
  EXPECT_EQ(t->services.MSG_ANSWER, msgbox::Abort);
}
