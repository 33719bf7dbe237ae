#include "shell/parameter_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <functional>

#include "services/basic.h"
#include "services/clock.h"
#include "services/codepage.h"
#include "services/logs.h"
#include "services/station.h"
#include "services/text.h"
#include "shell/options_row.h"
#include "shell/param_io.h"

const QString kDefaultNotcherText = QStringLiteral(
    "2.375,4.735,9.532,0.354,576.696,576.445,0.72,\r\n3,4,5, \r\n3,4,5, \r\n3,4,5, \r\n");
const QString kDefaultMergeLine =
    QStringLiteral("2~*.wnd~2~3~4~5~1~0~0~6~;~8~2~8~6~0~0~6~5~ 0 ~ 0 ~");

namespace {

const QString kQuentholme = QStringLiteral("QUENTHOLME");

// A parameter file edited by hand and saved as UTF-8 may begin with a byte-order mark: it is
// read without it (the mark made the first value unreadable or part of the first text).
std::optional<QString> readParameterText(const QString& path) {
  std::optional<QString> text = readTextFile(path);
  if (text) *text = withoutUtf8Mark(*text);
  return text;
}

qint16 toInt16(double v) {
  return static_cast<qint16>(std::clamp<qint32>(RoundHalfEven(v), -32768, 32767));
}

// --- vro2.ini: one descriptor per field ---

using FieldReader = bool (*)(Station&, int axis, const QString& field, bool csv);
using FieldWriter = QString (*)(const Station&, int axis);
struct Vro2Field {
  FieldReader read;
  FieldWriter write;
};

#define PRM(s) (s).shell.params
#define A_TEXT(N)                                                                    \
  Vro2Field {                                                                        \
    [](Station& s, int i, const QString& t, bool) { return PRM(s).N[i] = t, true; }, \
        [](const Station& s, int i) { return textField(PRM(s).N[i], ","); }          \
  }
#define A_NUM(N, CONV)                                                 \
  Vro2Field {                                                          \
    [](Station& s, int i, const QString& t, bool) {                    \
      const auto v = CONV(t);                                          \
      if (v) PRM(s).N[i] = *v;                                         \
      return v.has_value();                                            \
    },                                                                 \
        [](const Station& s, int i) { return PrintForm(PRM(s).N[i]); } \
  }
#define M_NUM(N, CONV)                                            \
  Vro2Field {                                                     \
    [](Station& s, int, const QString& t, bool) {                 \
      const auto v = CONV(t);                                     \
      if (v) PRM(s).N = *v;                                       \
      return v.has_value();                                       \
    },                                                            \
        [](const Station& s, int) { return PrintForm(PRM(s).N); } \
  }
#define M_TRUE(N)                                                                         \
  Vro2Field {                                                                             \
    [](Station& s, int, const QString& t, bool) { return PRM(s).N = TrueFlag(t), true; }, \
        [](const Station& s, int) { return BoolForm(PRM(s).N != 0); }                     \
  }
#define M_ONE(N)                                                               \
  Vro2Field {                                                                  \
    [](Station& s, int, const QString& t, bool csv) {                          \
      PRM(s).N = csv ? TrueFlag(t) : OneFlag(t);                               \
      return true;                                                             \
    },                                                                         \
        [](const Station& s, int) { return PrintForm(PRM(s).N != 0 ? 1 : 0); } \
  }

const Vro2Field kVro2Fields[53] = {
    // 1
    Vro2Field{[](Station& s, int i, const QString& t, bool csv) {
                PRM(s).MFG_NAME[i] = t;
                if (!csv && s.shell.machineRecord.Mfg_Number == Build::Site25)
                  PRM(s).MFG_NAME[i] = kQuentholme;
                return true;
              },
              [](const Station& s, int i) { return textField(PRM(s).MFG_NAME[i], ","); }},
    A_TEXT(MAT_PART_NAME),
    A_NUM(MAT_OFFSET, StrictSingle),
    // 4
    Vro2Field{[](Station& s, int i, const QString& t, bool csv) {
                const auto v = StrictSingle(t);
                if (!v) return false;
                PRM(s).MAT_TOLERANCE[i] = *v;
                if (!csv && s.shell.machineRecord.Mfg_Number == Build::Site25 && *v < 0.02f) {
                  PRM(s).MAT_TOLERANCE[i] = 0.02f;
                }
                return true;
              },
              [](const Station& s, int i) { return PrintForm(PRM(s).MAT_TOLERANCE[i]); }},
    A_NUM(STEPINCH, StrictSingle),
    A_NUM(MINDIM, StrictSingle),
    A_NUM(MAXDIM, StrictSingle),
    A_NUM(AXIS_SPARE, StrictSingle),
    M_NUM(METRIC, StrictInteger),
    M_NUM(CUTBACK, StrictSingle),
    // 11
    Vro2Field{[](Station& s, int, const QString& t, bool) {
                PRM(s).NETWORK_PATH = t.toUpper();
                return true;
              },
              [](const Station& s, int) { return textField(PRM(s).NETWORK_PATH.toUpper(), ","); }},
    Vro2Field{
        [](Station& s, int, const QString& t, bool) { return PRM(s).MERGE_MACHINE_NO = t, true; },
        [](const Station& s, int) { return textField(PRM(s).MERGE_MACHINE_NO, ","); }},
    M_NUM(DELETE_AFTER_MERGE, StrictInteger),
    A_NUM(BACKUP_DISTANCE, StrictSingle),
    M_NUM(JIG_TOOL_LENGTH, StrictSingle),
    M_NUM(TRIM_FLAG, StrictInteger),
    // 17
    Vro2Field{[](Station& s, int, const QString& t, bool) {
                const auto v = StrictInteger(t);
                if (v) s.shell.CONTROLLER_TYPE = *v;
                return v.has_value();
              },
              [](const Station& s, int) { return PrintForm(s.shell.CONTROLLER_TYPE); }},
    M_ONE(PRINT_LABELS),
    // 19
    Vro2Field{[](Station& s, int, const QString& t, bool csv) {
                PRM(s).DROP_TRACKING = csv ? TrueFlag(t) : OneFlag(t);
                return true;
              },
              [](const Station& s, int) {
                return PRM(s).DROP_TRACKING != 0 ? QStringLiteral("1") : QStringLiteral("0");
              }},
    // 20
    Vro2Field{[](Station& s, int, const QString& t, bool) {
                PRM(s).EXTENSION_JIG_LENGTH = std::max(0.0f, static_cast<float>(Val(t)));
                return true;
              },
              [](const Station& s, int) { return PlainForm(PRM(s).EXTENSION_JIG_LENGTH); }},
    A_NUM(GAIN_KP, StrictLong),
    A_NUM(GAIN_KI, StrictLong),
    A_NUM(GAIN_KD, StrictLong),
    A_NUM(GAIN_IL, StrictLong),
    A_NUM(MOVE_VELOCITY, StrictLong),
    A_NUM(MOVE_ACCEL, StrictLong),
    A_NUM(MOVE_STRENGTH, StrictLong),
    A_NUM(HOME_STRENGTH, StrictLong),
    A_NUM(HOME_VELOCITY, StrictLong),
    A_TEXT(CUR_PART_NAME),
    // 31
    A_NUM(MAT_STOCK_SIZE, StrictSingle),
    A_NUM(MAT_QUANTITY, StrictInteger),
    A_NUM(MAT_STOCK_WEIGHT, StrictInteger),
    A_NUM(MAT_SAW_KERF, StrictSingle),
    A_NUM(MAT_TRIM, StrictSingle),
    A_NUM(MAT_MAX_MULTIPLES, StrictInteger),
    A_NUM(AXIS_DIRECTION, StrictInteger),
    M_NUM(USER_PASSKEY, StrictInteger),
    M_NUM(VELOCITY_FACTOR, StrictSingle),
    M_NUM(SETTLE_LIMIT, StrictLong),
    // 41
    A_TEXT(MAT_REMARKS),
    M_TRUE(OPTIMIZE),
    M_TRUE(ENABLE_REPORTING),
    // 44
    Vro2Field{[](Station& s, int, const QString& t, bool) {
                const float v = static_cast<float>(Val(t));
                PRM(s).MAX_DROP_LENGTH = v == 0 ? 100.0f : v;
                return true;
              },
              [](const Station& s, int) { return PrintForm(PRM(s).MAX_DROP_LENGTH); }},
    Vro2Field{[](Station& s, int, const QString& t, bool) {
                const float v = static_cast<float>(Val(t));
                PRM(s).MIN_YIELD = v == 0 ? 0.9f : v;
                return true;
              },
              [](const Station& s, int) { return PrintForm(PRM(s).MIN_YIELD); }},
    M_TRUE(CANNIBALIZE),
    Vro2Field{[](Station& s, int, const QString& t, bool) {
                return PRM(s).BIN_SLOTS = toInt16(Val(t)), true;
              },
              [](const Station& s, int) { return PrintForm(PRM(s).BIN_SLOTS); }},
    Vro2Field{[](Station& s, int, const QString& t, bool) {
                return PRM(s).BIN_ROWS = toInt16(Val(t)), true;
              },
              [](const Station& s, int) { return PrintForm(PRM(s).BIN_ROWS); }},
    M_ONE(ABSOLUTE_FAB),
    // 50: a one flag in VRO.csv too, where only fields 18, 19 and 49 are TRUE flags.
    Vro2Field{
        [](Station& s, int, const QString& t, bool) {
          return PRM(s).INVENTORY_CONTROL = OneFlag(t), true;
        },
        [](const Station& s, int) { return PrintForm(PRM(s).INVENTORY_CONTROL != 0 ? 1 : 0); }},
    // 51
    M_TRUE(DONT_OPTIMIZE),
    M_TRUE(FISH_MOUTH),
    M_TRUE(EQUAL_LENGTH),
};

#undef A_TEXT
#undef A_NUM
#undef M_NUM
#undef M_TRUE
#undef M_ONE

// Reads the 53 fields of one line; the fields that cannot be converted keep their values.
// Returns how many failed.
//
// A line written by an older build ends before the later fields. Such a field reads as
// empty text, not as the whole line (which would give a part name or the remarks the
// whole line, and a field read leniently the leading number of the company name): a
// number that must be given keeps its value, without a message; the others take the
// value of an empty field.
int readVro2Line(Station& st, int axis, const QString& line, bool csv, bool reportEach) {
  const QString comma = QStringLiteral(",");
  const int held = csv ? 53 : int(line.count(comma));
  int failed = 0;
  for (int f = 0; f < 53; ++f) {
    const bool present = f < held;
    const QString text = present ? EXTRACT(line, f + 1, comma) : QString();
    if (!kVro2Fields[f].read(st, axis, text, csv) && present) {
      ++failed;
      if (reportEach) MsgBox(st.dialogs(), QStringLiteral("VRO DATA ERROR"));
    }
  }
  return failed;
}

void setUnits(Parameters& p) {
  if (p.METRIC != 0) {
    p.UNIT_FACTOR = 25.4f;
    p.LENGTH_FORMAT = QStringLiteral("###0.0");
    p.UNIT_SUFFIX = QStringLiteral(" mm");
  } else {
    p.UNIT_FACTOR = 1;
    p.LENGTH_FORMAT = QStringLiteral("###0.0##");
    p.UNIT_SUFFIX = QStringLiteral(" in.");
  }
}

void loadVro2(Station& st) {
  QString path = st.files.iniPath(QStringLiteral("vro2.ini"));
  if (!QFileInfo(path).isFile()) {
    MsgBox(st.dialogs(), QStringLiteral("Unable to LOAD INITIIALIZE DATA"));
    // Created complete from the values held, so the next start reads four whole lines; in
    // the ini folder (made when missing), where the station's parameter files belong.
    writeParameterFile(st, st.files.path(QStringLiteral("ini/vro2.ini")), vro2Text(st), true);
    return;
  }
  const auto text = readParameterText(path);
  if (!text) {
    MsgBox(st.dialogs(), QStringLiteral("Unable to LOAD INITIIALIZE DATA"));
    return;
  }
  const QStringList lines = splitLines(*text);
  for (int i = 0; i < 4 && i < lines.size(); ++i) {
    // A blank line (left by a hand edit) holds no values. Read as a line whose fields are all
    // empty, it turned every machine-wide option off (reporting, fish mouth, the bin slots
    // ...) and the next save wrote them so.
    if (lines[i].trimmed().isEmpty()) continue;
    readVro2Line(st, i, lines[i], false, true);
  }
}

void loadTimers(Station& st) {
  QString path = st.files.iniPath(QStringLiteral("timer.ini"));
  if (!QFileInfo(path).isFile()) {
    // Created complete from the values held, beside vro2.ini in the ini folder.
    path = st.files.path(QStringLiteral("ini/timer.ini"));
    writeParameterFile(st, path, timerText(st), false);
  }
  const auto text = readParameterText(path);
  if (!text) return;
  // The timers' one line; a blank line left above it by a hand edit named every timer after
  // nothing.
  QString line;
  for (const QString& held : splitLines(*text)) {
    if (!held.trimmed().isEmpty()) {
      line = held;
      break;
    }
  }
  Parameters& p = st.shell.params;
  const QString comma = QStringLiteral(",");
  // An older build kept fewer timers. A field the line does not hold reads as empty, not
  // as the whole line (which named the later timers after the whole file).
  const int held = int(line.count(comma));
  const auto field = [&](int n) { return n <= held ? EXTRACT(line, n, comma) : QString(); };
  for (int k = 0; k < 10; ++k) {
    // A timer value that cannot be read keeps the value held.
    p.TIMER_NAME[k] = field(4 * k + 1);
    if (auto v = StrictSingle(field(4 * k + 2))) p.TIMER_VALUE[k] = *v;
    if (auto v = StrictSingle(field(4 * k + 3))) p.TIMER_MIN[k] = *v;
    if (auto v = StrictSingle(field(4 * k + 4))) p.TIMER_MAX[k] = *v;
  }
}

// --- NOTCHER.ini ---

// Each field is empty when the line does not hold it or, for fields 1 to 3, cannot be read.
// A field the line does not hold is not the whole line: a saw layout's three fields or an
// older notcher line read as the notcher layout would give the grid values and both
// calibrations the leading number of the line (3 counts per inch instead of 576).
struct NotcherLine {
  std::array<std::optional<float>, 3> strict;   // fields 1 to 3
  std::array<std::optional<float>, 4> lenient;  // fields 4 to 7
};

NotcherLine parseNotcherLine(const QString& line) {
  NotcherLine n;
  const QString comma = QStringLiteral(",");
  const int held = int(line.count(comma));
  for (int f = 0; f < 3; ++f) {
    if (f + 1 <= held) n.strict[f] = StrictSingle(EXTRACT(line, f + 1, comma));
  }
  for (int f = 0; f < 4; ++f) {
    if (f + 4 <= held) n.lenient[f] = static_cast<float>(Val(EXTRACT(line, f + 4, comma)));
  }
  return n;
}

// Takes one line into the values of axis i. `full` is false for the first reading of a
// newly written default file, which leaves the two calibrations and the minimum cut
// length of axis 0 alone.
void takeNotcherLine(Station& st, int i, const NotcherLine& n, bool full) {
  Parameters& p = st.shell.params;
  const MACHINE_RECORD& m = st.shell.machineRecord;
  // Build 10 writes the notcher layout on a saw machine too. There the line is read as both:
  // as the saw's dimensions, and as the notcher values a save writes back into it (without
  // them every save replaced the station's distances and calibrations with defaults).
  if (m.Fabricate != 0 || m.Mfg_Number == Build::Site10) {
    p.EYE_TO_NOTCH[i] = *n.strict[0];
    p.EYE_TO_SAW[i] = *n.strict[1];
    // The machine-wide values come from the first line: the writer fills that line from
    // them, so taking them from a later line would give axis 0 another axis' geometry at
    // the next save.
    if (i == 0) {
      p.EYE_TO_NOTCH_1 = *n.strict[0];
      p.EYE_TO_SAW_2 = *n.strict[1];
      p.SAW1_TO_SAW2 = *n.strict[2];
      p.GRID_DEDUCT = n.lenient[0].value_or(p.GRID_DEDUCT);
      if (full) {
        p.CALIBRATION_20_40 = n.lenient[1].value_or(p.CALIBRATION_20_40);
        p.CALIBRATION_40_72 = n.lenient[2].value_or(p.CALIBRATION_40_72);
      }
      p.GRID_WIDTH = n.lenient[3].value_or(p.GRID_WIDTH);
      if (full) p.MIN_CUT_LENGTH[0] = p.SAW1_TO_SAW2;
    }
  }
  if (m.Fabricate == 0) {
    p.JIG_TOOL_BY_AXIS[i] = *n.strict[0];
    p.BACKUP_BY_AXIS[i] = *n.strict[1];
  }
  p.SAW_TO_SAW[i] = *n.strict[2];
  p.MIN_CUT_LENGTH[i] = p.SAW_TO_SAW[i];
  // The writer puts the saw-to-saw value into axis 0 before it saves; a saw layout holds
  // it only as axis 0's own value, which a save would otherwise replace (and with it the
  // minimum cut length of the next start).
  if (st.shell.machineRecord.Fabricate == 0 && i == 0) p.SAW1_TO_SAW2 = p.SAW_TO_SAW[0];
}

// Where a parameter file is used: its copy in the ini folder, else in the program folder;
// one that exists in neither is made beside vro2.ini, so that a station keeps its parameter
// files together (the emergency disk and the server's parameter backup take the ini folder).
QString parameterFilePlace(Station& st, const QString& name) {
  const QString found = st.files.iniPath(name);
  if (QFileInfo(found).isFile() || !st.files.exists(QStringLiteral("ini/vro2.ini"))) return found;
  return st.files.path(QStringLiteral("ini/") + name);
}

void loadNotcher(Station& st) {
  const int lineCount = std::clamp<int>(st.shell.machineRecord.Max_Axis, 0, 4);
  const QString path = st.files.iniPath(QStringLiteral("NOTCHER.ini"));
  const auto text = QFileInfo(path).isFile() ? readParameterText(path) : std::nullopt;
  if (!text) {
    // No file: the default file is written beside vro2.ini and read from there.
    const QString fresh = parameterFilePlace(st, QStringLiteral("NOTCHER.ini"));
    if (!writeParameterFile(st, fresh, kDefaultNotcherText, false)) return;
    Delay(st.clock(), 1);
    const QStringList lines = splitLines(*readParameterText(fresh));
    for (int i = 0; i < lineCount && i < lines.size(); ++i) {
      takeNotcherLine(st, i, parseNotcherLine(lines[i]), false);
    }
    return;
  }
  // A value that cannot be read takes the default of its place, the others keep what the
  // file says; the operator is told and the unreadable file is kept beside it.
  const QStringList lines = splitLines(*text);
  const QStringList defaults = splitLines(kDefaultNotcherText);
  QStringList bad;
  for (int i = 0; i < lineCount; ++i) {
    NotcherLine n = parseNotcherLine(i < lines.size() ? lines[i] : QString());
    const NotcherLine d = parseNotcherLine(defaults[i]);
    for (int f = 0; f < 3; ++f) {
      if (!n.strict[f]) {
        n.strict[f] = d.strict[f];
        bad << QStringLiteral("LINE %1 FIELD %2").arg(i + 1).arg(f + 1);
      }
    }
    // Fields 4 to 7 count only in line 1 of the notcher layout.
    const bool gridLine = st.shell.machineRecord.Fabricate != 0 && i == 0;
    for (int f = 0; f < 4; ++f) {
      if (n.lenient[f]) continue;
      n.lenient[f] = d.lenient[f];
      if (gridLine) bad << QStringLiteral("LINE %1 FIELD %2").arg(i + 1).arg(f + 4);
    }
    takeNotcherLine(st, i, n, true);
  }
  if (bad.isEmpty()) return;
  const QString copy = path + QStringLiteral(".bad");
  QFile::remove(copy);
  QFile::copy(path, copy);
  MsgBox(st.dialogs(),
         QStringLiteral("NOTCHER.ini COULD NOT BE READ AT ") + bad.join(QStringLiteral(", ")) +
             QStringLiteral(".\nDEFAULT VALUES ARE USED THERE; ALL OTHER VALUES ARE KEPT.\n"
                            "THE UNREADABLE FILE WAS SAVED AS ") +
             QFileInfo(copy).fileName(),
         msgbox::OkOnly | msgbox::Exclamation);
  writeParameterFile(st, path, notcherText(st), false);
}

// --- merge.ini ---

bool readMergeLine(Station& st, const QString& raw) {
  const QString line = raw + QStringLiteral("~~");
  const QString tilde = QStringLiteral("~");
  Parameters p = st.shell.params;  // taken over only when every field reads
  qint16 wndListMode = st.shell.machineRecord.WND_LIST_MODE;
  const auto type = StrictInteger(EXTRACT(line, 1, tilde));
  if (!type) return false;
  p.MERGE_TYPE = *type;
  p.MERGE_DELIMITER = EXTRACT(line, 11, tilde);
  for (int k = 0; k < 8; ++k) {
    const auto v = StrictInteger(EXTRACT(line, 3 + k, tilde));
    if (!v) return false;
    p.MERGE_FIELD[k] = *v;
  }
  p.MERGE_MASK = EXTRACT(line, 2, tilde);
  if (st.shell.machineRecord.Mfg_Number == Build::Site0 &&
      p.MERGE_MASK.toUpper() == QLatin1String("*.WND")) {
    wndListMode = 1;
  }
  for (int k = 0; k < 8; ++k) {
    const auto v = StrictInteger(EXTRACT(line, 12 + k, tilde));
    if (!v) return false;
    p.MERGE_SIZE[k] = *v;
  }
  p.MERGE_FIELD[8] = toInt16(Val(EXTRACT(line, 20, tilde)));
  p.MERGE_SIZE[8] = toInt16(Val(EXTRACT(line, 21, tilde)));
  st.shell.params = p;
  st.shell.machineRecord.WND_LIST_MODE = wndListMode;
  return true;
}

void loadMerge(Station& st) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    const QString path = st.files.iniPath(QStringLiteral("merge.ini"));
    const auto text = QFileInfo(path).isFile() ? readParameterText(path) : std::nullopt;
    if (text) {
      const QStringList lines = splitLines(*text);
      if (readMergeLine(st, lines.isEmpty() ? QString() : lines.first())) return;
    }
    // Unreadable or missing: the ini folder's copy gets the default line, then the
    // reading starts again from the location test. An unreadable file holds the plant's
    // import format: it is kept beside, and the operator told that orders are now read in
    // the default format.
    if (attempt == 0 && QFileInfo(path).isFile()) {
      const QString copy = path + QStringLiteral(".bad");
      QFile::remove(copy);
      QFile::copy(path, copy);
      MsgBox(st.dialogs(),
             QStringLiteral("merge.ini COULD NOT BE READ.\nTHE DEFAULT IMPORT FORMAT IS USED "
                            "UNTIL THE FORMAT IS SET AGAIN.\nTHE UNREADABLE FILE WAS SAVED AS ") +
                 QFileInfo(copy).fileName(),
             msgbox::OkOnly | msgbox::Exclamation);
    }
    if (!writeParameterFile(st, st.files.path(QStringLiteral("ini/merge.ini")),
                            kDefaultMergeLine + QStringLiteral("\r\n"), false)) {
      return;
    }
  }
}

