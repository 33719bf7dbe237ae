#pragma once

#include <QString>

#include "platform/db/db_error.h"

// Copies a database that may be in use, as one consistent state: the engine's backup reads
// the source in one read transaction, so a write going on beside it is either wholly in
// the copy or not at all. The copy is made beside `destination` and replaces it only when
// complete and read through, so a failed copy, or that of an empty or damaged source
// (3343), leaves the previous one; a part-made copy that a killed process left there is
// removed by the next copy. 3356 when the source stays locked,
// 3024 when it is missing, 3043 when the destination's folder cannot be written.
DbError backupDatabase(const QString& source, const QString& destination);
