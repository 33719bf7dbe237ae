#pragma once

#include <QString>
#include <QtGlobal>
#include <vector>

#include "cutlists/order_format.h"

class Station;

// The plant's order databases of build code 10: Corlath.mdb (bin locations, batch sizes)
// and the functions of an order database, run through an outside command.

// Appends the bin of an order to tblBinLocation of Corlath.mdb: the order up to its
// first "-", the window after it (up to the first "."), and the bin.
bool Update_Bin_Location(Station& st, const QString& pORDER, const QString& Location);
// The same for the bins of an import, all written together in one transaction: written one
// by one, each waited for the disk (about 20 ms a row, minutes for a list of thousands).
// False when any row or the whole could not be written.
bool Update_Bin_Locations(Station& st, const std::vector<BinLocationUpdate>& bins);
// nextid of the first tblAutoNum row with SelectID 17; 0 when there is none.
qint16 Get_DNL_Batch_Size(Station& st);

// Runs a named function of an order database ("CreateBatchID", "ORDER",
// "UpdateBinLocation"; an empty database path means Corlath.mdb of the program folder).
// The station setting "orderdb/command" names the program that does it (an absolute
// path); it is started without a shell with the arguments: database, function, and the
// argument when there is one, which must be a whole number (a machine or order number).
// It must end within "orderdb/timeout_seconds" (default 120) with exit code 0. Anything
// else is told to the operator, logged, and false.
bool CALL_ACCESS_FUNCTION(Station& st, const QString& funcNAME, const QString& databasePath,
                          const QString& argument);

// True when the station has an order-database command set up (the operator is told
// which function is missing when it has none).
bool orderDatabaseAvailable(Station& st, const QString& funcNAME);
