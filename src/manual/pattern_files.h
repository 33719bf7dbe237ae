#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

#include "manual/pattern_store.h"

class Station;

// The writers of the pattern store that replace it from a file: the editor's MERGE
// (PATTERN.CSV, or the Masterpl.csv layout) and the import of a process file
// (MERGE_PATTERN_FILE). Each replaces the whole table in one transaction: a file that is
// missing, or a writer cut short, leaves the patterns that were there.

// The values of one new row, by column name as the system writes them; a column the
// installed table lacks is left out.
using PatternValues = QList<QPair<QString, QVariant>>;

// A PATTERN.CSV line: field 1 the name, fields 2 .. 25 L1 .. L24 (fractions allowed; empty,
// non-numeric or missing fields are 0), L25 0, PATTERN_NO the line number, Repeat and
// Stock_length 1.
PatternValues Pattern_Csv_Row(const QString& line, int lineNumber);

// A Masterpl.csv line; nothing when the line is not used (number not above 1000, or no
// first length). `number` is the PATTERN_NO of the row (the used lines count 1, 2, ...).
std::optional<PatternValues> Masterpl_Row(const QString& line, int number);

// A process-file line; nothing for a skipped line (blank, no comma, "*" first).
std::optional<PatternValues> Process_File_Row(const QString& line, int lineNumber);

// The order and item a process name splits into: "A123-7" gives "A123" and "7",
// "A123" gives "A123" and "A123-".
QPair<QString, QString> Process_Order_Item(const QString& name);

enum class PatternMergeResult { Merged, NoFile, StoreUnusable, Failed };

// The editor's MERGE after its question: replaces the table by the lines of the file at
// `path` (the Masterpl.csv layout when `masterpl`). `progress` is told each row added.
PatternMergeResult Merge_Pattern_Csv(Station& st, const QString& path, bool masterpl);

// Replaces the table by the process file at `path`, in the message window ("MERGING
// PATTERNS", "ADDING LINE n"). Returns the path, or an empty text when no file is there
// (the table is then left as it was).
QString MERGE_PATTERN_FILE(Station& st, const QString& path);
