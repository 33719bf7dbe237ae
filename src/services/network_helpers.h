#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

class StationSettings;

// The pure parts of the network helpers: byte and address arithmetic, echo status
// texts, and the names that become folders on the server or shares of other stations.

inline int LoByte(quint16 wParam) {
  return wParam & 255;
}
inline int HiByte(quint16 wParam) {
  return (wParam / 256) & 255;
}

// A dotted address as the 32-bit number of the echo interface: the first part is the
// lowest byte (1.2.3.4 gives 67305985). 0 unless the text has exactly four parts.
qint32 AddressStringToLong(const QString& tmp);

// The status number of an echo, three blanks and its name in brackets:
// "11050   [ ip general failure ]".
QString GetStatusCode(qint32 status);

// True for a name that can stand as one folder or share name: not empty, no path
// separators, no drive colon, not "." or "..", no control characters.
bool IsPlainNetworkName(const QString& name);

// The station's folder on the server drive: "G:\" + stationName + "\" + subfolder
// mapped to a local folder. Nothing when the server drive is unavailable or the name
// could leave the server drive (separators, "..").
std::optional<QString> ServerStationFolder(const StationSettings& settings,
                                           const QString& stationName,
                                           const QString& subfolder = {});

// The password for the shares of other stations. It is a setting, never logged or shown.
QString SharePassword(const StationSettings& settings);
