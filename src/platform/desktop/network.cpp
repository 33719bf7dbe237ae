/*
 * Answers host name and address queries, sends a single ICMP echo and ties drive letters to
 * network shares that the system has already mounted. Both name queries go through one reader,
 * which shows the message box for a failed read itself, so the callers just pass the empty text
 * on. The echo builds its packet by hand, then filters what arrives until its own answer or the
 * time limit comes. Drive mapping compares the sources in the mount table with the wanted station
 * and share, and leaves its result in the settings and in NETWORK_DOWN.
 */
#include "platform/desktop/network.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include "services/network_helpers.h"
#include "services/station.h"

bool SocketsInitialize() {
  return true;
}
void SocketsCleanup() {}

namespace {

QString readHostName(Station& st, const HostNameReader& reader, const QString& failureText) {
  char buffer[256] = {};
  const int result =
      reader ? reader(buffer, sizeof buffer - 1) : ::gethostname(buffer, sizeof buffer - 1);
  if (result != 0) {
    // A reader returns its error number, while gethostname returns -1 and leaves the number in
    // errno. It is fetched before the message box, whose own calls could overwrite errno.
    const int error = reader ? result : errno;
    MsgBox(st.dialogs(), "Windows Sockets error " + QString(" %1").arg(error) + failureText);
    return {};
  }
  // gethostname need not end a name that it had to cut, so the last byte is set to zero before the
  // buffer is read as text.
  buffer[sizeof buffer - 1] = 0;
  return QString::fromLocal8Bit(buffer);
}

}  // namespace

QString GetIPHostName(Station& st, const HostNameReader& reader) {
  return readHostName(st, reader, " has occurred.  Unable to successfully get Host Name.");
}

QString GetIPAddress(Station& st, const HostNameReader& reader) {
  const QString host =
      readHostName(st, reader, " has occurred. Unable to successfully get Host Name.").trimmed();
  if (host.isEmpty()) return {};
  addrinfo hints{};
  // Asking for IPv4 results only is what makes the cast to sockaddr_in below valid.
  hints.ai_family = AF_INET;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.toLocal8Bit().constData(), nullptr, &hints, &found) != 0 || !found) {
    MsgBox(st.dialogs(),
           "Windows Sockets are not responding. Unable to successfully get Host Name.");
    return {};
  }
  const auto* address = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
  const auto* bytes = reinterpret_cast<const unsigned char*>(&address->sin_addr.s_addr);
  // The address lies in network order, so its bytes in memory are already the dotted parts from
  // left to right. The text must be made before the list is freed, because bytes points into it.
  const QString text =
      QString("%1.%2.%3.%4").arg(bytes[0]).arg(bytes[1]).arg(bytes[2]).arg(bytes[3]);
  ::freeaddrinfo(found);
  return text;
}

namespace {

constexpr int kEchoTimeoutMs = 200;
// Nine bytes long: Ping declares its packet as 8 + 9 bytes, so a longer text needs a larger packet
// too.
const QByteArray kEchoData("Echo This");

// Echo statuses, as the status texts number them.
constexpr qint32 kSuccess = 0, kNetUnreachable = 11002, kHostUnreachable = 11003,
                 kProtUnreachable = 11004, kPortUnreachable = 11005, kTimedOut = 11010,
                 kTtlExpired = 11013, kBadDestination = 11018, kGeneralFailure = 11050;

// The Internet checksum: 16-bit words, high byte first, are added, carries are folded back in and
// the result is inverted. An odd last byte counts as the high half of a word. The bytes 08 00 65
// give 0x0800 + 0x6500 = 0x6D00, inverted 0x92FF.
quint16 checksum(const unsigned char* data, size_t size) {
  quint32 sum = 0;
  for (size_t i = 0; i + 1 < size; i += 2) sum += quint32(data[i]) << 8 | data[i + 1];
  if (size & 1) sum += quint32(data[size - 1]) << 8;
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  return quint16(~sum);
}

qint32 unreachableStatus(int code) {
  switch (code) {
    case 0:
      return kNetUnreachable;
    case 1:
      return kHostUnreachable;
    case 2:
      return kProtUnreachable;
    case 3:
      return kPortUnreachable;
    default:
      return kHostUnreachable;
  }
}

qint32 sendError(int error) {
  switch (error) {
    case ENETUNREACH:
      return kNetUnreachable;
    case EHOSTUNREACH:
      return kHostUnreachable;
    default:
      return kGeneralFailure;
  }
}

}  // namespace

