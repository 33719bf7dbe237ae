#pragma once

#include <QWidget>

#include "optimizer/part_selection.h"

class DrawingViewer;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class Station;

// The part selection "SELECT PART": the groups of open rows that GO found (part, finish,
// pieces to cut, batch) in four lists side by side, the die drawing of the part, the
// choices "Use Drops" and "Cannibalize", and SELECT PART, which hands the selected group
// to the rail and brings the production screen to the front. It stays loaded between
// selections; its lists show the entries still to be handed over.
class LIST_SELECT : public QWidget {
  Q_OBJECT
 public:
  explicit LIST_SELECT(Station& st, QWidget* parent = nullptr);

  // Coming to the front: the entries of the last GO, the rail boxes, the die drawing.
  void Form_Activate();

  void SELECT_PART_Click();
  void CANCEL_Click();
  void Up_Click();
  void Down_Click();
  void SELECT_ORDER_Click();
  void PRINT_TAGS_Click();
  void UPDATE_DXF1();

  SelectPartChoices choices() const;
  QListWidget* list(int column) const;  // 0 PART, 1 FINISH, 2 QTY, 3 Batch

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Form_Load();
  void showEntries();
  void select(int index);
  void keyTyped(QKeyEvent* event);
  void forItsRail();

  Station& st_;
  QLabel* sspnlCAPTION_ = nullptr;
  QListWidget* lists_[4] = {};
  QCheckBox* UseDrops_ = nullptr;
  QCheckBox* chkCanibalize_ = nullptr;
  QFrame* useDropsPanel_ = nullptr;
  QFrame* railPanels_[2] = {};
  QCheckBox* chkRAIL1_ = nullptr;
  QCheckBox* chkRail2_ = nullptr;
  QPushButton* select_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* up_ = nullptr;
  QPushButton* down_ = nullptr;
  QPushButton* selectOrder_ = nullptr;
  QPushButton* printTags_ = nullptr;
  QPushButton* prePull_ = nullptr;
  QLineEdit* txtORDER_ = nullptr;
  DrawingViewer* DXF1_ = nullptr;
  bool filling_ = false;  // the lists set from the selection, not by the operator
  int rail_ = 0;          // the rail the selection was opened for
};

// Shows the part selection (loading it the first time) with the entries of the last GO.
LIST_SELECT& Show_Part_Selection(Station& st);

// The part selection's PULL SHEET (PRINT TAGS) pressed, the selection made first when it is
// not there yet.
void Press_Pull_Sheet(Station& st);
