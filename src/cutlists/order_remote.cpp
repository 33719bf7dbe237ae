#include "cutlists/order_remote.h"

#include <QStringList>
#include <vector>

#include "cutlists/order_fields.h"
#include "services/basic.h"
#include "services/codepage.h"
#include "services/lengths.h"

namespace {

const QChar kRecordSep = cp1252Char(251);
const QChar kFieldSep = cp1252Char(250);
const QString kRecord = QStringLiteral("RECORD");

// The header holds the machine number at position 55; the rest of it is optional.
constexpr int kHeaderMachinePosition = 55;
// A pattern field: pattern number, repeat count and stock length, two characters each.
constexpr int kPatternFieldSize = 6;
// A piece field up to its slot character; the piece text follows.
constexpr int kPieceFieldSize = 10;

bool maskIs(const OrderFormat& f, const char* mask) {
  return f.mask.compare(QLatin1String(mask), Qt::CaseInsensitive) == 0;
}

int code(QChar c) {
  const int v = cp1252Code(c);
  return v < 0 ? '?' : v;
}

// The two-character number at a position (from 1) of a field.
qint32 twoChar(const QString& field, int position) {
  qint32 value = 0;
  Get_Two_Char_Value(value, field.mid(position - 1, 2));
  return value;
}

QString withoutTrailingBlanks(QString text) {
  while (!text.isEmpty() && text.back() == u' ') text.chop(1);
  return text;
}

// A number as a print statement writes it, blanks trimmed ("144", ".5").
QString numberText(double value) {
  return PrintForm(value).trimmed();
}

// A pattern or build-4 file: the header and the records after it.
struct RemoteFile {
  QString header;
  QStringList records;  // in order; empty records (a separator at the end) left out
};

RemoteFile splitRemote(const QByteArray& bytes) {
  QStringList parts = withoutTrailingBlanks(fromCp1252(bytes)).split(kRecordSep);
  RemoteFile file;
  file.header = parts.takeFirst();
  for (const QString& part : parts)
    if (!part.isEmpty()) file.records << part;
  return file;
}

int pieceTextWidth(const OrderFormat& f) {
  return f.buildCode == Build::Site4 || maskIs(f, "*.wnd") ? 60 : 45;
}

// One piece field of a record.
struct PieceField {
  qint32 length32 = 0;  // 32nds of an inch
  QString binText;
  QChar row;
  int slot = 0;
  QString text;  // the piece text
  QString raw;   // the whole field
};

PieceField readPiece(const QString& field, int textWidth) {
  PieceField p;
  p.raw = field;
  p.length32 = twoChar(field, 1);
  p.binText = field.mid(4, 4);
  p.row = field.at(8);
  p.slot = code(field.at(9));
  // The end of the file loses its trailing blanks; the text keeps its width.
  p.text = field.mid(kPieceFieldSize, textWidth).leftJustified(textWidth);
  return p;
}

// The slot text: the row, two blanks and the slot number, at most 5 characters. Build-4
// files write the number with a leading blank.
QString slotText(const PieceField& p, bool build4) {
  const QString number = (build4 ? QStringLiteral(" ") : QString()) + QString::number(p.slot);
  return (QString(p.row) + QStringLiteral("  ") + number).left(5);
}

class RemoteParse {
 public:
  RemoteParse(const RemoteFile& file, const QString& path, const OrderFormat& f)
      : file_(file), path_(path), f_(f) {
    out_.errorUnit = kRecord;
  }

  OrderParse patterns();
  OrderParse build4(const QByteArray& companion);

  // Header values; false when the file is for another machine.
  bool readHeader();

 private:
  struct Pattern {
    qint32 number = 0, repeat = 0, stock = 0;
  };
  // The pattern field of record `index` (from 0); false after failing the parse.
  bool patternOf(int index, Pattern& p);
  // The piece fields of a record, in order; false after failing the parse. Build-4 files
  // join a field with the short fields after it (a 250 inside the data).
  bool piecesOf(int index, std::vector<PieceField>& pieces, bool joinShort);
  bool add(const CUTLIST_RECORD& row, int record) { return addRow(out_, record, row); }

