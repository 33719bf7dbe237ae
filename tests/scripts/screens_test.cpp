/*
 * Drives three small operator windows, the error picture, the load prompt and the serial settings,
 * against a temporary station. Each test first puts files or state into the station, then builds
 * the window on it, because the windows are expected to show that data as soon as they are
 * constructed. Clicks and key events go in through the widgets, and the results are read back from
 * the station's state or its files. Message boxes are answered from a queue, so an expected reply
 * is registered before the call that raises the box.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

#include "common/test_station.h"
#include "scripts/error_picture.h"
#include "scripts/load_prompt.h"
#include "scripts/serial_settings.h"
#include "services/vromsg.h"

namespace {

// Encodes a 16 by 12 red picture in memory, so the tests need no image file on disk. The buffer
// writes straight into the returned array.
QByteArray Jpeg() {
  QImage image(16, 12, QImage::Format_RGB32);
  image.fill(Qt::red);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPG");
  return bytes;
}

// Delivers the key to the window itself, whichever child has the focus, and returns after the
// handler has run. The event carries no text.
void PressKey(QWidget& window, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(&window, &press);
}

}  // namespace

TEST(ErrorPicture, CodeShowsItsPictureAndTextFromTheErrorFolder) {
  TestStation t;
  Station& st = *t;
  t.write("ERROR/12.jpg", Jpeg());
  t.write("ERROR/12.txt", "CLAMP DID NOT CLOSE\r\nCHECK THE AIR\r\n");
  // The blank and the asterisks around the code do not reach the file name: " *12*" leads to
  // 12.txt and 12.jpg.
  QString code = " *12*";
  t.dialogs->expect("12.txt", msgbox::Abort);
  ERROR_MSGBOX(st, code);  // prepares the picture and text of the code

  frmErrorPict dialog(st);
  EXPECT_EQ(dialog.lblMAIN->text(), "SYSTEM ERROR");
  EXPECT_EQ(dialog.Text1->toPlainText(), "CLAMP DID NOT CLOSE\nCHECK THE AIR");
  EXPECT_FALSE(dialog.sspnlPICT->isHidden());
  EXPECT_TRUE(dialog.pictureFile().endsWith("ERROR/12.jpg"));

  // Neither button has to close the dialog for the answer to count: RETRY stores 4, and ABORT on
  // the same object then replaces it with 3.
  dialog.sscmdRETRY->click();
  EXPECT_EQ(st.services.MSG_ANSWER, 4);
  dialog.sscmdABORT->click();
  EXPECT_EQ(st.services.MSG_ANSWER, 3);
}

TEST(ErrorPicture, PlainTextAndNamesOutsideTheFolder) {
  TestStation t;
  Station& st = *t;
  st.services.SCRIPT_ERROR_TEXT = " SAW STUCK";
  st.services.ERROR_PICTURE = "NONE";
  {
    frmErrorPict dialog(st);
    EXPECT_EQ(dialog.Text1->toPlainText(), " SAW STUCK");
    EXPECT_TRUE(dialog.sspnlPICT->isHidden());
  }
  // Files beside the folder are never read, whatever the names say.
  t.write("secret.txt", "SECRET");
  t.write("secret.jpg", Jpeg());
  t.write("ERROR/ERROR.jpg", Jpeg());
  for (const QString& picture : {t.path("secret.jpg"), QString("../secret.jpg")}) {
    st.services.ERROR_PICTURE = picture;
    st.services.SCRIPT_ERROR_TEXT = t.path("ERROR/../secret.txt");
    frmErrorPict dialog(st);
    EXPECT_FALSE(dialog.Text1->toPlainText().contains("SECRET"));
    EXPECT_TRUE(dialog.pictureFile().endsWith("ERROR/ERROR.jpg")) << picture.toStdString();
  }
  EXPECT_FALSE(Error_Folder_File(st, t.path("secret.txt")));
  // The name is matched without regard to case: error.JPG finds ERROR.jpg.
  EXPECT_TRUE(Error_Folder_File(st, "error.JPG"));
}

TEST(LoadPrompt, HandlersRecordTheAcknowledgement) {
  TestStation t;
  Station& st = *t;
  st.machine.CURRENT_AXIS = 1;
  frmLOAD_MACHINE prompt(st);
  EXPECT_EQ(prompt.text1->text(), "    ");
  // INPUT_STATE is indexed by the current axis, here 1. Return sets it to -1 and another key puts
  // it back to 0, so the later -1 can only come from the button.
  PressKey(prompt, Qt::Key_Return);
  EXPECT_EQ(st.machine.motion.INPUT_STATE[1], -1);
  PressKey(prompt, Qt::Key_A);
  EXPECT_EQ(st.machine.motion.INPUT_STATE[1], 0);
  prompt.SSCommand1->click();
  EXPECT_EQ(st.machine.AXIS_HALT[1], 1);
  EXPECT_EQ(st.machine.motion.INPUT_STATE[1], -1);
  EXPECT_EQ(st.scripts.LOAD_ACK, 1);
}

// Enter acknowledges the load and nothing more: on the shown prompt it reached the window's
// button too, which halted the current axis and so ended the homing that waits for the load.
TEST(LoadPrompt, EnterOnTheShownPromptAcknowledgesWithoutHaltingTheAxis) {
  TestStation t;
  Station& st = *t;
  st.machine.CURRENT_AXIS = 1;
  frmLOAD_MACHINE prompt(st);
  prompt.show();
  QApplication::processEvents();
  for (QWidget* focus :
       {static_cast<QWidget*>(prompt.text1), static_cast<QWidget*>(prompt.SSCommand1)}) {
    focus->setFocus();
    // Cleared for each focus widget, so that the -1 below comes from this widget's key and not
    // from the previous round.
    st.machine.motion.INPUT_STATE[1] = 0;
    for (int key : {Qt::Key_Return, Qt::Key_Enter}) {
      QKeyEvent enter(QEvent::KeyPress, key, Qt::NoModifier, "\r");
      QApplication::sendEvent(focus, &enter);
      QApplication::processEvents();
      EXPECT_EQ(st.machine.motion.INPUT_STATE[1], -1) << focus->objectName().toStdString();
      EXPECT_EQ(st.machine.AXIS_HALT[1], 0) << focus->objectName().toStdString();
      EXPECT_EQ(st.scripts.LOAD_ACK, 0);
    }
  }
  EXPECT_TRUE(prompt.isVisible());
}

TEST(SerialSettings, UpdateWritesTheFileTheNetworkReads) {
  TestStation t;
  Station& st = *t;
  st.shell.DEMO = -1;  // the network start that follows does nothing
  t.write("ini/SERIAL.ini", "1,NONE,9600,NONE,8,1,\r\n");
  frmSERIAL screen(st);
  EXPECT_EQ(screen.cboBAUD->currentText(), "9600");
  screen.cboCOMPORT->setEditText("2");
  screen.cboBAUD->setEditText("19200");
  EXPECT_TRUE(screen.sscmdUPDATE_Click());
  EXPECT_EQ(t.read("ini/SERIAL.ini"), "2,NONE,19200,NONE,8,1,\r\n");

  // An empty field refuses the whole update: the handler returns false and the file keeps the text
  // of the last good save.
  screen.cboSTOP->setEditText("");
  t.dialogs->expect("SERIAL PARAMETER", msgbox::Ok);
  EXPECT_FALSE(screen.sscmdUPDATE_Click());
  EXPECT_EQ(t.read("ini/SERIAL.ini"), "2,NONE,19200,NONE,8,1,\r\n");
}

// Enter typed after a value presses no button: the window handed it to CANCEL, its first
// button, and closed with the typed settings gone unsaved.
TEST(SerialSettings, AnEnterAfterATypedValueKeepsTheScreenOpen) {
  TestStation t;
  t.write("ini/SERIAL.ini", "1,NONE,9600,NONE,8,1,\r\n");
  frmSERIAL screen(*t);
  screen.show();
  QApplication::processEvents();
  screen.cboCOMPORT->setFocus();
  screen.cboCOMPORT->setEditText("2");
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
  // The key goes to the combo box's inner line edit, which is where typing in an editable combo
  // box arrives.
  QApplication::sendEvent(screen.cboCOMPORT->lineEdit(), &enter);
  QApplication::processEvents();
  EXPECT_TRUE(screen.isVisible());
  EXPECT_EQ(screen.cboCOMPORT->currentText(), "2");
}
