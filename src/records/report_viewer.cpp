/*
 * Hands a report to the station's viewer or, when none is installed, to the preview window.
 */
#include "records/report_viewer.h"

#include "platform/report/report_preview.h"
#include "services/station.h"

void PreviewReportViewer::show(std::unique_ptr<report::Report> report, bool modal) {
  report::Show_Preview(std::move(report), modal);
}

void CapturingReportViewer::show(std::unique_ptr<report::Report> report, bool modal) {
  // Pages already there mean the report has run, so it is not run again.
  if (report->pages().isEmpty()) report->run();
  if (modal && report->onTerminate) report->onTerminate(*report);
  shown.push_back({std::move(report), modal});
}

void Show_Report(Station& st, std::unique_ptr<report::Report> report, bool modal) {
  // Builders may return null, as the cost-savings ones do.
  if (!report) return;
  if (st.records.reportViewer) {
    st.records.reportViewer->show(std::move(report), modal);
    return;
  }
  PreviewReportViewer().show(std::move(report), modal);
}