  const RemoteFile& file_;
  const QString& path_;
  const OrderFormat& f_;
  OrderParse out_;

  qint16 machine_ = 0;
  QString partName_;
  QString finish_;
};

bool RemoteParse::readHeader() {
  const QString& h = file_.header;
  machine_ = qint16(code(h.at(kHeaderMachinePosition - 1)));
  const double wanted = leadingValue(f_.machineNo);
  if (machine_ != wanted && wanted != 0 && wanted != 99) return false;
  partName_ = trimBlanks(h.mid(25, 15)).toUpper();
  finish_ = h.mid(20, 5);
  return true;
}

bool RemoteParse::patternOf(int index, Pattern& p) {
  const QString field = file_.records.at(index).section(kFieldSep, 0, 0);
  if (field.size() < kPatternFieldSize) {
    out_.fail(
        index + 1,
        QStringLiteral("THE PATTERN FIELD IS SHORTER THAN %1 CHARACTERS.").arg(kPatternFieldSize),
        kRecord);
    return false;
  }
  p.number = twoChar(field, 1);
  p.repeat = twoChar(field, 3);
  p.stock = twoChar(field, 5);
  if (p.number < 1) {
    out_.fail(index + 1, QStringLiteral("Remote File Error"), kRecord);
    return false;
  }
  // The rail's mill length is kept in inches, whatever unit the list shows.
  out_.stockLength = float(p.stock / 32.0);
  return true;
}

bool RemoteParse::piecesOf(int index, std::vector<PieceField>& pieces, bool joinShort) {
  const QStringList fields = file_.records.at(index).split(kFieldSep);
  const int width = pieceTextWidth(f_);
  for (int i = 1; i < fields.size(); ++i) {
    QString field = fields.at(i);
    // What follows a 250 inside a piece text is short up to the blanks that pad the text.
    while (joinShort && i + 1 < fields.size() &&
           withoutTrailingBlanks(fields.at(i + 1)).size() < kPatternFieldSize)
      field += kFieldSep + fields.at(++i);
    if (field.isEmpty()) continue;  // a separator that ends the record
    if (field.size() < kPieceFieldSize) {
      out_.fail(index + 1,
                QStringLiteral("PIECE %1 IS SHORTER THAN %2 CHARACTERS.")
                    .arg(pieces.size() + 1)
                    .arg(kPieceFieldSize),
                kRecord);
      return false;
    }
    pieces.push_back(readPiece(field, width));
  }
  return true;
}

OrderParse RemoteParse::patterns() {
  if (!readHeader()) {
    out_.otherMachine = true;
    return out_;
  }
  QString name = partName_;
  for (const QChar c : {QChar(u' '), QChar(u'.')}) name.replace(c, u'-');
  QString finish = finish_;
  if (trimBlanks(finish).isEmpty())
    finish = trimBlanks(file_.header.mid(25, 28)).section(u' ', 0, 0);
  const bool remoteDat =
      path_.contains(QStringLiteral("REMOT"), Qt::CaseInsensitive) && maskIs(f_, "*.dat");
  const bool wnd = maskIs(f_, "*.wnd");
  const QString lengthFormat =
      f_.unitFactor != 1 ? QStringLiteral("###.#") : QStringLiteral("###.###");

  struct Piece {
    CUTLIST_RECORD row;
    qint32 pattern = 0, repeat = 0;
    int record = 0;
  };
  std::vector<Piece> pieces;
  double barTotal = 0;
  for (int r = 0; r < file_.records.size(); ++r) {
    Pattern pattern;
    std::vector<PieceField> fields;
    if (!patternOf(r, pattern) || !piecesOf(r, fields, false)) return out_;
    // The pattern's stock length goes into the remarks in inches, as the rail's mill length it
    // becomes when the list's patterns are cut, also where the list shows millimetres.
    const float stock = float(pattern.stock / 32.0);
    for (const PieceField& p : fields) {
      Piece piece;
      piece.pattern = pattern.number;
      piece.repeat = pattern.repeat;
      piece.record = r + 1;
      if (pieces.empty() || pieces.back().pattern != pattern.number) barTotal += pattern.repeat;

      CUTLIST_RECORD& row = piece.row;
      row.NAME = name;
      row.FINISH = finish;
      row.LENGTH = float(Val(Format(p.length32 / 32.0 * f_.unitFactor, lengthFormat)));
      QString remarks;
      if (remoteDat) {
        row.ORDER = trimBlanks(p.text.mid(27, 12));
        if (row.ORDER.isEmpty()) row.ORDER = QStringLiteral("NONE");
        remarks = row.ORDER + u'^' + trimBlanks(p.text.mid(0, 15));
      } else {
        remarks = trimBlanks(p.text.mid(0, 25)) + u'-' + trimBlanks(p.text.right(15)) + u'^' +
                  p.text.mid(25, 20);
        row.ORDER = Get_Order(remarks);
      }
      if (f_.buildCode == Build::Site25) {
        const QString x = remarks.section(u'-', 0, 0);
        const QString eighth = x.mid(7, 1);
        row.ORDER =
            x.left(6) + u'.' + (eighth == QStringLiteral("0") ? QString() : eighth) + x.mid(8, 1);
      }
      row.MACHINE = machine_;
      if (f_.buildCode == Build::Site25) {
        row.BIN_INFO = p.binText + slotText(p, false);
      } else if (f_.noP && wnd) {
        row.BIN_INFO = p.raw.mid(5, 5);
      } else {
        row.BIN_INFO = p.binText.contains(u',') ? p.binText + slotText(p, false) : p.binText;
      }
      row.BIN_INFO = trimBlanks(row.BIN_INFO);
      row.REMARKS = trimBlanks(remarks) + u'^' + numberText(stock) + u'^';
      row.QTY = 1;
      row.QTY_CUT = 0;
      pieces.push_back(piece);
    }
  }

  // Runs of pieces of one pattern, each written as often as the pattern is cut.
  const int records = int(file_.records.size());
  qint32 listPattern = 0;
  for (size_t begin = 0; begin < pieces.size();) {
    size_t end = begin + 1;
    while (end < pieces.size() && pieces[end].pattern == pieces[begin].pattern) ++end;
    const float patternLength = end - begin >= 2 ? float(barTotal) : float(records);
    for (qint32 t = 0; t < pieces[begin].repeat; ++t) {
      if (++listPattern > 32767) {
        out_.fail(pieces[begin].record, QStringLiteral("THE FILE HOLDS MORE THAN 32767 BARS."),
                  kRecord);
        return out_;
      }
      for (size_t i = begin; i < end; ++i) {
        CUTLIST_RECORD row = pieces[i].row;
        row.PATTERN = qint16(listPattern);
        row.PATTERN_LENGTH = patternLength;
        if (!add(row, pieces[i].record)) return out_;
      }
    }
    begin = end;
  }
  return out_;
}

OrderParse RemoteParse::build4(const QByteArray& companion) {
  if (!readHeader()) {
    out_.otherMachine = true;
    return out_;
  }
  // The companion holds one slice of details per piece: 143 characters when the piece's
  // order number holds ".", 139 otherwise.
  const QString details = withoutTrailingBlanks(fromCp1252(companion));
  qsizetype at = 0;
  const QString listName = file_.header.left(15).leftJustified(25);
  const float records = float(file_.records.size());

  struct Open {
    qint32 pattern = 0, repeat = 0;
    int record = 0;
    std::vector<CUTLIST_RECORD> rows;
  };
  std::optional<Open> open;
  auto flush = [&]() {
    for (qint32 t = 0; t < open->repeat; ++t)
      for (const CUTLIST_RECORD& row : open->rows)
        if (!add(row, open->record)) return false;
    open.reset();
    return true;
  };

  for (int r = 0; r < file_.records.size(); ++r) {
    Pattern pattern;
    std::vector<PieceField> fields;
    if (!patternOf(r, pattern) || !piecesOf(r, fields, true)) return out_;
    for (size_t k = 0; k < fields.size(); ++k) {
      const PieceField& p = fields[k];
      QString remarks = p.text.right(15) + u'^' + p.text.mid(25, 20);
      const QString order = Get_Order(remarks);
      const int width = order.contains(u'.') ? 143 : 139;
      if (at >= details.size()) {
        out_.fail(r + 1, QStringLiteral("THE .PAR FILE HOLDS NO DETAILS FOR PIECE %1.").arg(k + 1),
                  kRecord);
        return out_;
      }
      const QString slice = details.mid(at, width).leftJustified(width);
      at += width;
      auto text = [&](int position, int size) { return slice.mid(position - 1, size); };
      // A blank number is 0; any other is read whole, also where its last character has the
      // code of a blank.
      auto number = [&](int position) {
        const QString raw = text(position, 4);
        return trimBlanks(raw).isEmpty() ? QString() : raw;
      };
      qint16 first = 0, second = 0;
      if (!Get_Four_Char_Value(first, number(120)) || !Get_Four_Char_Value(second, number(124))) {
        out_.fail(r + 1,
                  QStringLiteral("THE .PAR DETAILS OF PIECE %1 HOLD A NUMBER THAT CANNOT BE READ.")
                      .arg(k + 1),
                  kRecord);
        return out_;
      }
      const QString blank = QStringLiteral(" ");
      const QString shade = code(slice.at(104)) == 0 ? QString(15, u' ') : text(105, 15);
      for (const QString& part :
           {text(1, 11), blank, (blank + QString::number(twoChar(slice, 13))).left(2), text(15, 30),
            text(90, 15), blank + QString::number(first), blank + QString::number(second),
            text(45, 15), text(60, 15), text(75, 15), shade, text(128, 10), listName})
        remarks += part + u'^';

      CUTLIST_RECORD row;
      row.NAME = partName_;
      row.FINISH = finish_;
      row.LENGTH = float(p.length32 / 32.0);
      row.QTY = 1;
      row.PATTERN_LENGTH = records;
      row.ORDER = order;
      row.MACHINE = machine_;
      row.BIN_INFO = trimBlanks(p.binText + slotText(p, true));
      row.REMARKS = remarks;
      row.QTY_CUT = 0;

      // A piece of another pattern ends the repeated pattern that is open.
      if (open && (open->pattern != pattern.number || pattern.repeat == 1) && !flush()) return out_;
      if (pattern.repeat == 1) {
        // An order with "." takes the job of its details in place of its first part. (The
        // details' first text joins the second text of the remarks, so it is taken from
        // the slice rather than counted out of the remarks.)
        if (order.contains(u'.'))
          row.ORDER = trimBlanks(text(1, 11)) + u'.' + order.section(u'.', 1, 1) + u'.' +
                      order.section(u'.', 2, 2);
        if (!add(row, r + 1)) return out_;
      } else {
        if (!open) open = Open{pattern.number, pattern.repeat, r + 1, {}};
        open->rows.push_back(row);
      }
    }
  }
  if (open) flush();  // a repeated pattern still open at the end of the file
  return out_;
}

// A line file: one piece per line, eight fields separated by 251.
OrderParse parseLines(const QByteArray& bytes, const OrderFormat& f) {
  OrderParse out;
  const QString sep(kRecordSep);
  const QString machine = QString::number(RoundHalfEven(leadingValue(f.machineNo)));
  const bool everyMachine = machine == QStringLiteral("0");
  // The file ends at the DOS end-of-file mark (Ctrl+Z) that older systems write after the last
  // line.
  const qsizetype end = bytes.indexOf('\x1a');
  const QStringList lines = splitLines(fromCp1252(end < 0 ? bytes : bytes.left(end)));
  out.stockLength = 0;
  for (int i = 0; i < lines.size(); ++i) {
    const QString& line = lines.at(i);
    if (blankLine(line)) continue;
    auto field = [&](int n) { return orderField(line, n, sep); };
    if (!everyMachine && field(7) != machine) continue;

    double length = 0, quantity = 0, machineNo = 0;
    CUTLIST_RECORD row;
    if (!readNumber(out, i + 1, QStringLiteral("LENGTH"), field(4), length) ||
        !readNumber(out, i + 1, QStringLiteral("QUANTITY"), field(3), quantity) ||
        !readNumber(out, i + 1, QStringLiteral("MACHINE NUMBER"), field(7), machineNo) ||
        !readWhole(out, i + 1, QStringLiteral("QUANTITY"), quantity, row.QTY) ||
        !readWhole(out, i + 1, QStringLiteral("MACHINE NUMBER"), machineNo, row.MACHINE))
      return out;

    // The order carries two marks of field 8: two characters five places after its last
    // "/", and three after its third "^" (the search leaves out the last character).
    const QString marks = field(8);
    int slash = 0;
    int caret = 0;
    bool caretFound = false;
    for (int c = 1; c < marks.size(); ++c) {
      if (marks.at(c - 1) == u'/') slash = c;
      if (marks.at(c - 1) == u'^') {
        if (caretFound) {
          ++caret;
        } else if (++caret == 3) {
          caret = c;
          caretFound = true;
        }
      }
    }
    row.NAME = field(1).toUpper();
    row.FINISH = field(2).toUpper();
    row.LENGTH = roundLength(length);
    row.ORDER = field(6) + u'/' + marks.mid(slash + 4, 2) + u'-' + marks.mid(caret, 3);
    const QString bin = field(5);
    row.BIN_INFO = trimBlanks(bin.left(6) + QStringLiteral("  ") + bin.right(1));
    row.REMARKS = marks.mid(1, 25) + QStringLiteral("  ") + marks.mid(27, 6);
    row.QTY_CUT = 0;
    if (!addRow(out, i + 1, row)) return out;
  }
  return out;
}

}  // namespace

