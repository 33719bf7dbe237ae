#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>
#include <optional>

// The optimizer's exchange files in a folder: lenfit.stk (stock and pieces, written by the
// program), lenfit.cut (patterns) and lenfit.yld (yields), written by the optimizer.
namespace cutopt {

inline constexpr const char* kStockFile = "lenfit.stk";
inline constexpr const char* kCutFile = "lenfit.cut";
inline constexpr const char* kYieldFile = "lenfit.yld";
inline constexpr const char* kEndLine = "END OF RUN\\";
inline constexpr const char* kOutOfStockLine = "OUT OF STOCK\\";

struct StockEntry {
  QString lengthText;  // as written, echoed back in the patterns
  double length = 0;
  double quantity = 0;
  double value = 0;
  double kerf = 0;
};

struct PieceEntry {
  double quantity = 0;
  double length = 0;
};

struct StockFile {
  double multiples = 0;
  QVector<StockEntry> stock;
  QVector<PieceEntry> pieces;
};

// Reads the text of lenfit.stk (line ends and blanks around fields are ignored). Empty
// with a reason in `error` when the text is not a complete stock file.
std::optional<StockFile> parseStockFile(const QByteArray& text, QString* error = nullptr);

// The most pieces a stock file may ask for in all: a plan holds each of them in memory, so a
// damaged quantity (1e15) would take more than the computer has. No plan uses more sticks.
inline constexpr qint64 kMaxPieces = 10000000;

// The whole sticks or pieces a quantity field of lenfit.stk stands for (none below 1, at
// most kMaxPieces: a larger stock quantity is as much stock as any plan can use).
qint64 entryCount(double quantity);

// One line of lenfit.cut: `times` sticks of stock entry `stock` (from 0), each cut into the
// listed piece entries (numbers from 1).
struct CutLine {
  int stock = 0;
  qint64 times = 0;
  QVector<int> pieces;
};

// The pattern file and the yield file for a plan.
QByteArray cutFileText(const StockFile& f, const QVector<CutLine>& lines);
QByteArray yieldFileText(const StockFile& f, const QVector<CutLine>& lines);
double lineYield(const StockFile& f, const CutLine& line);

// Writes lenfit.yld and then lenfit.cut, each whole or not at all, so that a reader that
// sees the end line of lenfit.cut sees the matching yields. An empty plan with
// `outOfStock` writes the single line "OUT OF STOCK\".
bool writeResult(const QString& folder, const StockFile& f, const QVector<CutLine>& lines,
                 bool outOfStock);

}  // namespace cutopt
