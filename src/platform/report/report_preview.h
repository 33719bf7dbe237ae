#pragma once

#include <QDialog>
#include <memory>

#include "platform/report/report.h"

class QPrinter;
class QPrintPreviewWidget;
class QToolBar;

namespace report {

// The preview window of a report: its pages on screen, with a toolbar for paging, zoom,
// printing and closing. The window owns the report; every toolbar button, after doing its
// own work, raises the report's toolbar-click event, and closing the window raises its
// terminate event. The toolbar's actions carry their captions as object names ("Print",
// "First Page", "Previous Page", "Next Page", "Last Page", "Zoom In", "Zoom Out", "Close").
class ReportPreview : public QDialog {
  Q_OBJECT
 public:
  // Runs the report when it has no pages yet.
  explicit ReportPreview(std::unique_ptr<Report> report, QWidget* parent = nullptr);
  ~ReportPreview() override;

  Report& report() { return *report_; }
  QPrintPreviewWidget* view() const { return view_; }
  QToolBar* toolbar() const { return toolbar_; }
  // Presses a toolbar button by its caption (what a click on it does).
  void pressTool(const QString& tool);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void print();

  std::unique_ptr<Report> report_;
  std::unique_ptr<QPrinter> printer_;
  QPrintPreviewWidget* view_ = nullptr;
  QToolBar* toolbar_ = nullptr;
  bool terminated_ = false;
};

// Shows a report in its preview window: modelessly (the window deletes itself when closed
// and is returned) or modally (returns when the operator closed it; null then).
ReportPreview* Show_Preview(std::unique_ptr<Report> report, bool modal, QWidget* parent = nullptr);

}  // namespace report
