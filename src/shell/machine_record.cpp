#include "shell/kelvane.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <cmath>
#include <cstring>

#include "services/basic.h"
#include "services/codepage.h"
#include "services/logs.h"
#include "services/station.h"
#include "shell/parameter_files.h"

namespace {

const QString kFile = QStringLiteral("kelvane.fle");
constexpr int kSize = 40;

template <typename T>
T readLe(const QByteArray& b, int offset) {
  T v{};
  if (offset < 0 || offset + qsizetype(sizeof(T)) > b.size()) return v;
  std::memcpy(&v, b.constData() + offset, sizeof(T));
  return qFromLittleEndian(v);
}

template <typename T>
void writeLe(QByteArray& b, int offset, T value) {
  const T v = qToLittleEndian(value);
  std::memcpy(b.data() + offset, &v, sizeof(T));
}

}  // namespace

QString masterPasskeyDefault(Station& st) {
  return st.settings.value(QStringLiteral("security/master_passkey"), QStringLiteral("517"))
      .toString();
}

namespace {

// The values a new record starts with; the two kinds differ in the list mode and maker.
void defaultRecord(Station& st, qint16 wnd, qint16 mfgNumber) {
  MACHINE_RECORD& r = st.shell.machineRecord;
  r.DUAL = 0;
  st.shell.DEMO = 0;
  r.Max_Axis = 1;
  r.Pusher = 0;
  r.Fabricate = 0;
  r.AUTOMATIC = wnd;
  r.WND_LIST_MODE = wnd;
  r.TESTING = 0;
  r.Machine_TYPE = 0;
  r.MyKey = masterPasskeyDefault(st);
  r.Decimal_Flag = 0;
  r.Program_Ver = 1.1f;
  r.Offset_Correction = 0;
  r.Mfg_Number = mfgNumber;
}

}  // namespace

void Load_Kelvane(Station& st, bool writeNewRecord) {
  st.shell.SAW_BUILD = 1;
  st.shell.ALT_BUILD_B = 0;
  st.shell.ALT_BUILD_C = 0;
  if (QFileInfo(st.files.path(kFile)).isFile()) {
    ReadKelvane(st);
    return;
  }
  Load_Defaults(st);
  Default_Kelvane(st);
  if (writeNewRecord) WriteKelvane(st);
}

bool ReadKelvane(Station& st) {
  // Cleared only once the record has been read whole.
  st.shell.machineRecordUnread = true;
  QFile f(st.files.path(kFile));
  if (!f.open(QIODevice::ReadOnly)) {
    Write_Error_Log(st, QStringLiteral("ReadKelvane: ") + f.errorString());
    return false;
  }
  QByteArray b = f.read(kSize);
  const int held = int(b.size());
  MACHINE_RECORD& r = st.shell.machineRecord;
  if (held < kSize) {
    // An incomplete record (a copy cut short, a damaged disk): the fields it does not
    // hold whole take the values of a new record. Zeros would leave a machine of no axes
    // whose master passkey opens nothing.
    defaultRecord(st, 0, 0);
    r.reserved0 = 0;
    r.reserved6 = 0;
    Write_Error_Log(st, QStringLiteral("ReadKelvane: record of %1 bytes").arg(held));
    MsgBox(st.dialogs(),
           QStringLiteral("THE MACHINE RECORD kelvane.fle IS INCOMPLETE (%1 OF 40 BYTES).\n"
                          "THE VALUES IT LACKS TAKE THEIR DEFAULTS; CHECK THE MACHINE "
                          "SETTINGS ON THE OPTIONS SCREEN.")
               .arg(held),
           msgbox::OkOnly | msgbox::Exclamation);
    b.append(QByteArray(kSize - held, '\0'));
  }
  const auto has = [held](int offset, int width) { return offset + width <= held; };
  if (has(0, 4)) r.reserved0 = readLe<qint32>(b, 0);
  if (has(4, 2)) r.DUAL = readLe<qint16>(b, 4);
  if (has(6, 2)) r.reserved6 = readLe<qint16>(b, 6);
  if (has(8, 2)) st.shell.DEMO = readLe<qint16>(b, 8);
  if (has(10, 2)) r.Max_Axis = readLe<qint16>(b, 10);
  if (has(12, 2)) r.Pusher = readLe<qint16>(b, 12);
  if (has(14, 2)) r.Fabricate = readLe<qint16>(b, 14);
  if (has(16, 2)) r.AUTOMATIC = readLe<qint16>(b, 16);
  if (has(18, 2)) r.WND_LIST_MODE = readLe<qint16>(b, 18);
  if (has(20, 2)) r.TESTING = readLe<qint16>(b, 20);
  if (has(22, 2)) r.Machine_TYPE = readLe<qint16>(b, 22);
  if (has(24, 4)) r.MyKey = QString::number(readLe<qint32>(b, 24));
  if (has(28, 4)) {
    const qint32 decimal = readLe<qint32>(b, 28);
    if (decimal < -32768 || decimal > 32767) {
      Write_Error_Log(st, QStringLiteral("ReadKelvane: Overflow"));
      return false;
    }
    r.Decimal_Flag = static_cast<qint16>(decimal);
  }
  if (has(32, 4)) r.Program_Ver = readLe<float>(b, 32);
  if (has(36, 2)) r.Offset_Correction = readLe<qint16>(b, 36);
  if (has(38, 2)) r.Mfg_Number = readLe<qint16>(b, 38);
  st.shell.machineRecordUnread = false;
  return true;
}