// LIMITS.ini: nothing in the program uses the maintenance intervals, but every save writes
// them. They are read in so that a save writes back the plant's intervals, not zeros. A
// value the line does not hold, or that cannot be read, keeps the value held.
void loadLimits(Station& st) {
  const QString path = st.files.iniPath(QStringLiteral("LIMITS.ini"));
  if (!QFileInfo(path).isFile()) return;
  const QStringList lines = splitLines(readParameterText(path).value_or(QString()));
  const QString line = lines.value(0);
  const QString comma = QStringLiteral(",");
  const auto field = [&](int n) {
    return line.count(comma) >= n ? EXTRACT(line, n, comma) : QString();
  };
  MaintenanceIntervals& m = st.shell.params.MAINTENANCE_INTERVALS;
  if (const auto v = StrictInteger(field(1))) m.HOURS = *v;
  if (const auto v = StrictLong(field(2))) m.CUTS = *v;
  if (const auto v = StrictLong(field(3))) m.CYCLES = *v;
}

// The build that reads its fabrication delimiters from FAB.ini (at the production screen's
// load) gets them at start too, so that a setting saved before that screen opens writes
// the plant's pair back instead of the defaults held until then. A line that does not
// name its delimiter leaves the value held.
void loadFabDelimiters(Station& st) {
  const MACHINE_RECORD& m = st.shell.machineRecord;
  if (m.Mfg_Number != Build::Site10 || m.Machine_TYPE != 0) return;
  const FabDelimiters read = Read_Fab_Delimiters(st.files.iniPath(QStringLiteral("FAB.ini")));
  const auto take = [](const std::optional<QString>& value, QString& delimiter) {
    if (value && !value->isEmpty()) delimiter = *value;
  };
  take(read.fab, st.shell.params.FAB_DELIM);
  take(read.record, st.shell.params.RECORD_DELIM);
}

}  // namespace

