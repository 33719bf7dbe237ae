/*
 * Carries label text from the layouts to a printer and supplies the small text helpers they share.
 * WriteToPrntr picks the queue, converts the text to code page 1252 and hands the job to
 * SendRawLabelJob, which prefers the station's own labelSink over the sink built from its
 * settings. Along this path an empty string means the job was taken, and other text is the reason
 * it was refused. The helpers in labels only build text and print nothing.
 */
#include "records/label_print.h"

#include "services/basic.h"
#include "services/codepage.h"
#include "services/dialogs.h"
#include "services/lengths.h"
#include "services/logs.h"
#include "services/station.h"
#include "services/text.h"

bool WriteToPrntr(Station& st, const QString& PrntStr, const QString& JobName,
                  const QString& PrinterPort) {
  const RawPrintJob job{labelQueue(st, PrinterPort), JobName, toCp1252(PrntStr)};
  const QString refused = SendRawLabelJob(st, job);
  if (refused.isEmpty()) return true;
  Write_Error_Log(st, "WriteToPrntr: " + job.queue + " " + JobName + ": " + refused);
  MsgBox(st.dialogs(), "Cannot open printer " + job.queue);
  return false;
}

RawPrintSink& Settings_Label_Sink(Station& st) {
  RecordsState& r = st.records;
  const QString folder = stationPrintFolder(st);
  // The folder serves as the cache key: a change replaces the sink, and the old one is destroyed.
  // Use the returned reference at once rather than keeping it.
  if (!r.settingsSink || r.settingsSinkFolder != folder) {
    if (folder.isEmpty())
      r.settingsSink = std::make_unique<CupsPrintSink>(st.clock());
    else
      r.settingsSink = std::make_unique<FilePrintSink>(folder);
    r.settingsSinkFolder = folder;
  }
  return *r.settingsSink;
}

QString SendRawLabelJob(Station& st, const RawPrintJob& job) {
  if (RawPrintSink* sink = st.records.labelSink.get()) return sink->send(job);
  return Settings_Label_Sink(st).send(job);
}

bool LabelsOn(Station& st) {
  return st.shell.params.PRINT_LABELS != 0;
}

namespace labels {

QString Field(const QString& text, int n, const QString& delimiter) {
  return EXTRACT(text, n, delimiter);
}

QString Element(const QString& list, int i) {
  return EXTRACT(list, i, QStringLiteral("\\"));
}

QString First(const QString& text, int k) {
  return text.left(k);
}

QString Last(const QString& text, int k) {
  return text.right(k);
}

QString LabelDate(Station& st) {
  return st.clock().now().toString(QStringLiteral("MM/dd/yy"));
}

QString LabelTime(Station& st) {
  return st.clock().now().toString(QStringLiteral("HH:mm"));
}

QString CompanyName(Station& st) {
  return st.shell.params.MFG_NAME[0];
}

QString TagStamp(Station& st) {
  return CompanyName(st) + "  " + LabelDate(st) + "  " + LabelTime(st);
}

QString LengthText(Station& st, const QString& length) {
  // Decimal_Flag alone gives decimal inches; METRIC also changes the unit in LengthUnit.
  const bool decimal = st.shell.machineRecord.Decimal_Flag != 0 || st.shell.params.METRIC != 0;
  return FRAC(float(Val(length)), decimal).trimmed();
}

QString LengthUnit(Station& st) {
  return st.shell.params.METRIC != 0 ? QStringLiteral(" mm") : QStringLiteral(" in");
}

QString B10(const QString& bin) {
  return Remove_BYTE(bin, QStringLiteral(" ")).left(10);
}

int RoundedCount(double value) {
  // Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4.
  return RoundHalfEven(value);
}

}  // namespace labels
