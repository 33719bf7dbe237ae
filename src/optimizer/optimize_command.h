#pragma once

#include <QString>
#include <QtGlobal>
#include <vector>

class Station;
class Database;

// The rail's OPTIMIZE command: the pieces that the part selection put into the rail's
// piece lists become the rail's cutting plan. The piece lists go into the work table
// CUTLIST as distinct lengths, the stock (mill stock, or the racks' contents with "Use
// Drops") and the pieces go into lenfit.stk, the stock is checked, the optimizer runs
// and its result becomes the plan table; the rail then shows its first pattern and the
// stock to pull. With OPTIMIZE off the list's own patterns make the plan instead. A
// second command while a run holds the exchange files is refused.
void SSCommand5_Click(Station& st, int rail);

// The distinct lengths of the rail's piece lists: fills the work table CUTLIST (rows with
// a quantity), UNIQUE_LENGTH and UNIQUE_QTY, empties the piece lists, and returns how many
// there are. MATERIAL_AXIS becomes the rail.
qint16 Determine_Uniques(Station& st, int rail);

// Pieces as other optimizing procedures hand them over, and their distinct lengths.
struct PieceRecord {
  QString name;
  QString finish;
  qint32 quantity = 0;
  float length = 0;
};
struct UniqueRecord {
  float length = 0;
  qint32 quantity = 0;
  qint32 count = 0;  // how many distinct lengths there are (the same in every record)
};
// The distinct lengths of the pieces, longest first, through the work table; also written
// to Unique.txt. UNIQUE_LENGTH and UNIQUE_QTY stay as they are. Record 0 is unused.
std::vector<UniqueRecord> WRITE_PIECE_TABLE(Station& st, const std::vector<PieceRecord>& pieces);
// Loads Unique.txt into UNIQUE_LENGTH and UNIQUE_QTY.
void Fill_Uniques(Station& st);

// True when the stock of a stock text (the lenfit.stk layout without blanks) cannot cover
// its pieces: it has no stock, its longest piece is longer than its longest usable stock
// length, or, with INVENTORY_CONTROL, its stock is under 110 % of the pieces with kerfs.
bool OUT_OF_MATERIAL(Station& st, const QString& Material_list);

// How many stock lengths of each size the last result uses: "Stock " length "  -  QTY  "
// total, one line each (CR LF), in order of first use; a blank when it uses none.
QString STOCK_USAGE_SUMMARY(Station& st);

// The machine allowance taken off the mill length in the stock file, inches.
float Optimize_Machine_Allowance(Station& st, int rail);

// The usable mill length of the rail as the stock file offers it, inches.
double Usable_Mill_Length(Station& st, int rail);

// The work table CUTLIST in the open list database, made when it is missing.
bool Open_Work_Table(Station& st, Database& db);