FabDelimiters Read_Fab_Delimiters(const QString& path) {
  if (!QFileInfo(path).isFile()) return {};
  const std::optional<QString> text = readParameterText(path);
  if (!text) return {};
  const QStringList lines = splitLines(*text);
  const auto named = [&](int line, const QString& name) -> std::optional<QString> {
    const QString entry = lines.value(line);
    if (!entry.contains(name, Qt::CaseInsensitive)) return std::nullopt;
    return entry.section('=', 1).remove('"').trimmed();
  };
  return {named(1, QStringLiteral("FAB")), named(2, QStringLiteral("RECORD"))};
}

namespace {

qint32 highByte(qint32 v, bool capped) {
  const qint32 h = (v & ~0xFF) / 256;
  return capped ? std::min(h, 255) : h;
}

}  // namespace

// --- writers ---

QString vro2Text(const Station& st) {
  QString out;
  for (int i = 0; i < 4; ++i) {
    for (const auto& f : kVro2Fields) out += f.write(st, i) + ',';
    out += QStringLiteral("\r\n");
  }
  return out;
}

QString timerText(const Station& st) {
  const Parameters& p = st.shell.params;
  QString out;
  for (int k = 0; k < 10; ++k) {
    out += textField(p.TIMER_NAME[k], ",") + ',' + PrintForm(p.TIMER_VALUE[k]) + ',' +
           PrintForm(p.TIMER_MIN[k]) + ',' + PrintForm(p.TIMER_MAX[k]) + ',';
  }
  return out;
}

