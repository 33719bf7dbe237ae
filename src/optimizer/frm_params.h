#pragma once

#include <QList>
#include <QWidget>

class QLabel;
class QLineEdit;
class QTimer;
class Station;

// The parameter view: for each axis its calibration, travel and the material record it
// holds, read only, with a DONE button.
class frmPARAMS : public QWidget {
  Q_OBJECT
 public:
  explicit frmPARAMS(Station& st, QWidget* parent = nullptr);

  // Fills the fields of every axis from the current values.
  void Timer1_Timer();

  // The field of an axis (0 or 1) by its caption ("Part Name", "Saw Curf", ...).
  QLineEdit* field(int axis, const QString& caption) const;
  QWidget* axisPanel(int axis) const { return panels_.value(axis); }

 protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  Station& st_;
  QList<QWidget*> panels_;
  QTimer* Timer1_ = nullptr;
};
