#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>
#include <functional>

class Station;

// The computer's network services: host name and address, an ICMP echo, and the shares
// of other stations.

// Nothing has to be started on this platform; kept for the callers' shape.
bool SocketsInitialize();
void SocketsCleanup();

// Reads the host name into a buffer; 0 on success, else an error number (the shape of
// gethostname, which is what the program uses).
using HostNameReader = std::function<int(char* buffer, size_t size)>;

// The computer's host name; empty text after a message box when it cannot be read.
QString GetIPHostName(Station& st, const HostNameReader& reader = {});
// The first IPv4 address of the computer in dotted form; empty text after a message box
// when the host name or its address cannot be found.
QString GetIPAddress(Station& st, const HostNameReader& reader = {});

// The answer to one echo request.
struct EchoReply {
  qint32 Address = 0;        // the replying address, first part lowest; 0 for none
  qint32 Status = 0;         // 0 success, else an echo status (GetStatusCode)
  qint32 RoundTripTime = 0;  // milliseconds
  QByteArray Data;           // the echoed data
};

// Sends one echo of "Echo This" to a dotted address and waits up to 200 ms. The reply
// time in ms, or minus the status when no reply came.
qint32 Ping(const QString& szAddress, EchoReply& ECHO);
// True when the address answered the echo.
bool IP_PING(const QString& IP_Address);

// One mounted file system, as the operating system lists it.
struct MountEntry {
  QString mountPoint;
  QString fsType;
  QString source;  // e.g. "//LINE2/VRO3"
};
// The mounted file systems (the mountinfo format of Linux).
QVector<MountEntry> ReadMountTable(const QString& path);

// Connects a drive letter to the share of another station ("\\LINE2\VRO3"). The share is
// a folder that the operating system has mounted, with its own credentials; it is taken
// only when it is reachable and was mounted from the station and share it names. The
// mount table is the setting "network/mountTable" (default /proc/self/mountinfo).
// NETWORK_DOWN becomes 0 when the drive is connected and -1 when not. The password is
// not needed here and goes nowhere.
void MAP_DRIVE(Station& st, const QString& strLocalDriveLetter, const QString& strNetworkPathName,
               const QString& strPassword);