qint32 Ping(const QString& szAddress, EchoReply& ECHO) {
  ECHO = EchoReply{};
  const qint32 target = AddressStringToLong(szAddress);
  SocketsInitialize();
  // Every return after this point goes through here, so Status and the result agree. A reply
  // within the first millisecond returns 0, which is still a success; a timeout returns -11010.
  auto finish = [&](qint32 status) {
    ECHO.Status = status;
    SocketsCleanup();
    return status == kSuccess ? ECHO.RoundTripTime : -status;
  };
  if (target == 0) return finish(kBadDestination);

  // Unprivileged echo sockets where the system allows them, raw ones otherwise.
  bool raw = false;
  int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
  if (fd < 0) {
    fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
    raw = true;
  }
  if (fd < 0) return finish(kGeneralFailure);

  // A new number for each call keeps a late reply to an earlier echo from being taken for this
  // one. It wraps to 0 after 65535.
  static quint16 sequence = 0;
  const quint16 seq = ++sequence;
  const quint16 id = quint16(::getpid());
  unsigned char packet[8 + 9] = {ICMP_ECHO,        0,          0, 0, quint8(id >> 8), quint8(id),
                                 quint8(seq >> 8), quint8(seq)};
  memcpy(packet + 8, kEchoData.constData(), kEchoData.size());
  // The sum is taken while the two checksum bytes are still zero, as the protocol requires, and
  // then stored high byte first.
  const quint16 sum = checksum(packet, sizeof packet);
  packet[2] = quint8(sum >> 8);
  packet[3] = quint8(sum);

  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = quint32(target);  // already in network order
  QElapsedTimer timer;
  timer.start();
  if (::sendto(fd, packet, sizeof packet, 0, reinterpret_cast<sockaddr*>(&to), sizeof to) < 0) {
    const int error = errno;
    ::close(fd);
    return finish(sendError(error));
  }

  qint32 status = kTimedOut;
  unsigned char buffer[1500];
  while (status == kTimedOut) {
    // The wait shrinks with the time already spent, so unrelated packets cannot stretch the limit:
    // after 150 ms, poll waits 50 ms at most.
    const qint64 left = kEchoTimeoutMs - timer.elapsed();
    if (left <= 0) break;
    pollfd waitFor{fd, POLLIN, 0};
    if (::poll(&waitFor, 1, int(left)) <= 0) break;
    sockaddr_in from{};
    socklen_t fromSize = sizeof from;
    const ssize_t got =
        ::recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromSize);
    if (got <= 0) continue;
    const unsigned char* icmp = buffer;
    ssize_t size = got;
    // A raw socket delivers the IP header in front of the ICMP message. The low half of its first
    // byte is the header length in 4-byte words: 0x45 means 5 * 4 = 20 bytes to skip.
    if (raw) {
      const int header = (buffer[0] & 0x0F) * 4;
      icmp += header;
      size -= header;
    }
    if (size < 8) continue;
    // The sequence number is compared on both kinds of socket, the id only on a raw one: for a
    // datagram echo socket Linux puts in an id of its own and delivers only the matching replies.
    const quint16 replySeq = quint16(icmp[6] << 8 | icmp[7]);
    if (icmp[0] == ICMP_ECHOREPLY) {
      // A raw socket sees every echo reply of the computer; only ours counts.
      if (replySeq != seq || (raw && quint16(icmp[4] << 8 | icmp[5]) != id)) continue;
      status = kSuccess;
      ECHO.Data = QByteArray(reinterpret_cast<const char*>(icmp + 8), int(size - 8));
    } else if (raw && (icmp[0] == ICMP_DEST_UNREACH || icmp[0] == ICMP_TIME_EXCEEDED)) {
      // The error carries the start of our request: check it is ours.
      if (size < 8 + 20 + 8) continue;
      // Behind the 8 bytes of the error stands the IP header of the rejected packet, with its own
      // length, and then the first 8 bytes of our request.
      const unsigned char* inner = icmp + 8 + (icmp[8] & 0x0F) * 4;
      // The size test above assumes a 20-byte inner header. One with options is longer, so the end
      // is checked again before the sequence number is read.
      if (inner + 8 > icmp + size || quint16(inner[6] << 8 | inner[7]) != seq) continue;
      status = icmp[0] == ICMP_TIME_EXCEEDED ? kTtlExpired : unreachableStatus(icmp[1]);
    } else {
      continue;
    }
    ECHO.Address = qint32(from.sin_addr.s_addr);
    ECHO.RoundTripTime = qint32(timer.elapsed());
  }
  ::close(fd);
  if (status == kTimedOut) ECHO.Address = 0;
  return finish(status);
}

