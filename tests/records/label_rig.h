#pragma once

#include <QString>
#include <QStringList>
#include <initializer_list>

#include "common/test_station.h"
#include "platform/printer/raw_print.h"

// A station whose label jobs are captured: labels on, company "ACME", station "SAW1",
// the clock at 12/14/2026 09:05.
struct LabelRig : TestStation {
  LabelRig() {
    auto sink = std::make_unique<CapturingPrintSink>();
    jobs = sink.get();
    station->records.labelSink = std::move(sink);
    station->shell.params.PRINT_LABELS = -1;
    station->shell.params.MFG_NAME[0] = "ACME";
    station->shell.STATION_NAME = "SAW1";
    clock->setNow(QDateTime(QDate(2026, 12, 14), QTime(9, 5)));
  }
  CapturingPrintSink* jobs = nullptr;

  int count() const { return int(jobs->jobs.size()); }
  QString text(int i) const { return QString::fromLatin1(jobs->jobs.at(i).bytes); }
  QString title(int i) const { return jobs->jobs.at(i).title; }
  QString queue(int i) const { return jobs->jobs.at(i).queue; }
};

// A job text: every line followed by CR LF.
inline QString Job(std::initializer_list<const char*> lines) {
  QString text;
  for (const char* l : lines) text += QString::fromLatin1(l) + "\r\n";
  return text;
}

// The lines of a job text (without the CR LF that ends each).
inline QStringList JobLines(const QString& text) {
  QStringList lines = text.split("\r\n");
  lines.removeLast();
  return lines;
}
