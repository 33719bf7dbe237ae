#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <QtGlobal>
#include <map>
#include <optional>
#include <vector>

#include "cutlists/order_format.h"

class Station;

// What GO hands to the part selection: its caption and one entry per group, in group
// order (the part selection shows the four lists side by side).
struct PartSelectionFill {
  QString caption;  // "SELECT BATCH", or "SELECT PART - RECUT" for the re-cut list
  QStringList lstRUN_NAME;
  QStringList lstRUN_FINISH;
  QStringList lstRUN_QTY;
  QStringList lstBATCH;
  int index = -1;  // the entry selected in all four lists; -1 none
};

// The state that this subsystem owns for the whole run; a part of the Station.
struct CutlistsState {
  // The list in use, set by GO of the cut-list screen.
  QString PRODUCTION_LIST;  // cuts are booked here (never RECUTS)
  QString SELECTED_LIST;
  QString CURRENT_LIST;
  QString JOB_NAME;  // stored with production records
  qint16 LIST_COMPLETED = 0;
  // The finish and batch of the part the part selection last handed to optimization.
  QString CUR_FINISH;
  QString CUR_BATCH;
  // The batch selected last, as Last_batch.txt keeps it (Batch_Check).
  QString LAST_BATCH;

  // The groups of open rows, indexed from 1 (element 0 is unused); COUNTER_I holds how
  // many there are.
  std::vector<QString> GROUP_NAME{QString()};
  std::vector<QString> GROUP_FINISH{QString()};
  std::vector<qint32> GROUP_QTY{0};
  std::vector<QString> GROUP_BATCH{QString()};
  qint16 COUNTER_I = 0;
  qint16 COUNTER_J = 0;

  // The part selection asks its stock-length questions again after every GO.
  bool DUAL_LIMITS_ASKED = false;
  // The stock-length study's range (inches) and whether it leaves out the pairs.
  float DUAL_MIN_LENGTH = 0;
  float DUAL_MAX_LENGTH = 0;
  bool SKIP_DUAL_EXTRUSIONS = false;
  // The last GO's entries for the part selection, which GO then opens.
  PartSelectionFill partSelection;

  // Import.
  bool AUTO_MERGE = false;  // merge without the operator (build code 10)
  QString BATCH_FOLDER;     // the batch folder chosen with "Select Batch"
  QString PATTERN_FILE;     // the pattern file the pattern screen takes in (BELTROVA.TXT)

  // The cut-list screen, once made (cutlistScreen()).
  QPointer<QWidget> cutlistScreen;
};
