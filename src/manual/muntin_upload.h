#pragma once

#include <QLineF>
#include <QList>
#include <QString>
#include <QStringList>

#include "cutlists/muntin_grid.h"

// The muntin upload: an operator steps through the muntins of one window, each MOVE showing
// the next muntin's data and drawing it on the window. Two lists describe the window, each a
// text of records separated by the character 250:
// - the outline list: markers "BO"/"EO" around the outline's segments and "BM"/"EM" around
//   each muntin's segments; a segment is "x1,y1,x2,y2" in drawing units, y upwards;
// - the muntin list: one record per muntin, comma-separated: field 2 notch count, 3 length,
//   4 notch spacing, 6 window width, 7 window height, 10 window name.

// The separator of the records.
QString Muntin_Record_Separator();

struct MuntinUploadLists {
  QString outline;
  QString muntins;
};

// The two lists of a window from the muntin-grid calculator: the glazing outline (the records
// before record 10, which MOVE passes over), then each bar of the calculator's rows, in their
// order, with its notch count, length and spacing (the distance between crossings; a bar
// crossed by none runs its whole length).
MuntinUploadLists Muntin_Upload_Lists(const MuntinWindow& window, const MuntinStyle& style,
                                      const QString& lengthFormat);

// A line drawn on the window drawing, in its logical units (about 1440 x 1440), and its
// colour (0x00BBGGRR).
struct MuntinLine {
  QLineF line;
  quint32 colour = 0;
};

// The screen's state and MOVE, without a window.
class MuntinUpload {
 public:
  static constexpr double kDrawingSize = 1440;

  MuntinUpload(QString outlineList, QString muntinList);

  // MOVE: the next muntin. True when the window is finished (after the last muntin, or a
  // muntin without spacing): the screen then says "Window <name> Finished" and closes.
  bool move(bool metric, float unitFactor);

  int number = 0;      // the current muntin
  int nextRecord = 0;  // the next outline record to read (from 1)
  int muntinCount = 0;
  QString windowName;
  QString Text1, Text2, Text3, Text4, Text5, Text6;
  QString Label2 = QStringLiteral("           VINYL");
  QString Label3, Label5;
  QList<MuntinLine> drawn;

 private:
  QString outline_;
  QString muntins_;
  QStringList outlineRecords_;
};

// The position text of the fast timer: " Pos = " and the position in inches ("0.0000"), or
// with METRIC in millimetres ("0.0").
QString Muntin_Position_Text(double inches, bool metric, float unitFactor);
