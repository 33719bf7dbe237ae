#pragma once

#include <QString>
#include <memory>

#include "platform/printer/raw_print.h"
#include "records/report_viewer.h"

// The state that this subsystem owns for the whole run; a part of the Station.
struct RecordsState {
  // Where label jobs go; null: chosen from the station's settings at each job (CUPS, or
  // a folder of files). Tests install a capturing sink here.
  std::unique_ptr<RawPrintSink> labelSink;
  // The sink of the station's printer settings, kept while they name the same folder (or
  // none, CUPS): a folder's sink counts its files on, so every label job of the station,
  // watched or not, goes through the one count.
  std::unique_ptr<RawPrintSink> settingsSink;
  QString settingsSinkFolder;

  // Where report layouts are shown; null: the preview window. Tests install a capturing
  // viewer here.
  std::unique_ptr<ReportViewer> reportViewer;

  // The operator signed in at the saw, stamped into the records and the manual-cut logs of
  // build 25. Nothing signs an operator in yet, so they stay empty.
  QString CUTTER_ID;
  QString CUTTER_NAME;
  QString CUTTER_NAME2;
};