QString notcherText(Station& st) {
  Parameters& p = st.shell.params;
  p.EYE_TO_SAW[0] = p.EYE_TO_SAW_2;
  p.SAW_TO_SAW[0] = p.SAW1_TO_SAW2;
  const bool notcher =
      st.shell.machineRecord.Fabricate != 0 || st.shell.machineRecord.Mfg_Number == Build::Site10;
  QString out;
  for (int i = 0; i < 4; ++i) {
    QStringList f;
    if (notcher) {
      f = {PlainForm(p.EYE_TO_NOTCH_1),    PlainForm(p.EYE_TO_SAW[i]),
           PlainForm(p.SAW_TO_SAW[i]),     PlainForm(p.GRID_DEDUCT),
           PlainForm(p.CALIBRATION_20_40), PlainForm(p.CALIBRATION_40_72),
           PlainForm(p.GRID_WIDTH)};
    } else {
      f = {PlainForm(p.JIG_TOOL_BY_AXIS[i]), PlainForm(p.BACKUP_BY_AXIS[i]),
           PlainForm(p.SAW_TO_SAW[i])};
    }
    out += f.join(',') + QStringLiteral(",\r\n");
  }
  return out;
}

QString mergeText(const Station& st) {
  const Parameters& p = st.shell.params;
  QStringList f;
  f << PrintForm(p.MERGE_TYPE) << textField(p.MERGE_MASK, "~");
  for (int k = 0; k < 8; ++k) f << PrintForm(p.MERGE_FIELD[k]);
  f << textField(p.MERGE_DELIMITER, "~");
  for (int k = 0; k < 8; ++k) f << PrintForm(p.MERGE_SIZE[k]);
  f << PrintForm(p.MERGE_FIELD[8]) << PrintForm(p.MERGE_SIZE[8]);
  return f.join('~') + QStringLiteral("~\r\n");
}

