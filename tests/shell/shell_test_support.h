/*
 * Converts LF text to CRLF for shell tests.
 */
#pragma once

#include <QString>

#include "common/test_station.h"

/* Pass bare \n only; \r\n would become \r\r\n. */
inline QByteArray crlf(const QByteArray& lines) {
  QByteArray b = lines;
  return b.replace("\n", "\r\n");
}
