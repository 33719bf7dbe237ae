#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class Station;

// The workbench's own two file choosers for CuePlan files, built from a drive list, a
// folder list and a file list. No screen opens them (the editor uses the common file
// dialogs) and their OK buttons have no action; only Cancel or the close box closes
// them.
class CuePlanChooser : public QDialog {
  Q_OBJECT
 public:
  // The folder list shows this folder: its subfolders, and ".." above it.
  void Set_Folder(const QString& path);
  QString folder() const { return folder_; }

  void list_DRIVE_Change();
  void list_DIR_Change();
  void list_FILE_Click();
  void cmd_CANCEL_Click();

  QLabel *label_FILENAME, *label_FOLDERS, *label_PATH, *Label4;
  QLineEdit* text_FILENAME;
  QListWidget *list_FILE, *list_DIR;
  QComboBox* list_DRIVE;
  QPushButton *cmd_OK, *cmd_CANCEL;

 protected:
  CuePlanChooser(Station& st, const char* name, const QString& caption, QWidget* parent);
  Station& st_;

 private:
  QString folder_;
};

class form_CP_LOAD : public CuePlanChooser {
  Q_OBJECT
 public:
  explicit form_CP_LOAD(Station& st, QWidget* parent = nullptr);
};

// Keeps its folder and file name for its next use (in the workbench's state); the first
// use starts in the script folder.
class form_CP_SAVE : public CuePlanChooser {
  Q_OBJECT
 public:
  explicit form_CP_SAVE(Station& st, QWidget* parent = nullptr);
  QLabel* Label1;

 protected:
  void done(int result) override;
};
