#pragma once

#include <QByteArray>
#include <QList>

// Builders of remote order files, byte by byte: records separated by 251, fields by 250,
// base-250 numbers, texts padded with blanks.
namespace remote_bytes {

inline QByteArray pad(const QByteArray& text, int width) {
  return text.leftJustified(width, ' ', true);
}

inline QByteArray two(int value) {
  QByteArray bytes;
  bytes.append(char(value / 250)).append(char(value % 250));
  return bytes;
}

inline QByteArray four(int value) {
  return two(value / 62500) + two(value % 62500);
}

// The 56-character header: list name, finish, part name and the machine number's code.
inline QByteArray header(const QByteArray& list, const QByteArray& finish, const QByteArray& part,
                         int machine) {
  return pad(list, 15) + pad({}, 5) + pad(finish, 5) + pad(part, 28) + ' ' + char(machine) + ' ';
}

inline QByteArray pattern(int number, int repeat, int stock32) {
  return two(number) + two(repeat) + two(stock32);
}

// A piece: length in 32nds, two unused characters, bin text, row, slot code, piece text.
inline QByteArray piece(int length32, const QByteArray& bin, char row, int slot,
                        const QByteArray& text) {
  return two(length32) + "  " + pad(bin, 4) + row + char(slot) + text;
}

// A record, with the record separator before it.
inline QByteArray record(const QByteArray& patternField, const QList<QByteArray>& pieces) {
  QByteArray r = char(251) + patternField;
  for (const QByteArray& p : pieces) r += char(250) + p;
  return r;
}

// A slice of a ".PAR" companion: texts named after their positions, a two-character
// number at 13, the four-character numbers at 120 and 124, and a NUL that blanks 105-119.
inline QByteArray parSlice(const QByteArray& first, int two13, int four120, int four124,
                           int width) {
  QByteArray s = pad(first, 11) + ' ' + two(two13) + pad("T15", 30) + pad("T45", 15) +
                 pad("T60", 15) + pad("T75", 15) + pad("T90", 15) + '\0' + pad("SHADE", 14) +
                 four(four120) + four(four124) + pad("T128", 10);
  return pad(s, width);
}

}  // namespace remote_bytes
