#pragma once

#include <QString>
#include <QtGlobal>
#include <array>

// The parameter values of the line, read at start from the six parameter files
// (vro2.ini, timer.ini, NOTCHER.ini, merge.ini, LIMITS.ini, FAB.ini) by Load_Defaults and
// written back together by Update_defaults. Per-axis values have one element per axis
// (index 0 to 3; the axis index is also the rail and the I/O board). Flags held in 16-bit
// integers are -1 on, 0 off, except PRINT_LABELS and TRIM_FLAG (any non-zero counts as on).
//
// The values a fresh start holds before any file is read are the defaults below; a missing
// vro2.ini is written from them.

using AxisFloats = std::array<float, 4>;
using AxisLongs = std::array<qint32, 4>;
using AxisInts = std::array<qint16, 4>;
using AxisTexts = std::array<QString, 4>;

// LIMITS.ini: maintenance intervals set on the production report screen; nothing reads
// the file back, so they are 0 after every start.
struct MaintenanceIntervals {
  qint16 HOURS = 0;
  qint32 CUTS = 0;
  qint32 CYCLES = 0;
};

struct Parameters {
  // --- vro2.ini: one line per axis, 53 fields (field number in brackets) ---
  AxisTexts MFG_NAME;             // [1] company name; element 0 from the options row
  AxisTexts MAT_PART_NAME;        // [2] part name of the material last loaded
  AxisFloats MAT_OFFSET{};        // [3] length offset of the material, inches
  AxisFloats MAT_TOLERANCE{};     // [4] positioning tolerance of the material, inches
  AxisFloats STEPINCH{};          // [5] encoder counts per inch
  AxisFloats MINDIM{};            // [6] minimum position (count 0 after homing), inches
  AxisFloats MAXDIM{};            // [7] maximum position, inches
  AxisFloats AXIS_SPARE{};        // [8] kept and written back
  qint16 METRIC = 0;              // [9] non-zero: lengths shown in millimetres
  float CUTBACK = 0;              // [10] cut back of the muntin-grid calculator
  QString NETWORK_PATH;           // [11] folder of incoming order files (upper case)
  QString MERGE_MACHINE_NO;       // [12] machine number of this station in order files
  qint16 DELETE_AFTER_MERGE = 0;  // [13] 1: order files deleted after import
  AxisFloats BACKUP_DISTANCE{};   // [14] back-up after a manual cut (0: none)
  float JIG_TOOL_LENGTH = 0;      // [15] jig tool used below the minimum position
  qint16 TRIM_FLAG = 0;           // [16] trim cut at the start of stock (1/0)
  // [17] CONTROLLER_TYPE lives in ShellState.
  qint16 PRINT_LABELS = 0;         // [18] print piece labels (-1 after load, 1 from screens)
  qint16 DROP_TRACKING = 0;        // [19] offcuts go to the drop bins
  float EXTENSION_JIG_LENGTH = 0;  // [20] extension jig above the maximum position
  AxisLongs GAIN_KP{};             // [21] proportional gain
  AxisLongs GAIN_KI{};             // [22] integral gain
  AxisLongs GAIN_KD{};             // [23] derivative gain
  AxisLongs GAIN_IL{};             // [24] integration limit
  AxisLongs MOVE_VELOCITY{};       // [25]
  AxisLongs MOVE_ACCEL{};          // [26]
  AxisLongs MOVE_STRENGTH{};       // [27] position-error limit of moves
  AxisLongs HOME_STRENGTH{};       // [28] position-error limit while homing
  AxisLongs HOME_VELOCITY{};       // [29]
  AxisTexts CUR_PART_NAME;         // [30] part (profile) name set for the axis
  AxisFloats MAT_STOCK_SIZE{};     // [31] stock (mill) length
  AxisInts MAT_QUANTITY{};         // [32] stock quantity
  AxisInts MAT_STOCK_WEIGHT{};     // [33] stock weight value
  AxisFloats MAT_SAW_KERF{};       // [34]
  AxisFloats MAT_TRIM{};           // [35]
  AxisInts MAT_MAX_MULTIPLES{};    // [36]
  AxisInts AXIS_DIRECTION{};       // [37] 1 forward, 0 reverse
  qint16 USER_PASSKEY = 0;         // [38] operator passkey
  float VELOCITY_FACTOR = 0;       // [39] divisor of the velocity shown on servo settings
  qint32 SETTLE_LIMIT = 0;         // [40] settle test of positioned moves
  AxisTexts MAT_REMARKS;           // [41] remarks of the material
  qint16 OPTIMIZE = 0;             // [42] show patterns
  qint16 ENABLE_REPORTING = 0;     // [43] production reporting on
  float MAX_DROP_LENGTH = 100;     // [44] maximum drop length of re-optimization
  float MIN_YIELD = 0.9f;          // [45] minimum acceptable yield, a fraction
  qint16 CANNIBALIZE = 0;          // [46]
  qint16 BIN_SLOTS = 0;            // [47] slots per bin row for imported bin numbers
  qint16 BIN_ROWS = 0;             // [48] rows of the bin rack for imported bin numbers
  qint16 ABSOLUTE_FAB = 0;         // [49] keypad fabrication values are absolute
  qint16 INVENTORY_CONTROL = 0;    // [50] stock inventory bookkeeping of the optimizer
  qint16 DONT_OPTIMIZE = 0;        // [51] lists stay unsorted and unoptimized
  qint16 FISH_MOUTH = 0;           // [52] muntin style "FISH MOUTH" (off: "NOTCH")
  qint16 EQUAL_LENGTH = 0;         // [53] muntin option equal length (off: equal lites)

