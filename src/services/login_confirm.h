#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;
class Station;

// Asks an operator to confirm the identity a log-in is about to use.
class frmIDDisplay : public QDialog {
  Q_OBJECT
 public:
  explicit frmIDDisplay(Station& st, QWidget* parent = nullptr);

  QLabel* imgCutter = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* lblName = nullptr;
  QPushButton* cmdOK = nullptr;
  QPushButton* cmdCancel = nullptr;

  // The operator's answer, read by the caller once the screen is hidden.
  bool Canceled = false;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void reject() override;  // Escape counts as Cancel

 private:
  void answer(bool canceled);
};

// Shows the confirmation for a name (kind "frmIDDisplay", text the name); true when the
// operator confirmed it.
bool Confirm_Login(Station& st, const QString& name);
