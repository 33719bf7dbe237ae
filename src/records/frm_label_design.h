#pragma once

#include <QModelIndex>
#include <QWidget>

#include "records/frm_label_design_data.h"

class QLabel;
class QListWidget;
class QPushButton;
class QTimer;
class Station;
class LabelGridModel;
class LabelGridView;

// The label designer "LABEL DESIGN": the designed labels of OPTIONS.MDB by name, a new label
// with default page settings, the page settings and the TEXT and BARCODE rows of the
// selected label in three grids (each cell checked when the operator leaves it, each row
// written when the operator leaves it), and a test print.
class frmLABEL_DESIGN : public QWidget {
  Q_OBJECT
 public:
  explicit frmLABEL_DESIGN(Station& st, QWidget* parent = nullptr);

  void Form_Load();
  void Get_Label_Names();
  void lstName_Click();
  void sscmdNEWLABEL_Click();
  void sscmdTEST_PRINT_Click();

  // The data sources behind the grids.
  LabelRowsSource& datPARAMS() { return params_; }
  LabelRowsSource& datTEXT() { return text_; }
  LabelRowsSource& datBARCODE() { return barcode_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  LabelRowsSource& source(LabelGridKind kind);
  LabelGridModel* model(LabelGridKind kind);
  LabelGridView* grid(LabelGridKind kind);
  // The current cell of a grid moved from `previous` to `current`.
  void Cell_Left(LabelGridKind kind, const QModelIndex& previous, const QModelIndex& current);
  // The check of the TEXT or BARCODE cell left, then the row's TYPE and NAME.
  void BeforeRowColChange(LabelGridKind kind, int row, int column);
  void Write_Rows(LabelGridKind kind);
  void Delete_Row(LabelGridKind kind, int row);
  // Checks and writes what the operator left unfinished in the grids.
  void Finish_Edits();
  // Binds the grids to the selected name (none: empty grids).
  void Bind_Sources();
  void Refresh_Sources();
  void Fail(const QString& what, const QString& error);

  Station& st_;
  LabelRowsSource params_{LabelGridKind::Params};
  LabelRowsSource text_{LabelGridKind::Text};
  LabelRowsSource barcode_{LabelGridKind::Barcode};

  QWidget* sspnlNAME = nullptr;
  QLabel* Label1 = nullptr;
  QListWidget* lstName = nullptr;
  QPushButton* sscmdNEWLABEL = nullptr;
  QPushButton* sscmdTEST_PRINT = nullptr;
  LabelGridView* tdbgridPARAMS = nullptr;
  LabelGridView* tdbgridTEXT = nullptr;
  LabelGridView* tdbgridBARCODE = nullptr;
  LabelGridModel* paramsModel_ = nullptr;
  LabelGridModel* textModel_ = nullptr;
  LabelGridModel* barcodeModel_ = nullptr;
  QTimer* tmrREFRESH = nullptr;
  bool deleting_ = false;  // a row going: leaving it checks and writes nothing
};

// Opens the label designer, modeless; an open one is brought to the front.
void Open_Label_Design(Station& st);
