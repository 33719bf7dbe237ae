/*
 * Maps the option bytes of a fuzz input to one OrderFormat for the order-file parsers. Table
 * entries are picked by remainder, so any byte value selects a valid one, and equal inputs give
 * equal formats. The callbacks capture plain copies, so the format may outlive the input.
 */
#pragma once

#include <optional>

#include "cutlists/order_format.h"
#include "fuzz_target.h"

// The order-file settings an input's option bytes select; all options 0 give a delimited
// file of nine comma-separated columns on build code 0.
inline OrderFormat fuzzOrderFormat(const FuzzInput& in) {
  static const qint16 builds[] = {0, 2, 3, 4, 8, 9, 10, 12, 13, 16, 25};
  static const char* masks[] = {"*.csv", "*.dat", "*.out", "*.prn",
                                "*.wnd", "*.KXD", "*.txt", "*.gkv"};
  static const char* delimiters[] = {",", "250", "251", ";", "\t", "/"};
  static const char* machines[] = {"1", "0", "2", "3", "99"};
  OrderFormat f;
  f.buildCode = builds[in.option(0) % std::size(builds)];
  f.machineType = qint16(in.option(1) % 8);
  f.mask = QString::fromLatin1(masks[in.option(2) % std::size(masks)]);
  f.delimiter =
      mergeDelimiterText(QString::fromLatin1(delimiters[in.option(3) % std::size(delimiters)]));
  f.machineNo = QString::fromLatin1(machines[in.option(4) % std::size(machines)]);
  f.binSlots = qint16(in.option(5) % 5);
  f.binRows = qint16(in.option(6) % 4);
  const uint8_t marks = in.option(7);
  f.assignBin = marks & 1;
  f.kpl = marks & 2;
  f.holwend = marks & 4;
  f.skipLine = marks & 8;
  f.noP = marks & 16;
  f.demo = marks & 32;
  f.metric = marks & 64;
  f.unitFactor = f.metric ? 25.4f : 1.0f;
  if (marks & 128) f.matchLine = QStringLiteral("SASH,FRAME,");
  // Byte 1 also sets the machine type: 40 gives type 0 and a cutback of 1.25.
  f.cutback = in.option(1) / 32.0f;
  for (int c = 0; c < 9; ++c) {
    // Nine columns share eight bytes, so the ninth uses byte 8 again, like the first.
    const int shift = in.option(8 + c % 8);
    // Shift 0 numbers the fields 1 to 9; shift 1 makes the last one 10 % 10 = 0.
    f.field[c] = qint16((c + 1 + shift) % 10);
    f.size[c] = qint16(1 + (6 + shift) % 16);
  }
  f.stationMachineNo = qint16(in.option(9) % 8);
  const double first = in.option(10) % 4;
  f.partGroup = [](const QString& part) -> std::optional<double> {
    if (!part.startsWith(u'G')) return std::nullopt;
    // The group is the name's length modulo 4: "G12" gives 3, "G123" gives 0.
    return double(part.size() % 4);
  };
  f.firstGroup = [first]() -> std::optional<double> {
    // The value 3 stands for no group, leaving 0 to 2 as groups.
    if (first == 3) return std::nullopt;
    return first;
  };
  const qint16 batch = qint16(in.option(11));
  f.dnlBatchSize = [batch] { return batch; };
  return f;
}
