#pragma once

#include <QString>
#include <QStringList>

#include "manual/pattern_run.h"
#include "manual/pattern_store.h"

class Station;

// What the pattern screen's handlers do, without a window: its record set over
// PATTERN_LIST, the ways of choosing a pattern, the header boxes, the repeat and passkey
// fields, the bar-code box and the status timer's tick. The screen shows `panel` and the
// texts below and redraws on the panel's `changed`.
class PatternScreenLogic {
 public:
  PatternScreenLogic(Station& st, PatternMachine& machine);

  // Opening the screen (before it is shown: the record set, the layout, the header boxes).
  // False when the store cannot be used; the status line then says why.
  bool Form_Load();
  // Steps of the opening after the screen is shown (CURRENT_SCREEN, the process layout's
  // first pattern, the notcher's repeat of 1).
  void Form_Shown();

  // The header boxes from the material of the current axis (outside the process layout).
  void Header_Boxes();
  // The process layout's header boxes from the current row.
  void DISPLAY_BELTROVA_PARAM();
  // LOAD_PATTERNS: the length list of the current row, line 0 selected.
  void LOAD_PATTERNS();

  void SSCommand9_Click();  // PREVIOUS; recovers from a replaced table
  void NEXT_Click();
  // The number typed for CHANGE PATTERN (PATNO).
  void PATNO_Change(const QString& entry);
  // A click on the name list's row.
  void TDBList1_Click(int row);
  // The passkey field; true when the editor is to open.
  bool txtPASSWORD_Change(const QString& entry);
  // The bar-code box: repeat count, separator, pattern number.
  void Text10_Change(const QString& text);
  // The status timer's tick.
  void UStatus_Timer();

  // The record set was replaced (an import or the editor's DONE): read it again and make
  // the first row named `name` current.
  void Reload_And_Find(const QString& name);

  Station& st;
  PatternMachine& machine;
  PatternPanel panel;
  PatternCursor Data1;
  bool processLayout = false;
  bool firstTick = true;

  // The header boxes and their labels, the name box and the item box.
  QString Text3, Text4, Text5, txtRemarks;
  QStringList headerLabels{QStringLiteral("Manufacturer"), QStringLiteral("Part"),
                           QStringLiteral("Offset"), QStringLiteral("Remarks")};
  QString nameListLabel = QStringLiteral("PATTERN NAME");
  QString nameBoxLabel = QStringLiteral("PATTERN NAME");
  QString Text9, Text1;
  QStringList nameList;  // TDBList1: the names of the record set
  int nameListRow = -1;  // the row the name list marks
  QString PATNO;

 private:
  void showCurrent(const PatternRow& row);
  void afterChoice();
  void halt();
  bool storeUsable();
};
