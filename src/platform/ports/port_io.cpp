/*
 * Grants and releases kernel access to the boards' port windows and moves single bytes through
 * them. The constructor asks for the windows in turn and opens only when all are granted; the
 * destructor gives them back. Each real read or write passes the window check first, which also
 * fails while the object is not open. Builds other than Linux on x86 stay closed with a fixed
 * error text.
 */
#include "platform/ports/port_io.h"

#include <cerrno>
#include <cstring>

#if defined(__linux__) && (defined(__x86_64__) || defined(__i386__))
#include <sys/io.h>
#define CUTLINE_HAS_PORT_IO 1
#else
#define CUTLINE_HAS_PORT_IO 0
#endif

quint8 DlPortReadPortUchar(PortIo& io, quint32 port) {
  return io.readByte(port);
}

void DlPortWritePortUchar(PortIo& io, quint32 port, quint8 value) {
  io.writeByte(port, value);
}

std::vector<PortWindow> BoardWindows(quint32 base0) {
  return {PortWindow{base0}, PortWindow{776}, PortWindow{784}, PortWindow{792}};
}

bool IsValidBoardBase(qint64 base) {
  // 1016 passes, as its last port is 1023 (0x3FF); 1020 fails both the end and the multiple of 8.
  return base >= kIsaFirstPort && base + PortWindow::size - 1 <= kIsaLastPort && base % 8 == 0;
}

RawPortIo::RawPortIo(std::vector<PortWindow> windows) : windows_(std::move(windows)) {
#if CUTLINE_HAS_PORT_IO
  open_ = true;
  for (const PortWindow& w : windows_) {
    if (ioperm(w.base, PortWindow::size, 1) != 0) {
      error_ = QString::fromLocal8Bit(std::strerror(errno));
      open_ = false;
      break;
    }
  }
  if (!open_) {
    // Windows granted before the failing one are given back, so a closed object holds no ports.
    for (const PortWindow& w : windows_) ioperm(w.base, PortWindow::size, 0);
  }
#else
  error_ = QStringLiteral("port input and output is not available on this computer");
#endif
}

RawPortIo::~RawPortIo() {
#if CUTLINE_HAS_PORT_IO
  if (open_) {
    for (const PortWindow& w : windows_) ioperm(w.base, PortWindow::size, 0);
  }
#endif
}

bool RawPortIo::allowed(quint32 port) const {
  if (!open_) return false;
  for (const PortWindow& w : windows_) {
    if (w.contains(port)) return true;
  }
  return false;
}

quint8 RawPortIo::readByte(quint32 port) {
#if CUTLINE_HAS_PORT_IO
  if (allowed(port)) return inb(static_cast<unsigned short>(port));
#else
  (void)port;
#endif
  return 0xFF;
}

void RawPortIo::writeByte(quint32 port, quint8 value) {
#if CUTLINE_HAS_PORT_IO
  if (allowed(port)) outb(value, static_cast<unsigned short>(port));
#else
  (void)port;
  (void)value;
#endif
}
