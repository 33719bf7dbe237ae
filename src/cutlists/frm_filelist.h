#pragma once

#include <QWidget>

class Station;
class QComboBox;
class QLabel;
class QListWidget;
class QLineEdit;
class QPushButton;
class QFrame;

// The import screen: a drive, a folder and one or more order files; Select merges them
// into a new cut list, which the cut-list screen then shows.
class Frm_FILELIST : public QWidget {
  Q_OBJECT
 public:
  explicit Frm_FILELIST(Station& st, QWidget* parent = nullptr);

  QString folder() const { return folder_; }
  void setFolder(const QString& path);
  QListWidget* fileList() const { return File1_; }
  void Select_Click();
  void SelectAll_Click();
  void Cancel_Click();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void refreshFiles();
  void refreshFolders();
  bool batchFolders() const;
  QString pathWithoutDrive(const QString& folder) const;

  Station& st_;
  QString folder_;
  QComboBox* Drive1_ = nullptr;
  QLabel* dirCaption_ = nullptr;
  QListWidget* Dir1_ = nullptr;
  QLineEdit* Text1_ = nullptr;
  QListWidget* File1_ = nullptr;
  QPushButton* select_ = nullptr;
  QPushButton* selectAll_ = nullptr;
  QFrame* notchPanel_ = nullptr;
  QLineEdit* Text2_ = nullptr;
  QLineEdit* Text3_ = nullptr;
  QLineEdit* Text4_ = nullptr;
  bool merged_ = false;  // Select ran: the close that follows is the merge's own
};

// The production screen's "MERGE CUTLIST" button: shows the cut-list screen and the import
// screen over it (the order-database steps of build code 10 first).
void MergeCutlist_Click(Station& st);
