/*
 * Turns the text of a stock file into stock and piece entries, and turns a plan made from them
 * into the pattern and yield files. Parsing reads one flat run of backslash-ended fields in a
 * fixed order, so each count decides how the fields after it are read. The writers look up a
 * plan's stock from 0 and its pieces from 1 in the same StockFile, so the plan must be built from
 * that parse.
 */
#include "platform/cutopt/exchange_files.h"

#include <QDir>
#include <QStringList>
#include <algorithm>
#include <cmath>

#include "services/basic.h"
#include "services/codepage.h"

namespace cutopt {
namespace {

// A field's number: the program writes lengths and kerfs with a screen pattern ("." for
// zero, "144." for a whole length); an empty field reads 0.
std::optional<double> fieldNumber(const QString& field) {
  if (field.trimmed().isEmpty()) return 0.0;
  return MaskedNumber(field);
}

// Four decimals at most, with trailing zeros and then a bare point dropped: 0.9500 gives "0.95"
// and 1.0000 gives "1".
QString yieldText(double y) {
  QString t = QString::number(y, 'f', 4);
  while (t.endsWith('0')) t.chop(1);
  if (t.endsWith('.')) t.chop(1);
  return t;
}

}  // namespace

std::optional<StockFile> parseStockFile(const QByteArray& text, QString* error) {
  auto fail = [&](const QString& why) -> std::optional<StockFile> {
    if (error) *error = why;
    return std::nullopt;
  };
  QString all = QString::fromLatin1(text);
  // Line ends are removed, not split on, so an entry may run over several lines.
  all.remove('\r');
  all.remove('\n');
  QStringList fields = all.split('\\');
  // Every field is followed by a backslash: the text after the last one is not a field.
  if (!fields.isEmpty() && fields.last().trimmed().isEmpty()) fields.removeLast();
  int at = 0;
  auto next = [&](double& out) {
    if (at >= fields.size()) return false;
    auto v = fieldNumber(fields[at++]);
    if (!v) return false;
    out = *v;
    return true;
  };
  StockFile f;
  double count = 0;
  if (!next(f.multiples)) return fail("no multiples field");
  if (!next(count) || count < 0 || count > 1e6) return fail("bad stock count");
  for (int k = 0; k < int(count); ++k) {
    StockEntry e;
    // Taken before next() moves `at` past the field, because the pattern file repeats the length
    // as text.
    if (at < fields.size()) e.lengthText = fields[at].trimmed();
    if (!next(e.length) || !next(e.quantity) || !next(e.value) || !next(e.kerf))
      return fail(QStringLiteral("stock entry %1 incomplete").arg(k + 1));
    f.stock.push_back(e);
  }
  if (!next(count) || count < 0 || count > 1e6) return fail("bad piece count");
  for (int k = 0; k < int(count); ++k) {
    PieceEntry e;
    if (!next(e.quantity) || !next(e.length))
      return fail(QStringLiteral("piece entry %1 incomplete").arg(k + 1));
    f.pieces.push_back(e);
  }
  double asked = 0;
  // A negative quantity counts as zero, so it can't offset the others in the total.
  for (const PieceEntry& e : f.pieces) asked += std::max(e.quantity, 0.0);
  if (asked > double(kMaxPieces)) return fail("more pieces than a plan can hold");
  return f;
}

qint64 entryCount(double quantity) {
  // Written this way round so that NaN gives 0 too.
  if (!(quantity > 0)) return 0;
  // The limit is tested before the cast, which a huge value would overflow. The small addition
  // lets 2.9999999999 count as 3.
  return quantity >= double(kMaxPieces) ? kMaxPieces : qint64(std::floor(quantity + 1e-9));
}

double lineYield(const StockFile& f, const CutLine& line) {
  const StockEntry& s = f.stock[line.stock];
  if (s.length <= 0) return 0;
  double used = 0;
  // Each piece carries a kerf, the last one too, so a yield can pass 1: three 48 pieces with kerf
  // 0.125 on a 144 stick give 144.375 / 144, written "1.0026".
  for (int p : line.pieces) used += f.pieces[p - 1].length + s.kerf;
  return used / s.length;
}

QByteArray cutFileText(const StockFile& f, const QVector<CutLine>& lines) {
  QString t = QString::number(lines.size()) + "\r\n";
  for (const CutLine& l : lines) {
    t += QString::number(l.times) + '\\' + f.stock[l.stock].lengthText + '\\';
    for (int p : l.pieces) t += QString::number(p) + '\\';
    t += "\r\n";
  }
  t += QString::fromLatin1(kEndLine) + "\r\n";
  return t.toLatin1();
}

QByteArray yieldFileText(const StockFile& f, const QVector<CutLine>& lines) {
  QString t;
  for (const CutLine& l : lines) t += yieldText(lineYield(f, l)) + "\r\n";
  return t.toLatin1();
}

bool writeResult(const QString& folder, const StockFile& f, const QVector<CutLine>& lines,
                 bool outOfStock) {
  const QDir dir(folder);
  const QByteArray yld = outOfStock ? QByteArray() : yieldFileText(f, lines);
  const QByteArray cut = outOfStock ? QByteArray(kOutOfStockLine) + "\r\n" : cutFileText(f, lines);
  // If the yields can't be written, the pattern file is left untouched.
  if (!writeFileAtomic(dir.filePath(kYieldFile), yld)) return false;
  return writeFileAtomic(dir.filePath(kCutFile), cut);
}

}  // namespace cutopt
