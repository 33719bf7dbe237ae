#pragma once

#include <QWidget>
#include <array>

#include "records/adv_reports.h"

class Station;
class QCheckBox;
class QDateEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

// The advanced report screen "ADVANCED REPORTS": a date range, a machine, an employee and a
// product chosen (each "ALL" or one of its list) open the stock-usage, cutting-list, summary
// and cost-savings reports; "Drop Bins" shows the racks' inventory; "Delete" removes one
// product's records.
class frmAdvReport : public QWidget {
  Q_OBJECT
 public:
  explicit frmAdvReport(Station& st, QWidget* parent = nullptr);

  // False when the report database is missing: the operator was told and the screen closes.
  bool Form_Load();
  void GET_REPORT_TABLES();
  void optDateRange_Click(int index);
  void lstProduct_Click();
  void sscmdOptimization_Click();
  void sscmdCutListByLine_Click();
  void sscmdUserSummary_Click();
  void sscmdSummaryByEmp_Click();
  void sscmdSummaryByLine_Click();
  void sscmdUserSavings_Click();
  void SSCommand1_Click();
  void sscmdDeleteTable_Click();

  // The operator's choice as the reports take it.
  ReportFilter filter() const;
  QString highlightedProduct() const;

 private:
  void showReport(ReportPtr report);

  Station& st_;
  std::array<QRadioButton*, 3> optDateRange_{};
  QDateEdit* DTPickerStartDate = nullptr;
  QDateEdit* DTPickerEndDate = nullptr;
  QListWidget* lstMachines = nullptr;
  QListWidget* lstEmployees = nullptr;
  QListWidget* lstProduct = nullptr;
  QCheckBox* chkAllMachine = nullptr;
  QCheckBox* chkAllEmployee = nullptr;
  QCheckBox* chkAllProduct = nullptr;
  QPushButton* sscmdUserSummary = nullptr;
  QPushButton* sscmdSummaryByLine = nullptr;
  QPushButton* sscmdUserSavings = nullptr;
};

// Opens the screen beside the others (brings an open one to the front).
void Open_Advanced_Reports(Station& st);
