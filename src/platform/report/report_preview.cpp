/*
 * Shows a report's laid-out pages in a dialog and prints them. One QPrinter serves both the
 * preview widget and the print dialog, and both outputs go through Paint_Pages, so whatever the
 * dialog changes on the printer has to be put back afterwards. Toolbar actions arrive in
 * pressTool, which does the button's work before the report's event code reacts. The flag
 * terminated_ keeps the close event and the destructor from both raising onTerminate.
 */
#include "platform/report/report_preview.h"

#include <QAction>
#include <QCloseEvent>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QToolBar>
#include <QVBoxLayout>

#include "platform/report/report_output.h"

namespace report {

ReportPreview::ReportPreview(std::unique_ptr<Report> report, QWidget* parent)
    : QDialog(parent), report_(std::move(report)) {
  setWindowTitle(report_->caption);
  setObjectName(QStringLiteral("ReportPreview"));
  setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
  // The result is not checked: when the data cannot be read there are no pages, and Paint_Pages
  // then returns without painting.
  if (report_->pages().isEmpty()) report_->run();

  printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
  Set_Page(*report_, *printer_);
  printer_->setDocName(report_->caption);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  toolbar_ = new QToolBar(this);
  toolbar_->setObjectName(QStringLiteral("toolbar"));
  layout->addWidget(toolbar_);
  view_ = new QPrintPreviewWidget(printer_.get(), this);
  view_->setObjectName(QStringLiteral("preview"));
  layout->addWidget(view_, 1);
  connect(view_, &QPrintPreviewWidget::paintRequested, this,
          [this](QPrinter* printer) { Paint_Pages(*report_, *printer); });

  for (const char* caption : {"Print", "First Page", "Previous Page", "Next Page", "Last Page",
                              "Zoom In", "Zoom Out", "Close"}) {
    QAction* action = toolbar_->addAction(QString::fromLatin1(caption));
    action->setObjectName(QString::fromLatin1(caption));
    const QString tool = action->text();
    connect(action, &QAction::triggered, this, [this, tool] { pressTool(tool); });
  }
  resize(900, 700);
}

ReportPreview::~ReportPreview() {
  // Covers a window destroyed without a close event, for instance along with its parent.
  if (!terminated_ && report_->onTerminate) report_->onTerminate(*report_);
}

void ReportPreview::pressTool(const QString& tool) {
  if (tool == QLatin1String("Print")) {
    print();
  } else if (tool == QLatin1String("First Page")) {
    view_->setCurrentPage(1);
  } else if (tool == QLatin1String("Previous Page")) {
    view_->setCurrentPage(view_->currentPage() - 1);
  } else if (tool == QLatin1String("Next Page")) {
    view_->setCurrentPage(view_->currentPage() + 1);
  } else if (tool == QLatin1String("Last Page")) {
    view_->setCurrentPage(view_->pageCount());
  } else if (tool == QLatin1String("Zoom In")) {
    view_->zoomIn();
  } else if (tool == QLatin1String("Zoom Out")) {
    view_->zoomOut();
  } else if (tool == QLatin1String("Close")) {
    close();
    return;
  }
  // Event code only sets a flag through requestClose(); the window closes after the handler has
  // returned.
  if (report_->onToolbarClick) report_->onToolbarClick(*report_, tool);
  if (report_->closeRequested()) close();
}

void ReportPreview::print() {
  QPrintDialog dialog(printer_.get(), this);
  // With no pages the range is still 1 to 1, not 1 to 0.
  dialog.setMinMax(1, qMax(1, int(report_->pages().size())));
  if (dialog.exec() == QDialog::Accepted) Paint_Pages(*report_, *printer_);
  // The pages chosen were for that print: the preview and the next print show them all.
  printer_->setPrintRange(QPrinter::AllPages);
  printer_->setPageRanges({});
  // The dialog may also have changed the paper or orientation.
  Set_Page(*report_, *printer_);
}

void ReportPreview::closeEvent(QCloseEvent* event) {
  if (!terminated_) {
    // Set before the handler runs, so a close from inside it cannot raise the event twice.
    terminated_ = true;
    if (report_->onTerminate) report_->onTerminate(*report_);
  }
  QDialog::closeEvent(event);
}

ReportPreview* Show_Preview(std::unique_ptr<Report> report, bool modal, QWidget* parent) {
  auto* preview = new ReportPreview(std::move(report), parent);
  if (modal) {
    preview->exec();
    delete preview;
    return nullptr;
  }
  // The returned pointer is valid only until the window closes.
  preview->setAttribute(Qt::WA_DeleteOnClose);
  preview->show();
  return preview;
}

}  // namespace report
