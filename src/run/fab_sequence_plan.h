#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>
#include <optional>

class Station;

// The fabrication-sequence plan (build 12): one stock length worked as a fixed sequence of
// operations at axis positions: the load, the trim cut, the holes of the two fabrication
// heads and a saw cut at the end of every piece. The plan of the stock being worked is kept
// in table FAB_SEQ of OPTIONS.MDB (LENGTH the axis target, FAB the operation, xDATE unused)
// and written to "FAB_SEQUENCE.LOG", rewritten by every plan.
//
// The operation list is one text of entries "position,operation\": the first is always the
// load ("102,LOAD\"), then the operations from the far end of the stock toward the saw:
// "SAW", "FAB1", "FAB2", or "FAB1FAB2" for both heads at one position.

// One piece of the pattern as the production screen lists it: its length and its remarks.
// The hole text of the remarks (their second comma field when they hold a comma) lists the
// hole distances from the piece's leading end after its first "\" field ("A\5\12\").
struct FabSequencePiece {
  float length = 0;
  QString remarks;
};

// Makes sure the working table exists in OPTIONS.MDB: a table with its three columns keeps
// its rows younger than 365 days, any other table of that name is made again. Returns the
// table name, empty text when OPTIONS.MDB is missing (nothing is done then).
QString Create_FAB_SEQ_TABLE(Station& st, const QString& tableName);

// The plan of one stock of measured length `measuredLength` on `rail` for the pieces still to
// cut, from the rail's material values (kerf, trim, offset, back-up distance, minimum cut
// length and the material's drill offset). Empty text when the plan fails: OPTIONS.MDB cannot
// be opened, a hole text has no distance, or a distance is not a number or lies outside its
// piece; the reason goes to the error log and, when asked for, to `failure`.
QString Plan_Fab_Sequence(Station& st, float measuredLength, qint16 rail,
                          const QList<FabSequencePiece>& pieces, QString* failure = nullptr);

// The plan of one stock of measured length `measuredLength` on `rail` for the pieces of the
// rail's pattern from its current piece on (LST_OPT and lst_REMARKS); see Plan_Fab_Sequence.
QString CALCULATE_NZT_RUN(Station& st, float measuredLength, qint16 rail,
                          QString* failure = nullptr);

// One entry of an operation list.
struct FabOperation {
  float position = 0;
  QString operation;  // "LOAD", "SAW", "FAB1", "FAB2" or "FAB1FAB2"
};

// The entries of an operation list, in order; nothing when an entry is not "position,name"
// with a number for its position.
std::optional<QList<FabOperation>> Fab_Operations(const QString& operationList);