QString limitsText(const Station& st) {
  const MaintenanceIntervals& m = st.shell.params.MAINTENANCE_INTERVALS;
  return PlainForm(m.HOURS) + ',' + PlainForm(m.CUTS) + ',' + PlainForm(m.CYCLES) +
         QStringLiteral(",\r\n");
}

QString fabText(Station& st) {
  Parameters& p = st.shell.params;
  QString out = PlainForm(p.PIVOT_OFFSET) + ',';
  for (int k = 1; k <= 10; ++k) out += PlainForm(p.FAB_TOOL_OFFSET[k]) + ',';
  out += QStringLiteral("\r\n");
  if (p.FAB_DELIM.isEmpty()) p.FAB_DELIM = QStringLiteral("\\");
  if (p.RECORD_DELIM.isEmpty()) p.RECORD_DELIM = QStringLiteral(",");
  out += QStringLiteral("FAB DELIM=") + p.FAB_DELIM + QStringLiteral("\r\n");
  out += QStringLiteral("RECORD DELIM=") + p.RECORD_DELIM + QStringLiteral("\r\n");
  return out;
}

void computeIsaImages(Parameters& p) {
  // Each value goes to the board as a high and a low byte; the high bytes of the homing
  // values and the stop-error limits stay within 255.
  struct Image {
    AxisLongs Parameters::*value;
    AxisLongs Parameters::*high;
    AxisLongs Parameters::*low;
    bool capped;
  };
  static constexpr Image kImages[] = {
      {&Parameters::GAIN_KP, &Parameters::ISA_KP_HI, &Parameters::ISA_KP_LO, false},
      {&Parameters::GAIN_KI, &Parameters::ISA_KI_HI, &Parameters::ISA_KI_LO, false},
      {&Parameters::GAIN_KD, &Parameters::ISA_KD_HI, &Parameters::ISA_KD_LO, false},
      {&Parameters::GAIN_IL, &Parameters::ISA_IL_HI, &Parameters::ISA_IL_LO, false},
      {&Parameters::MOVE_VELOCITY, &Parameters::ISA_VEL_HI, &Parameters::ISA_VEL_LO, false},
      {&Parameters::MOVE_ACCEL, &Parameters::ISA_ACCEL_HI, &Parameters::ISA_ACCEL_LO, false},
      {&Parameters::HOME_VELOCITY, &Parameters::ISA_HOME_VEL_HI, &Parameters::ISA_HOME_VEL_LO,
       true},
      {&Parameters::HOME_STRENGTH, &Parameters::ISA_HOME_STRENGTH_HI,
       &Parameters::ISA_HOME_STRENGTH_LO, true},
      {&Parameters::MOVE_STRENGTH, &Parameters::ISA_MOVE_STRENGTH_HI,
       &Parameters::ISA_MOVE_STRENGTH_LO, true},
  };
  for (const Image& image : kImages) {
    for (size_t a = 0; a < 4; ++a) {
      const qint32 v = (p.*image.value)[a];
      (p.*image.high)[a] = highByte(v, image.capped);
      (p.*image.low)[a] = v & 255;
    }
  }
  p.ISA_FILTER_CTRL_HI = 0;
}