std::optional<QByteArray> kelvaneBytes(const Station& st) {
  const MACHINE_RECORD& r = st.shell.machineRecord;
  const double key = Val(r.MyKey);
  const double offset = r.Offset_Correction;
  if (!std::isfinite(key) || std::nearbyint(key) < -2147483648.0 ||
      std::nearbyint(key) > 2147483647.0 || !std::isfinite(offset) ||
      RoundHalfEven(offset) < -32768 || RoundHalfEven(offset) > 32767) {
    return std::nullopt;
  }
  QByteArray b(kSize, '\0');
  writeLe<qint32>(b, 0, r.reserved0);
  writeLe<qint16>(b, 4, r.DUAL);
  writeLe<qint16>(b, 6, r.reserved6);
  writeLe<qint16>(b, 8, st.shell.DEMO);
  writeLe<qint16>(b, 10, r.Max_Axis);
  writeLe<qint16>(b, 12, r.Pusher);
  writeLe<qint16>(b, 14, r.Fabricate);
  writeLe<qint16>(b, 16, r.AUTOMATIC);
  writeLe<qint16>(b, 18, r.WND_LIST_MODE);
  writeLe<qint16>(b, 20, r.TESTING);
  writeLe<qint16>(b, 22, r.Machine_TYPE);
  writeLe<qint32>(b, 24, RoundHalfEven(key));
  writeLe<qint32>(b, 28, r.Decimal_Flag);
  writeLe<float>(b, 32, r.Program_Ver);
  writeLe<qint16>(b, 36, static_cast<qint16>(RoundHalfEven(offset)));
  writeLe<qint16>(b, 38, r.Mfg_Number);
  return b;
}

bool WriteKelvane(Station& st) {
  const auto record = kelvaneBytes(st);
  if (!record) {
    Write_Error_Log(st, QStringLiteral("WriteKelvane: Overflow"));
    return false;
  }
  const QString path = st.files.path(kFile);
  // A record that could not be read is not replaced by the values held in its place (the
  // values of no record, or those read before a field out of range): the options screen's
  // DONE wrote them, and the station lost its build code, its axes and its master passkey.
  if (st.shell.machineRecordUnread && QFileInfo::exists(path)) {
    Write_Error_Log(st, QStringLiteral("WriteKelvane: ") + path +
                            QStringLiteral(" could not be read; it is not written over"));
    return false;
  }
  // A longer file keeps its bytes beyond the record.
  QByteArray bytes;
  QFile old(path);
  if (old.open(QIODevice::ReadOnly)) bytes = old.readAll();
  old.close();
  if (bytes.size() < kSize) bytes.resize(kSize);
  bytes.replace(0, kSize, *record);
  if (!writeFileAtomic(path, bytes)) {
    Write_Error_Log(st, QStringLiteral("WriteKelvane: cannot write ") + path);
    return false;
  }
  // The record holds the master passkey.
  QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
  return true;
}

void Default_Kelvane(Station& st) {
  const qint16 wnd = st.shell.params.MERGE_MASK.toUpper().contains(QLatin1String("WND")) ? 1 : 0;
  defaultRecord(st, wnd, 0);
}

void Default_Kelvane_Customer(Station& st) {
  st.shell.params.MFG_NAME[0] = QStringLiteral("QUENTHOLME");
  defaultRecord(st, 0, 25);
}
