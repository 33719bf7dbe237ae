#pragma once

#include <memory>
#include <vector>

#include "platform/report/report.h"

class Station;

// Where the report layouts are shown. The program shows them in the report runtime's
// preview window; tests install a viewer that runs and keeps them (RecordsState).
class ReportViewer {
 public:
  virtual ~ReportViewer() = default;
  // Shows a report: beside the screens (modeless), or modally, returning when it is closed.
  virtual void show(std::unique_ptr<report::Report> report, bool modal) = 0;
};

// The preview window of the report runtime.
class PreviewReportViewer : public ReportViewer {
 public:
  void show(std::unique_ptr<report::Report> report, bool modal) override;
};

// Runs every report handed to it and keeps it, as the operator would have seen it. A modal
// report counts as closed at once: its terminate event has run when show() returns.
class CapturingReportViewer : public ReportViewer {
 public:
  void show(std::unique_ptr<report::Report> report, bool modal) override;

  struct Shown {
    std::unique_ptr<report::Report> report;
    bool modal = false;
  };
  std::vector<Shown> shown;
  // The last report shown; null when none was.
  report::Report* last() const { return shown.empty() ? nullptr : shown.back().report.get(); }
};

// Shows a report through the station's viewer (the preview window when none is installed).
void Show_Report(Station& st, std::unique_ptr<report::Report> report, bool modal);
