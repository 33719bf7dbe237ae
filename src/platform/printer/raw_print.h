#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <vector>

class Clock;
class Station;

// Raw print jobs for the label printers: the bytes go to a printer queue unchanged, as
// one job with a title that the queue shows. Where the jobs go is a sink: the CUPS
// scheduler on a real station, a folder of files on a station without label printers,
// or a capturing sink in tests.

struct RawPrintJob {
  QString queue;
  QString title;
  QByteArray bytes;
};

class RawPrintSink {
 public:
  virtual ~RawPrintSink() = default;
  // Hands one job over; an empty text when it was taken, else why it was not (the queue
  // does not exist, the spooler refused it).
  virtual QString send(const RawPrintJob& job) = 0;
};

// The CUPS scheduler that libcups finds (CUPS_SERVER, client.conf or the local one),
// each job sent as a raw document so that no filter changes its bytes. Every wait for the
// scheduler goes through the clock, window events running on every turn; a scheduler
// that has not taken the job within `limitMs` (hung, or a print server that accepts the
// connection and never answers) refuses it, so a tag printed in the middle of a cycle
// never holds the screen for minutes.
class CupsPrintSink : public RawPrintSink {
 public:
  static constexpr qint64 kDefaultLimitMs = 10000;
  explicit CupsPrintSink(Clock& clock, qint64 limitMs = kDefaultLimitMs)
      : clock_(clock), limitMs_(limitMs) {}
  QString send(const RawPrintJob& job) override;

 private:
  Clock& clock_;
  qint64 limitMs_;
};

// One file per job in a folder (made when missing): "<queue>-<number> <title>.prn", the
// numbers counting up per folder so that the files sort in the order they were printed.
class FilePrintSink : public RawPrintSink {
 public:
  explicit FilePrintSink(QString folder) : folder_(std::move(folder)) {}
  QString send(const RawPrintJob& job) override;

 private:
  QString folder_;
  // Per queue, the number of its next file: found in the folder at the queue's first job,
  // then counted on (a folder of a year's tags was listed again for every tag).
  std::map<QString, int> next_;
};

// Keeps every job, for tests. Jobs for a queue in `missingQueues` are refused as a
// missing queue would be.
class CapturingPrintSink : public RawPrintSink {
 public:
  QString send(const RawPrintJob& job) override;

  std::vector<RawPrintJob> jobs;
  QStringList missingQueues;
};

// The station's settings of the label printers (cutline.ini):
//   printer/queue1   queue of the port word "LPT1" (default "VRO1")
//   printer/queue2   queue of every other port word (default "VRO2")
//   printer/folder   when set, jobs are written as files into this folder (relative to
//                    the program folder unless absolute) instead of going to CUPS.
QString labelQueue(Station& st, const QString& printerPort);
// The folder printer/folder names, absolute; empty when the jobs go to CUPS.
QString stationPrintFolder(Station& st);
