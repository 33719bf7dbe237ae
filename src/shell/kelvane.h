#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

class Station;

// The machine record kelvane.fle (40 bytes, little-endian) of the program folder.

// At start: sets the build switches; reads the record, or at the first start reads the
// parameter files, fills the record with defaults and writes it. The start-up holds the
// new record back (writeNewRecord false) until the station's databases are made, so that
// a first start cut short is a first start again.
void Load_Kelvane(Station& st, bool writeNewRecord = true);
// Reads the record into the machine record and DEMO. False when the file cannot be read
// or a value is out of range (the values read before it stay).
bool ReadKelvane(Station& st);
// Writes the record; a longer file keeps its bytes beyond 40. False on failure (a value
// out of range, or a record there that could not be read this run, writes nothing).
bool WriteKelvane(Station& st);
// Fill the machine record with the defaults of a new record; neither writes the file.
void Default_Kelvane(Station& st);
void Default_Kelvane_Customer(Station& st);

// The 40 bytes of the record for the values held; nothing when a value is out of range.
std::optional<QByteArray> kelvaneBytes(const Station& st);

// The master passkey of a new record: the station setting "security/master_passkey",
// "517" when unset.
QString masterPasskeyDefault(Station& st);
