#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

#include "cutlists/order_format.h"

// Remote order files: cut plans that a remote planning system writes already divided into
// patterns (stock bars) with their pieces. Records are separated by the character 251, the
// fields of a record by 250, numbers are base-250 and lengths are 32nds of an inch.
//
// Three kinds share the format:
//   - pattern files: the mask is "*.wnd" or the path holds "REMOT" (any case);
//   - build-4 files: the same layout, with a companion ".PAR" file of piece details;
//   - line files: any other file, one piece per text line, fields separated by 251.
enum class RemoteKind { Patterns, Build4, Lines };
RemoteKind remoteKind(const QString& path, const OrderFormat& format);

// Reads a whole remote file. `companion` is the text of the ".PAR" file that a build-4
// file needs (nothing when it is missing). Every count and position is checked against the
// file before it is used: a short or inconsistent file gives an error naming its record.
// A file for another machine gives no rows and `otherMachine`.
OrderParse MERGE_REMOTE(const QByteArray& bytes, const QString& path, const OrderFormat& format,
                        const std::optional<QByteArray>& companion = std::nullopt);

// The list name a remote file carries in its header (before the import frame takes out
// the characters a list name cannot hold).
QString remoteListName(const QByteArray& bytes, const OrderFormat& format);

// The order number in a piece's remarks: from the first "#", 13 characters with "-" made
// "." when the ninth character after it is "-", else 9 characters; "#" when there is none.
QString Get_Order(const QString& Remarks);
