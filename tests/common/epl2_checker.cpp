/*
 * Replays a label job line by line and gathers its faults together with the texts it would print.
 * Read cuts the job at its line ends and hands each line to Reader::line, which sorts it by
 * pattern and passes text and barcode fields to their own checks. Reader carries what later lines
 * depend on: the label width, the x reference, and whether the clearing N and the print line have
 * come. A fault is noted and reading goes on, so one pass can list several.
 */
#include "common/epl2_checker.h"

#include <QRegularExpression>
#include <QSet>
#include <optional>

#include "services/codepage.h"

namespace {

// Field data as the printer reads it: between double quotes, where "\" makes the next
// character literal. `fault` says what is wrong with it, if anything.
struct Quoted {
  QString text;
  QString fault;
};

Quoted ReadQuoted(const QByteArray& raw) {
  Quoted q;
  // The size test keeps a lone quote from counting as both the opening and the closing one.
  if (raw.size() < 2 || !raw.startsWith('"') || !raw.endsWith('"')) {
    q.fault = "data not between double quotes";
    return q;
  }
  QByteArray data;
  const QByteArray inner = raw.mid(1, raw.size() - 2);
  for (qsizetype i = 0; i < inner.size(); ++i) {
    const char c = inner[i];
    if (c == '"') {
      q.fault = "a double quote ends the data early";
      return q;
    }
    // Without the cast, bytes from 0x80 up are negative where char is signed, and an accented
    // letter would count as a control character.
    if ((unsigned char)c < 0x20 || c == 0x7F) {
      q.fault = "a control character in the data";
      return q;
    }
    if (c == '\\') {
      // A backslash before anything but a quote or a backslash is dropped by the printer.
      if (i + 1 >= inner.size() || (inner[i + 1] != '"' && inner[i + 1] != '\\')) {
        q.fault = "a lone backslash in the data";
        return q;
      }
      // Stepping past the escaped character keeps it from being examined again: the inner text 5\"
      // gives 5", and its quote does not end the data.
      data += inner[++i];
      continue;
    }
    data += c;
  }
  q.text = fromCp1252(data);
  return q;
}

// The parameters before the quoted data and the data, split at the `count`-th comma.
std::optional<std::pair<QList<QByteArray>, QByteArray>> SplitField(const QByteArray& args,
                                                                   int count) {
  // Commas after the count-th stay in the data: with a count of 2, 10,20,"A,B" splits into 10, 20
  // and "A,B".
  QList<QByteArray> params;
  qsizetype from = 0;
  for (int i = 0; i < count; ++i) {
    const qsizetype comma = args.indexOf(',', from);
    if (comma < 0) return std::nullopt;
    params << args.mid(from, comma - from);
    from = comma + 1;
  }
  return std::make_pair(params, args.mid(from));
}

// Takes digits alone: a sign, a blank or an empty text gives nothing. A run too long for int comes
// back as 0, which is toInt's result on overflow.
std::optional<int> Number(const QByteArray& text) {
  static const QRegularExpression digits("^[0-9]+$");
  if (!digits.match(QString::fromLatin1(text)).hasMatch()) return std::nullopt;
  return text.toInt();
}

bool InRange(const QByteArray& text, int lo, int hi) {
  const auto n = Number(text);
  return n && *n >= lo && *n <= hi;
}

// What a barcode of this selection cannot encode in `data`; empty when it can.
QString BarcodeFault(const QByteArray& type, const QString& data) {
  const bool ascii = std::all_of(data.begin(), data.end(),
                                 [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7F; });
  static const QSet<QByteArray> code128{"0", "1", "1A", "1B", "1E"};
  static const QSet<QByteArray> code39{"3", "3C"};
  if (code128.contains(type) || code39.contains(type))
    return ascii ? QString() : "a character its symbology cannot encode: " + data;
  if (type == "UA0") {
    static const QRegularExpression upc("^[0-9]{11,12}$");
    return upc.match(data).hasMatch() ? QString() : "UPC-A data that is not 11 or 12 digits";
  }
  return "an unknown barcode selection " + QString::fromLatin1(type);
}

struct Reader {
  QStringList faults;
  QStringList printed;
  int width = 0, refX = 0;
  bool cleared = false, printLine = false;

  void fault(int line, const QString& what) {
    faults << QString("line %1: %2").arg(line).arg(what);
  }

  // Needs the width and reference lines to come before the field; while the width is 0 nothing is
  // checked. At width 800 and refX 20, x = 779 passes and x = 780 is a fault, as 780 + 20 reaches
  // 800.
  void startsInside(int line, const QByteArray& x) {
    if (width > 0 && Number(x) && *Number(x) + refX >= width)
      fault(line,
            QString("starts at %1, past the width %2").arg(QString::fromLatin1(x)).arg(width));
  }

