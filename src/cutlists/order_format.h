#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "cutlists/cutlist_record.h"
#include "shell/builds.h"

class Station;
struct Parameters;

// The columns of an order file, in the order of the merge settings' field and width
// lists.
enum OrderColumn : int {
  kPartName = 0,
  kFinish,
  kLength,
  kQuantity,
  kOrder,
  kMachine,
  kBin,
  kRemarks,
  kBatch,
};

// Everything the order-file parsers need to know, gathered once per merge from the merge
// settings, the machine record and the marker files of the program folder.
struct OrderFormat {
  qint16 buildCode = 0;    // Mfg_Number, one of Build::
  qint16 machineType = 0;  // Machine_TYPE
  bool demo = false;
  bool decimalDisplay = false;  // lengths shown as decimals (Decimal_Flag or METRIC)
  QString mask;                 // file mask, e.g. "*.csv"
  std::array<qint16, 9> field{};
  std::array<qint16, 9> size{};
  QString delimiter = QStringLiteral(",");  // already turned into its character
  QString machineNo = QStringLiteral("0");  // MERGE_MACHINE_NO
  qint16 binSlots = 0;
  qint16 binRows = 0;
  float unitFactor = 1;  // UNIT_FACTOR: 25.4 when lengths are shown in millimetres
  bool metric = false;   // METRIC
  float cutback = 0;     // CUTBACK: inches taken off each muntin of a notch file

  // Marker files.
  bool assignBin = false;                // ini\assign_bin.ini
  bool kpl = false;                      // KPL.txt
  bool holwend = false;                  // HOLWEND.TXT
  bool skipLine = false;                 // SKIP_LINE.txt
  bool noP = false;                      // NO_P.txt
  std::optional<QString> matchLine;      // first line of match.txt
  std::optional<QString> batchSizeLine;  // first line of ini\BATCH_SIZE.ini

  qint16 stationMachineNo = 0;  // Get_Machine_No

  // The material master: GROUP of a part (nothing when the part is unknown), and GROUP
  // of the first material row (nothing when the table is empty).
  std::function<std::optional<double>(const QString& partName)> partGroup;
  std::function<std::optional<double>()> firstGroup;
  // The order database's batch size; only asked for on build code 10.
  std::function<qint16()> dnlBatchSize;
};

// A bin that the order database is told about after a row is stored (build code 10).
struct BinLocationUpdate {
  QString order;
  QString bin;
  bool operator==(const BinLocationUpdate&) const = default;
};

// What one order file gave.
struct OrderParse {
  std::vector<CUTLIST_RECORD> rows;
  std::vector<BinLocationUpdate> binLocations;
  bool updateBinLocation = false;    // run the order database's "UpdateBinLocation" afterwards
  bool otherMachine = false;         // a remote file for another machine: left as it is
  std::optional<float> stockLength;  // the stock length of rail 1 that a remote file sets, inches
  QStringList notices;               // told to the operator once the list is stored
  int errorLine = 0;                 // from 1; 0 when the file was read
  QString errorUnit = QStringLiteral("LINE");  // what errorLine counts: lines or records
  QString error;                               // what was wrong there
  bool ok() const { return error.isEmpty(); }
  // Gives up on the file: no rows, and the place and reason for the operator.
  void fail(int place, const QString& why, const QString& unit = QStringLiteral("LINE"));
};

// More rows than one order file can sensibly give: a file that would give them is taken
// for a damaged one (a repeat count or quantity that lies), rather than filling the memory.
inline constexpr size_t kMaxOrderRows = 200000;
// More pieces than one import may give: the plans of a list are made while the operator
// waits, and a quantity that lies would keep the screen busy for hours.
inline constexpr qint64 kMaxOrderPieces = 100000;
// More bytes than an order file holds (a thousand for each piece of one import): a file chosen
// by mistake (a backup, a disk image) is refused before it is read, which would keep the screen
// busy for minutes and could take all the memory.
inline constexpr qint64 kMaxOrderFileBytes = qint64(100) << 20;

// The merge delimiter as a character: a setting above 200 names a character code.
QString mergeDelimiterText(const QString& setting);

// The format as the merge settings, machine record and marker files give it now.
OrderFormat orderFormatFrom(Station& st);
// The same with other merge settings (the import-format screen's, before they are saved).
OrderFormat orderFormatFrom(Station& st, const Parameters& p);

// The next bin label after `label`: "CRT <rack> - <row letter>-<slot>" ("CRT " left out
// on build code 10). "0" or empty stands for the place before the first bin.
QString GEt_Next_Bin(const QString& label, qint16 binSlots, qint16 binRows, qint16 buildCode);
QString GEt_Next_Bin(Station& st, const QString& label);