void Load_Defaults(Station& st) {
  Parameters& p = st.shell.params;
  loadVro2(st);
  setUnits(p);
  const qint16 controller = st.shell.CONTROLLER_TYPE;
  if (controller == 20 || controller == 90) {
    MsgBox(st.dialogs(), QStringLiteral("CONTROLLER TYPE NOT SUPPORTED BY NOTCHER"), msgbox::OkOnly,
           QStringLiteral("CONTROLLER TYPE ") + QString::number(controller));
    st.shell.CONTROLLER_TYPE = 3;
  }
  p.UNIT_FACTOR = p.METRIC != 0 ? 25.4f : 1.0f;
  loadTimers(st);
  loadNotcher(st);
  loadMerge(st);
  loadFabDelimiters(st);
  loadLimits(st);
  readOptionsRow(st);
}

bool Update_defaults(Station& st) {
  const auto place = [&](const QString& name) { return parameterFilePlace(st, name); };
  const QList<std::pair<QString, std::function<QString()>>> first = {
      {QStringLiteral("vro2.ini"), [&] { return vro2Text(st); }},
      {QStringLiteral("timer.ini"), [&] { return timerText(st); }},
      {QStringLiteral("NOTCHER.ini"), [&] { return notcherText(st); }},
      {QStringLiteral("merge.ini"), [&] { return mergeText(st); }},
  };
  const auto write = [&](const QString& name, const QString& text) {
    if (writeParameterFile(st, place(name), text, name == QLatin1String("vro2.ini"))) return true;
    Write_Error_Log(st, QStringLiteral("Update_defaults: unable to write ") + name);
    MsgBox(st.dialogs(), QStringLiteral("UNABLE TO SAVE ") + name,
           msgbox::OkOnly | msgbox::Critical);
    return false;
  };
  for (const auto& [name, text] : first) {
    if (!write(name, text())) return false;
  }
  computeIsaImages(st.shell.params);
  if (!write(QStringLiteral("LIMITS.ini"), limitsText(st))) return false;
  if (!write(QStringLiteral("FAB.ini"), fabText(st))) return false;
  // The row overrides vro2.ini at the next start: one that refused the values would bring the
  // old options back there.
  if (Update_Options(st) == OptionsRowWrite::Refused) {
    MsgBox(st.dialogs(), QStringLiteral("UNABLE TO SAVE OPTIONS.MDB"),
           msgbox::OkOnly | msgbox::Critical);
    return false;
  }
  if (st.shell.params.OPTIMIZE == 0) st.shell.params.DONT_OPTIMIZE = -1;
  return true;
}

bool Load_Defaults_CSV(Station& st) {
  const auto text = readParameterText(st.files.path(QStringLiteral("VRO.csv")));
  if (!text || text->isEmpty()) return false;
  const QStringList lines = text->left(text->size() - 1).split(QStringLiteral("\r\n"));
  for (int i = 0; i < lines.size() && i < 4; ++i) {
    if (readVro2Line(st, i, lines[i], true, false) > 0) return false;
  }
  setUnits(st.shell.params);
  return true;
}
