#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>
#include <QStringList>
#include <optional>

// Texts in the system's files (parameter files, order files, scripts, logs) are bytes of
// the Windows-1252 code page. Order files use the characters 250 and 251 as separators,
// so every byte must come back exactly as it was read: the five codes the code page
// leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to U+0081 etc. and back.

QString fromCp1252(const QByteArray& bytes);

// Characters outside the code page become "?".
QByteArray toCp1252(const QString& text);

// The code of one character in the code page; -1 when it has none.
int cp1252Code(QChar c);
// The character of a code 0 to 255.
QChar cp1252Char(int code);

// The whole file decoded; nothing when it cannot be read.
std::optional<QString> readTextFile(const QString& path);

// A text read in the code page, taken as UTF-8 when it begins with the byte-order mark a
// spreadsheet puts before a file it saves as UTF-8: the mark is dropped (in the code page its
// three bytes are characters that would join the first field of the first line) and the
// rest decoded as UTF-8 (read in the code page, each accented letter became two). A text
// without the mark comes back unchanged.
QString withoutUtf8Mark(QString text);

// The text of a file written in the code page or in UTF-8: UTF-8 behind its byte-order mark
// (dropped), and UTF-8 without the mark when every byte above 127 belongs to a well-formed
// UTF-8 character and there is at least one (an order system that writes UTF-8: read in the
// code page, each accented letter became two). Text in the code page practically never reads
// so (a letter above 127 would have to be followed by one of the code page's rarer symbols);
// its separators 250 and 251 never do. Everything else is read in the code page.
QString fromCp1252OrUtf8(const QByteArray& bytes);

// A file from outside decoded by fromCp1252OrUtf8; nothing when it cannot be read.
std::optional<QString> readTextFileAsWritten(const QString& path);

// The lines of a text, split at CR LF (or a lone LF or CR); no empty last line.
QStringList splitLines(const QString& text);

// Writes the bytes through a temporary file that replaces the original only when all of
// them were written; false on any failure (the original is then untouched).
bool writeFileAtomic(const QString& path, const QByteArray& bytes);

// Appends the bytes to the file (made when missing) whole or not at all: what a write cut
// short left (a full disk, a file-size limit) is cut off again, so no half line stays for the
// next one to run on from. False on any failure.
bool appendFileWhole(const QString& path, const QByteArray& bytes);

// Copies a file so that the target either does not change or is the whole copy: a copy
// cut short (power lost, program killed) leaves no half file behind. The copy is readable
// by no one who cannot read the source. False on any failure.
bool copyFileAtomic(const QString& from, const QString& to);

// The permissions of a new copy made as `made`, limited to what `source` gives the group and
// other users: a copy of a file kept from them (a passkey, the operators' passwords) is kept
// from them too. The owner keeps what `made` gives (a read-only source gives a writable copy).
QFileDevice::Permissions permissionsOfCopy(QFileDevice::Permissions made,
                                           QFileDevice::Permissions source);

// Gives `from` the name `to` in one step, replacing a file of that name: the name stands for
// the old file or for the new one at every moment. False on failure (nothing changed then).
bool renameOver(const QString& from, const QString& to);

// Writes the whole file through a temporary file that replaces the original only when
// everything was written; false on any failure (the original is then untouched).
bool writeTextFileAtomic(const QString& path, const QString& text);