bool IP_PING(const QString& IP_Address) {
  EchoReply reply;
  Ping(IP_Address, reply);
  // A router answering "unreachable" names an address too; only an echo counts.
  return reply.Status == kSuccess && reply.Address != 0;
}

namespace {

// Mount table fields escape blanks, tabs, line ends and backslashes as octal.
QString unescapeMountField(const QByteArray& field) {
  QByteArray out;
  for (int i = 0; i < field.size(); ++i) {
    // Needs three characters after the backslash: "\040" is octal 40, that is 32, a blank. A
    // backslash without a valid number is kept as it stands.
    if (field[i] == '\\' && i + 3 < field.size()) {
      bool ok = false;
      const int code = field.mid(i + 1, 3).toInt(&ok, 8);
      if (ok) {
        out += char(code);
        i += 3;
        continue;
      }
    }
    out += field[i];
  }
  return QString::fromUtf8(out);
}

}  // namespace

QVector<MountEntry> ReadMountTable(const QString& path) {
  QVector<MountEntry> entries;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return entries;
  // /proc files report no size: read to the end, then split.
  for (const QByteArray& line : file.readAll().split('\n')) {
    // Splitting at blanks must come before unescaping, or a mount point with a blank in its name
    // would fall into two fields.
    const QList<QByteArray> fields = line.trimmed().split(' ');
    // A varying number of optional fields stands before the "-", so type and source are found from
    // it. In "36 35 0:50 / /mnt/v rw shared:1 - cifs //LINE2/VRO3 rw" the dash is field 7, the
    // type 8 and the source 9. With no optional field the dash is field 6, its lowest place.
    const int dash = fields.indexOf("-");
    if (fields.size() < 5 || dash < 6 || dash + 2 >= fields.size()) continue;
    entries.push_back({unescapeMountField(fields[4]), unescapeMountField(fields[dash + 1]),
                       unescapeMountField(fields[dash + 2])});
  }
  return entries;
}

namespace {

// "\\LINE2\VRO3" or "//LINE2/VRO3" split into its names; empty when it is no share path
// or a name could leave its place.
QStringList sharePathNames(const QString& path) {
  QString text = path.trimmed();
  text.replace('\\', '/');
  if (!text.startsWith("//")) return {};
  const QStringList names = text.mid(2).split('/', Qt::SkipEmptyParts);
  if (names.size() < 2) return {};
  for (const QString& name : names)
    if (!IsPlainNetworkName(name)) return {};
  return names;
}

bool sameHost(const QString& mounted, const QString& named) {
  // A mount may name the station by its full network name.
  return mounted.compare(named, Qt::CaseInsensitive) == 0 ||
         mounted.section('.', 0, 0).compare(named, Qt::CaseInsensitive) == 0;
}

}  // namespace

void MAP_DRIVE(Station& st, const QString& strLocalDriveLetter, const QString& strNetworkPathName,
               const QString&) {
  // Set first, so each early return below leaves the drive reported as not connected.
  st.shell.NETWORK_DOWN = -1;
  const QString letter = strLocalDriveLetter.trimmed();
  if (letter.isEmpty() || !letter[0].isLetter() || letter.size() > 2 ||
      (letter.size() == 2 && letter[1] != ':'))
    return;
  const QStringList names = sharePathNames(strNetworkPathName);
  if (names.isEmpty()) return;

  const QString table =
      st.settings.value("network/mountTable", QStringLiteral("/proc/self/mountinfo")).toString();
  for (const MountEntry& entry : ReadMountTable(table)) {
    const QStringList source = sharePathNames(entry.source);
    // The mounted source must be exactly station and share; a mount of a folder inside the share
    // is passed over.
    if (source.size() != 2 || !sameHost(source[0], names[0]) ||
        source[1].compare(names[1], Qt::CaseInsensitive) != 0)
      continue;
    QString folder = entry.mountPoint;
    // Names after the share are folders below it: for "\\LINE2\VRO3\data" only "data" is resolved
    // here, starting from the mount point.
    for (const QString& name : names.mid(2)) folder = StationFolder::resolveIn(folder, name);
    const QFileInfo info(folder);
    // An unusable folder does not end the search, since the same share may be mounted a second
    // time further down the table.
    if (!info.isDir() || !info.isReadable() || !QDir(folder).exists()) continue;
    st.settings.setDriveFolder(letter[0], folder);
    st.shell.NETWORK_DOWN = 0;
    return;
  }
}