  // Parameter faults add up and the text still joins printed; too few commas or broken quoting
  // ends the check with nothing printed.
  void text(int n, const QByteArray& args) {
    const auto f = SplitField(args, 7);
    if (!f) return fault(n, "a text line with fewer than 7 parameters");
    const auto& p = f->first;
    if (!Number(p[0]) || !Number(p[1])) fault(n, "a text position that is no number");
    if (!InRange(p[2], 0, 3)) fault(n, "a text rotation out of 0 to 3");
    if (!InRange(p[3], 1, 5)) fault(n, "a text font out of 1 to 5");
    if (!(InRange(p[4], 1, 6) || p[4] == "8") || !InRange(p[5], 1, 9))
      fault(n, "a text multiplier out of range");
    if (p[6] != "N" && p[6] != "R") fault(n, "a text image neither N nor R");
    startsInside(n, p[0]);
    const Quoted q = ReadQuoted(f->second);
    if (!q.fault.isEmpty()) return fault(n, q.fault);
    printed << q.text;
  }

  void barcode(int n, const QByteArray& args) {
    const auto f = SplitField(args, 8);
    if (!f) return fault(n, "a barcode line with fewer than 8 parameters");
    const auto& p = f->first;
    if (!Number(p[0]) || !Number(p[1])) fault(n, "a barcode position that is no number");
    if (!InRange(p[2], 0, 3)) fault(n, "a barcode rotation out of 0 to 3");
    if (!InRange(p[4], 1, 30) || !InRange(p[5], 1, 30) || !InRange(p[6], 1, 9999))
      fault(n, "a barcode bar width or height out of range");
    // The fixed piece-tag layouts write "Y" for the readable line.
    if (p[7] != "B" && p[7] != "N" && p[7] != "Y") fault(n, "a barcode readable flag not B or N");
    startsInside(n, p[0]);
    const Quoted q = ReadQuoted(f->second);
    if (!q.fault.isEmpty()) return fault(n, q.fault);
    if (const QString why = BarcodeFault(p[3], q.text); !why.isEmpty()) fault(n, why);
    printed << q.text;
  }

  void line(int n, const QByteArray& l) {
    static const QRegularExpression setup(
        "^(Q[0-9]+,[0-9]+(\\+[0-9]+)?|q[0-9]+|S[1-6]|D(1[0-5]|[0-9])|Z[TB]|R[0-9]+,[0-9]+)$");
    static const QRegularExpression box("^X[0-9]+,[0-9]+,[0-9]+,[0-9]+,[0-9]+$");
    static const QRegularExpression black("^LO[0-9]+,[0-9]+,[0-9]+,[0-9]+$");
    static const QRegularExpression print("^P([0-9]+)$");
    const QString s = QString::fromLatin1(l);
    if (printLine) fault(n, "a line after the print line");
    if (l.isEmpty()) {
      if (cleared) fault(n, "an empty line inside the label");
      return;
    }
    if (l == "N") {
      if (cleared) fault(n, "the image cleared twice");
      cleared = true;
      return;
    }
    // The command still takes effect below: a q line before the N sets the width all the same.
    if (!cleared) fault(n, "a command before the N that clears the image");
    if (setup.match(s).hasMatch()) {
      if (l.startsWith('q')) {
        width = l.mid(1).toInt();
        if (width < 1 || width > 832) fault(n, "a label width out of 1 to 832 dots");
      }
      // Takes the x part alone: in R20,5 the comma is at index 3, so mid(1, 2) gives 20.
      if (l.startsWith('R')) refX = l.mid(1, l.indexOf(',') - 1).toInt();
      return;
    }
    if (l.startsWith('A')) return text(n, l.mid(1));
    if (l.startsWith('B')) return barcode(n, l.mid(1));
    if (box.match(s).hasMatch() || black.match(s).hasMatch()) return;
    if (const auto m = print.match(s); m.hasMatch()) {
      printLine = true;
      // A number too large for int becomes 0 here and is caught as a count below 1.
      const int copies = m.captured(1).toInt();
      if (copies < 1 || copies > 65535) fault(n, "a copy count out of 1 to 65535: " + s);
      return;
    }
    fault(n, "not an EPL2 command: " + s);
  }
};

Reader Read(const QByteArray& job) {
  Reader r;
  if (!job.endsWith("\r\n")) r.faults << "the job does not end with CR LF";
  QList<QByteArray> lines = job.split('\n');
  // A job ending in LF leaves an empty piece after the last split, which is no line of the label.
  lines.removeLast();
  for (int i = 0; i < lines.size(); ++i) {
    QByteArray l = lines[i];
    if (!l.endsWith('\r')) {
      r.fault(i + 1, "a line ended by LF alone");
    } else {
      l.chop(1);
    }
    if (l.contains('\r')) r.fault(i + 1, "a CR inside a line");
    r.line(i + 1, l);
  }
  if (!r.printLine) r.faults << "no print line";
  return r;
}

}  // namespace

QStringList Epl2Faults(const QByteArray& job) {
  return Read(job).faults;
}

// A field with broken quoting or too few parameters is missing from this list without notice;
// Epl2Faults reports it.
QStringList Epl2Printed(const QByteArray& job) {
  return Read(job).printed;
}
