/*
 * Checks which I/O ports the program may touch. A board base is valid from 0x100 to 0x3F8 in steps
 * of 8, and RawPortIo leaves ports outside its windows alone.
 */
#include <gtest/gtest.h>

#include "platform/ports/port_io.h"

TEST(PortIo, BoardBaseMustLieInTheIsaWindowOnAnEightPortBoundary) {
  struct Case {
    qint64 base;
    bool valid;
  } cases[] = {{768, true}, {512, true},   {0x100, true},  {0x3F8, true}, {770, false},
               {0, false},  {0xF8, false}, {0x400, false}, {-8, false},   {65536 + 768, false}};
  // The base 65536 + 768 would pass if it were cut to 16 bits before the check.
  for (const Case& c : cases) EXPECT_EQ(IsValidBoardBase(c.base), c.valid) << c.base;
}

TEST(PortIo, RawPortsRefuseEveryPortOutsideTheGrantedWindows) {
  // Whether or not the kernel grants access here, nothing outside the windows is
  // touched: reads float, writes are dropped.
  RawPortIo io(BoardWindows(512));
  // Ports 511 and 520 lie directly beside the first window, 512 to 519.
  for (quint32 port : {0x80u, 0x3F8u, 0x60u, 511u, 520u, 800u})
    EXPECT_EQ(io.readByte(port), 0xFF) << port;
  io.writeByte(0x80, 0x55);
}

TEST(PortIo, WindowsOfAStation) {
  const auto w = BoardWindows(512);
  ASSERT_EQ(w.size(), 4u);
  EXPECT_EQ(w[0].base, 512u);
  EXPECT_EQ(w[1].base, 776u);
  EXPECT_EQ(w[3].base, 792u);
  EXPECT_TRUE(w[0].contains(519));
  EXPECT_FALSE(w[0].contains(520));
}
