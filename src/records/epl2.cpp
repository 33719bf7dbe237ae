/*
 * Builds printer jobs by appending lines to one growing text; the methods that add lines return
 * the object, so calls chain in the order of the lines. The text is only collected here, not sent.
 */
#include "records/epl2.h"

Epl2Text& Epl2Text::blank() {
  text_ += QLatin1String("\r\n");
  return *this;
}

Epl2Text& Epl2Text::cmd(const QString& line) {
  text_ += line;
  text_ += QLatin1String("\r\n");
  return *this;
}

Epl2Text& Epl2Text::cmds(std::initializer_list<const char*> lines) {
  for (const char* line : lines) cmd(QString::fromLatin1(line));
  return *this;
}

Epl2Text& Epl2Text::field(const QString& prefix, const QString& data) {
  return cmd(prefix + Epl2Quoted(data));
}

Epl2Text& Epl2Text::print(int copies) {
  return cmd("P" + QString::number(copies));
}

QString Epl2Quoted(const QString& data) {
  QString out;
  out.reserve(data.size() + 2);
  out += QLatin1Char('"');
  for (const QChar c : data) {
    // The data a"b becomes "a\"b" with its outer quotes; a backslash is doubled in the same way.
    if (c == QLatin1Char('\\') || c == QLatin1Char('"')) {
      out += QLatin1Char('\\');
      out += c;
    } else if (c.unicode() < 0x20 || c.unicode() == 0x7F) {
      out += QLatin1Char(' ');
    } else {
      out += c;
    }
  }
  out += QLatin1Char('"');
  return out;
}

Epl2Text Epl2Header(std::initializer_list<const char*> setup) {
  Epl2Text t;
  t.blank().cmds(setup);
  return t;
}
