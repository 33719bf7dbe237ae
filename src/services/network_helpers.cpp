/*
 * Converts addresses and echo status numbers, and builds server folder paths from station names.
 * Nothing here contacts the network; the folder and password functions depend only on their
 * arguments and the station settings. ServerStationFolder puts names through IsPlainNetworkName
 * before they become part of a path.
 */
#include "services/network_helpers.h"

#include <QStringList>

#include "services/station_settings.h"

qint32 AddressStringToLong(const QString& tmp) {
  const QStringList parts = tmp.split('.');
  if (parts.size() != 4) return 0;
  quint32 value = 0;
  for (int i = 3; i >= 0; --i) {
    // Each part is one byte; a larger or non-numeric part keeps only what fits.
    bool ok = false;
    const int part = parts[i].trimmed().toInt(&ok);
    if (!ok || part < 0 || part > 255) return 0;
    value = value << 8 | quint32(part);
  }
  return static_cast<qint32>(value);
}

QString GetStatusCode(qint32 status) {
  static const struct {
    qint32 status;
    const char* name;
  } kNames[] = {
      {0, "ip success"},
      {11001, "ip buf too_small"},
      {11002, "ip dest net unreachable"},
      {11003, "ip dest host unreachable"},
      {11004, "ip dest prot unreachable"},
      {11005, "ip dest port unreachable"},
      {11006, "ip no resources"},
      {11007, "ip bad option"},
      {11008, "ip hw_error"},
      {11009, "ip packet too_big"},
      {11010, "ip req timed out"},
      {11011, "ip bad req"},
      {11012, "ip bad route"},
      {11013, "ip ttl expired transit"},
      {11014, "ip ttl expired reassem"},
      {11015, "ip param_problem"},
      {11016, "ip source quench"},
      {11017, "ip option too_big"},
      {11018, "ip bad destination"},
      {11019, "ip addr deleted"},
      {11020, "ip spec mtu change"},
      {11021, "ip mtu_change"},
      {11022, "ip unload"},
      {11023, "ip addr added"},
      {11050, "ip general failure"},
      {11255, "ip pending"},
      {200, "ping timeout"},
  };
  QString name = "unknown  msg returned";
  // The loop runs on after a match, which is harmless while each status appears only once in the
  // table.
  for (const auto& entry : kNames)
    if (entry.status == status) name = entry.name;
  return QString::number(status) + "   [ " + name + " ]";
}

bool IsPlainNetworkName(const QString& name) {
  // A name that fails is refused as a whole, not cleaned up, so callers need to handle false.
  if (name.isEmpty() || name == "." || name == "..") return false;
  for (const QChar c : name)
    if (c == '/' || c == '\\' || c == ':' || c.unicode() < 32 || c.unicode() == 127) return false;
  return true;
}

std::optional<QString> ServerStationFolder(const StationSettings& settings,
                                           const QString& stationName, const QString& subfolder) {
  if (!IsPlainNetworkName(stationName)) return std::nullopt;
  QString path = "G:\\" + stationName;
  if (!subfolder.isEmpty()) {
    // Both slash kinds separate parts, and each part must pass on its own: "a/../b" is refused
    // because of its middle part. Empty parts from doubled slashes are skipped.
    for (const QString& part :
         QString(subfolder).replace('/', '\\').split('\\', Qt::SkipEmptyParts))
      if (!IsPlainNetworkName(part)) return std::nullopt;
    path += "\\" + subfolder;
  }
  // The drive mapping may also yield nothing, and that result is passed on unchanged.
  return settings.mapDrivePath(path);
}

QString SharePassword(const StationSettings& settings) {
  return settings.value("network/sharePassword", QStringLiteral("KMW7q")).toString();
}