  // --- units, from METRIC ---
  float UNIT_FACTOR = 1;               // 25.4 when METRIC
  QString LENGTH_FORMAT = "###0.0##";  // "###0.0" when METRIC
  QString UNIT_SUFFIX = " in.";        // " mm" when METRIC

  // --- timer.ini: ten process timers ---
  std::array<QString, 10> TIMER_NAME;
  std::array<float, 10> TIMER_VALUE{};  // seconds
  std::array<float, 10> TIMER_MIN{};
  std::array<float, 10> TIMER_MAX{};

  // --- NOTCHER.ini ---
  AxisFloats EYE_TO_NOTCH{};           // notcher layout, field 1
  AxisFloats EYE_TO_SAW{};             // notcher layout, field 2
  AxisFloats SAW_TO_SAW{};             // field 3 of both layouts
  AxisFloats JIG_TOOL_BY_AXIS{};       // saw layout, field 1
  AxisFloats BACKUP_BY_AXIS{};         // saw layout, field 2
  AxisFloats MIN_CUT_LENGTH{};         // set from SAW_TO_SAW
  float EYE_TO_NOTCH_1 = 2.375f;       // photo eye to notch 1, inches
  float EYE_TO_SAW_2 = 4.735f;         // photo eye to saw 2
  float SAW1_TO_SAW2 = 9.532f;         // saw 1 to saw 2
  float GRID_DEDUCT = 0.354f;          // muntin-grid deduct
  float CALIBRATION_20_40 = 576.696f;  // counts per inch from 20 to 40 inches
  float CALIBRATION_40_72 = 576.445f;  // counts per inch from 40 to 72 inches
  float GRID_WIDTH = 0.72f;

  // --- merge.ini: import format of order files ---
  qint16 MERGE_TYPE = 2;
  QString MERGE_MASK = "*.wnd";
  // Field positions (0..7: part name, finish, length, quantity, order number, machine
  // number, bin data, remarks; 8: batch) and widths of the same columns.
  std::array<qint16, 9> MERGE_FIELD{2, 3, 4, 5, 1, 0, 0, 6, 0};
  QString MERGE_DELIMITER = ";";
  std::array<qint16, 9> MERGE_SIZE{8, 2, 8, 6, 0, 0, 6, 5, 0};

  // --- LIMITS.ini ---
  MaintenanceIntervals MAINTENANCE_INTERVALS;

  // --- FAB.ini ---
  float PIVOT_OFFSET = 0;
  std::array<float, 11> FAB_TOOL_OFFSET{};  // tools 1 to 10; element 0 unused
  QString FAB_DELIM = "\\";                 // between the fields of a fabrication record
  QString RECORD_DELIM = ",";               // between the records of a fabrication code

  // --- ISA register images, recomputed from the gains by Update_defaults ---
  AxisLongs ISA_KP_HI{}, ISA_KP_LO{};
  AxisLongs ISA_KI_HI{}, ISA_KI_LO{};
  AxisLongs ISA_KD_HI{}, ISA_KD_LO{};
  AxisLongs ISA_IL_HI{}, ISA_IL_LO{};
  AxisLongs ISA_VEL_HI{}, ISA_VEL_LO{};
  AxisLongs ISA_ACCEL_HI{}, ISA_ACCEL_LO{};
  AxisLongs ISA_HOME_VEL_HI{}, ISA_HOME_VEL_LO{};            // high byte limited to 255
  AxisLongs ISA_HOME_STRENGTH_HI{}, ISA_HOME_STRENGTH_LO{};  // high byte limited to 255
  AxisLongs ISA_MOVE_STRENGTH_HI{}, ISA_MOVE_STRENGTH_LO{};  // high byte limited to 255
  qint32 ISA_FILTER_CTRL_HI = 0;

  // UNIT_FACTOR to convert by: 1 where a damaged setting left it 0 or below.
  float unitFactor() const { return UNIT_FACTOR > 0 ? UNIT_FACTOR : 1.0f; }
  // The order folder lies on a drive of this computer (A: or D:, written in either case),
  // not on the server.
  bool ordersOnLocalDrive() const {
    const QString upper = NETWORK_PATH.toUpper();
    return upper.startsWith(QStringLiteral("A:")) || upper.startsWith(QStringLiteral("D:"));
  }
};
