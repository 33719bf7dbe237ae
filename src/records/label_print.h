#pragma once

#include <QString>

class Station;
class RawPrintSink;
struct RawPrintJob;

// Sends one EPL2 text unchanged as one raw print job named `JobName`. The port word
// "LPT1" (exactly) selects the first label printer's queue, every other word the second
// (station settings, "VRO1" and "VRO2" by default). When the queue is missing or the
// spooler refuses the job the operator sees "Cannot open printer <queue>", the error log
// gets a line, and the result is false; true once the spooler has the job.
bool WriteToPrntr(Station& st, const QString& PrntStr, const QString& JobName,
                  const QString& PrinterPort);

// The sink of the station's printer settings (CUPS, or the folder printer/folder names),
// kept in the station while the settings stay as they are.
RawPrintSink& Settings_Label_Sink(Station& st);
// Hands one ready job to the station's label output (the test sink when one is set, else
// the sink of the station's printer settings); empty when taken, else why it was not.
QString SendRawLabelJob(Station& st, const RawPrintJob& job);

// Labels are on while PRINT_LABELS is non-zero (-1 from the options row, 1 from the
// options screen).
bool LabelsOn(Station& st);

// Pieces that several layouts share.
namespace labels {

// Field n (from 1) of a text, read as EXTRACT reads it: a field exists only when a
// delimiter follows it; a missing field is the whole text, trimmed.
QString Field(const QString& text, int n, const QString& delimiter);
// Element i (from 1) of a "\" list; a single value is its own element 1.
QString Element(const QString& list, int i);

// The first / last k characters.
QString First(const QString& text, int k);
QString Last(const QString& text, int k);

// Date "MM/DD/YY" and 24-hour time "HH:MM" from the station's clock.
QString LabelDate(Station& st);
QString LabelTime(Station& st);
// The company name (MFG_NAME element 0).
QString CompanyName(Station& st);
// Company name, two blanks, date, two blanks, time.
QString TagStamp(Station& st);
// A length in inches as text, shown as whole inches and 32nds (or decimal text with the
// decimal display or metric units), trimmed.
QString LengthText(Station& st, const QString& length);
// The unit word after a tag's length: " mm" on a metric station, whose lists hold their
// lengths in millimetres, else " in".
QString LengthUnit(Station& st);
// The first 10 characters of a bin text after every blank is removed.
QString B10(const QString& bin);
// The numeric value of a text rounded to a whole number, halves to the even one.
int RoundedCount(double value);

}  // namespace labels
