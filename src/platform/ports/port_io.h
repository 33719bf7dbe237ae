#pragma once

#include <QString>
#include <QtGlobal>
#include <vector>

// Byte-wide port input and output for the ISA motion boards. Every write reaches the
// port at once and in call order; every read reads afresh; nothing reports an error
// (the callers use nothing but the value read).
class PortIo {
 public:
  virtual ~PortIo() = default;
  virtual quint8 readByte(quint32 port) = 0;
  virtual void writeByte(quint32 port, quint8 value) = 0;
};

// The two routines the board routines call.
quint8 DlPortReadPortUchar(PortIo& io, quint32 port);
void DlPortWritePortUchar(PortIo& io, quint32 port, quint8 value);

// One board's window of eight ports starting at `base`.
struct PortWindow {
  quint32 base = 0;
  static constexpr quint32 size = 8;
  bool contains(quint32 port) const { return port >= base && port < base + size; }
};

// The ISA window in which a board may sit, and the four windows of a station whose
// first board is at `base0` (the others are fixed at 776, 784 and 792).
inline constexpr quint32 kIsaFirstPort = 0x100;
inline constexpr quint32 kIsaLastPort = 0x3FF;
std::vector<PortWindow> BoardWindows(quint32 base0);
// True when `base` may hold board 0: inside the ISA window, on an 8-port boundary, and
// leaving room for its own eight ports.
bool IsValidBoardBase(qint64 base);

// No board: reads give the floating bus (0xFF), writes go nowhere.
class NullPortIo : public PortIo {
 public:
  quint8 readByte(quint32) override { return 0xFF; }
  void writeByte(quint32, quint8) override {}
};

// Real ports through the kernel's port permissions. Access is granted for the board
// windows only; a port outside them is refused (reads give 0xFF, writes are dropped) so
// that a wrong address can never reach another device.
class RawPortIo : public PortIo {
 public:
  explicit RawPortIo(std::vector<PortWindow> windows);
  ~RawPortIo() override;

  // False when the kernel refused access (not root, or no port I/O on this machine);
  // `error()` then says why.
  bool isOpen() const { return open_; }
  const QString& error() const { return error_; }

  quint8 readByte(quint32 port) override;
  void writeByte(quint32 port, quint8 value) override;

 private:
  bool allowed(quint32 port) const;
  std::vector<PortWindow> windows_;
  bool open_ = false;
  QString error_;
};
