#pragma once

#include <QDialog>
#include <QString>
#include <QtGlobal>

class QLabel;
class QPushButton;
class QTextEdit;
class Station;

// The error-picture dialog of a failed script step: "SYSTEM ERROR", the error text and,
// for an error code (or while the emergency stop is active), the code's picture. ABORT
// leaves 3 and RETRY 4 in MSG_ANSWER. Pictures and texts are read only from inside the
// ERROR folder of the program folder.
class frmErrorPict : public QDialog {
  Q_OBJECT
 public:
  explicit frmErrorPict(Station& st, QWidget* parent = nullptr);

  QLabel* lblMAIN = nullptr;
  QTextEdit* Text1 = nullptr;
  QLabel* sspnlPICT = nullptr;
  QPushButton* sscmdABORT = nullptr;
  QPushButton* sscmdRETRY = nullptr;

  // Fills the dialog from SCRIPT_ERROR_TEXT and ERROR_PICTURE (done when it is made).
  void Form_Load();
  // Shows the picture panel when it is hidden and hides it when it is shown.
  void Toggle_Picture();
  // The picture file shown, empty when none.
  QString pictureFile() const { return pictureFile_; }

 protected:
  void reject() override {}  // only its buttons close it

 private:
  Station& st_;
  QString pictureFile_;
};

// The file of the ERROR folder that a name or path from a script error means: a bare
// name inside the folder, or a path that already lies inside it. Nothing otherwise.
std::optional<QString> Error_Folder_File(Station& st, const QString& nameOrPath);

// Shows the dialog modally and returns MSG_ANSWER (unchanged in demonstration mode).
qint16 Show_Error_Picture(Station& st);

// Lets ERROR_MSGBOX show this dialog (once per station).
void Install_Error_Picture(Station& st);