QString Get_Order(const QString& Remarks) {
  if (Remarks.isEmpty()) return {};
  const qsizetype at = Remarks.indexOf(u'#');
  if (at < 0) return QStringLiteral("#");
  if (Remarks.mid(at + 9, 1) == QStringLiteral("-")) return Remarks.mid(at, 13).replace(u'-', u'.');
  return Remarks.mid(at, 9);
}

RemoteKind remoteKind(const QString& path, const OrderFormat& format) {
  if (format.buildCode == Build::Site4) return RemoteKind::Build4;
  if (maskIs(format, "*.wnd") || path.contains(QStringLiteral("REMOT"), Qt::CaseInsensitive))
    return RemoteKind::Patterns;
  return RemoteKind::Lines;
}

OrderParse MERGE_REMOTE(const QByteArray& bytes, const QString& path, const OrderFormat& format,
                        const std::optional<QByteArray>& companion) {
  const RemoteKind kind = remoteKind(path, format);
  if (kind == RemoteKind::Lines) return parseLines(bytes, format);

  OrderParse out;
  const RemoteFile file = splitRemote(bytes);
  if (file.header.size() < kHeaderMachinePosition) {
    out.fail(
        0, QStringLiteral("THE HEADER IS SHORTER THAN %1 CHARACTERS.").arg(kHeaderMachinePosition),
        kRecord);
    return out;
  }
  if (kind == RemoteKind::Build4 && !companion) {
    out.fail(0, QStringLiteral("THE .PAR FILE OF THIS ORDER FILE IS MISSING."), kRecord);
    return out;
  }
  RemoteParse parse(file, path, format);
  return kind == RemoteKind::Build4 ? parse.build4(*companion) : parse.patterns();
}

QString remoteListName(const QByteArray& bytes, const OrderFormat& format) {
  const RemoteFile file = splitRemote(bytes);
  QString name = trimBlanks(file.header.left(15));
  for (const QChar c : QStringLiteral("-/\\=")) name.replace(c, u'_');
  if (!name.startsWith(QStringLiteral("OPTIMIZE"))) return name;

  // An optimizer run names its list after the first piece.
  QString piece;
  if (!file.records.isEmpty()) {
    const QString field = file.records.first().section(kFieldSep, 1, 1);
    const QString text = field.mid(kPieceFieldSize, pieceTextWidth(format));
    piece = text.left(25).contains(u'=') ? text.mid(0, 15) : trimBlanks(text.mid(25, 20));
  }
  piece = trimBlanks(piece.left(15));
  for (const QChar c : QStringLiteral(" -/.\\")) piece.replace(c, u'_');
  return piece.isEmpty() ? QStringLiteral("OPTIMIZE") : piece;
}
