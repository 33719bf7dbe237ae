#pragma once

#include <QString>

#include "platform/db/database.h"
#include "platform/db/server_db.h"

class Station;

// Sending the rows of a local report table that the server does not hold yet.
//
// A row not yet sent has a null strTEMP. One send:
//  1. claims the unsent rows with the mark of this send, "SENDING " and a new id;
//  2. copies them into the server table in one server transaction, which also records the
//     id in the server's ledger table SENT_BATCHES;
//  3. marks them "SENT".
// A server transaction that fails gives the claimed rows back (null again). One whose end
// is not known (the connection broke at the commit, the program died) leaves the claim, and
// the next send of the table settles it from the ledger: "SENT" when the id is there, null
// otherwise. So a row reaches the server once, however a send is cut short. Sends of one
// station take turns, so a claim that a send finds is never one still on its way.

inline const QString kSendLedgerTable = QStringLiteral("SENT_BATCHES");

struct SendResult {
  DbError error;      // why the send stopped; none when the rows went, or there were none
  QString statement;  // what failed, as the log shows it
  int rows = 0;       // rows that reached the server
};

// Sends the unsent rows of `localTable` in `local` (the station's VRO_REPORT.MDB, open
// and outside a transaction) into `serverTable` of `server`, which must exist. Columns go
// across by name, without regard to case; strTEMP stays behind, and a text is cut to the
// server column's width.
SendResult Send_Unsent_Rows(Station& st, Database& local, const QString& localTable,
                            ServerDatabase& server, const QString& serverTable);
