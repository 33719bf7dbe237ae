#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

class Station;
struct Parameters;

// The import-format screen's logic: the merge settings as the screen's boxes show them,
// back into the settings on DONE, and TEST MERGE on a sample file.

// The boxes, as their texts.
struct MergeFormatForm {
  QString format;                 // Combo2: an entry of the list or a typed number
  QString delimiter;              // Combo1
  std::array<QString, 9> field;   // Combo6(0) .. Combo6(8): Part Name .. Batch
  std::array<QString, 9> size;    // Text3(0) .. Text3(8)
  QString mask;                   // Combo5
  QString machineNo;              // Text4
  bool deleteAfterMerge = false;  // Check1
  bool assignBins = false;        // chkBIN_NO
  QString rowCount;               // txtROW
  QString slotCount;              // txtBIN_QTY
};

// The format box's list: MERGE_TYPE 0, 1 and 2.
const QStringList& mergeFormatNames();

// What the screen shows when it opens; a DELETE_AFTER_MERGE above 1 becomes 0.
MergeFormatForm loadMergeFormat(Parameters& p);

// The format number of the format box: a list entry by its name (any case), else the
// typed whole number.
std::optional<qint16> mergeTypeOf(const QString& format);

// Which boxes the format box's text shows: the widths for fixed-length fields, the
// delimiter for the others but remote files, which also set the file mask.
struct MergeFormatLayout {
  bool sizes = false;
  bool delimiter = false;
  std::optional<QString> mask;
};
MergeFormatLayout mergeFormatLayout(const QString& format);

// "ASSIGN BIN NUMBERS" ticked: a row or slot count of 0 or less becomes "1".
QString atLeastOne(const QString& count);

// DONE: every box into the settings, or none of them. A box that does not hold a whole
// number is named, with the message for the operator.
struct MergeFormatError {
  QString control;  // the box's objectName
  QString message;
};
std::optional<MergeFormatError> applyMergeFormat(const MergeFormatForm& form, Parameters& p);

// TEST MERGE: what the boxes' settings read from a sample file, without importing it.
struct MergeTest {
  QString firstLine;
  std::array<QString, 9> columns;  // the first row's Part Name .. Batch
  QString error;                   // why there is no row
};
// Nothing when the file cannot be read.
std::optional<MergeTest> testMergeFile(Station& st, const MergeFormatForm& form,
                                       const QString& path);
