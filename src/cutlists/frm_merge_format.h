#pragma once

#include <QDialog>
#include <array>

#include "cutlists/merge_format.h"

class Station;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

// The import-format screen: the format of the order files, the field numbers and widths,
// the delimiter, the file mask, the machine number, deletion after the merge and bin
// assignment. TEST MERGE shows what the boxes read from a sample file; DONE saves them.
class Frm_Merge_Format : public QDialog {
  Q_OBJECT
 public:
  explicit Frm_Merge_Format(Station& st, QWidget* parent = nullptr);

  MergeFormatForm form() const;
  void Combo2_Change();
  void chkBIN_NO_Click();
  void TestMerge_Click();
  // Saves and closes; false when a box holds no whole number (the screen stays open).
  bool NGO_Click();
  void Cancel_Click();

 private:
  Station& st_;
  QComboBox* Combo2_ = nullptr;
  QComboBox* Combo1_ = nullptr;
  QLabel* delimiterLabel_ = nullptr;
  QLabel* sizeHeading_ = nullptr;
  std::array<QComboBox*, 9> Combo6_{};
  std::array<QLineEdit*, 9> Text3_{};
  std::array<QLineEdit*, 9> Text1_{};
  QLineEdit* Text2_ = nullptr;
  QComboBox* Combo5_ = nullptr;
  QLineEdit* Text4_ = nullptr;
  QCheckBox* Check1_ = nullptr;
  QCheckBox* chkBIN_NO_ = nullptr;
  QLineEdit* txtROW_ = nullptr;
  QLineEdit* txtBIN_QTY_ = nullptr;
};

// The main menu's "Set Merge Format": the screen, with the menu disabled until it closes.
void Open_Merge_Format(Station& st, QWidget* mainMenu);
