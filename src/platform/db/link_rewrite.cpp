/*
 * Walks the SQL once from left to right, copying it token by token and putting a link's
 * replacement wherever an unqualified identifier names that link. String literals, comments and
 * numbers are copied whole, so nothing inside them is taken for a name. The last significant
 * character is carried from one token to the next, which is how a name after a dot is recognised
 * as qualified.
 */
#include "platform/db/link_rewrite.h"

namespace {

bool isIdentStart(QChar c) {
  return c.isLetter() || c == '_';
}
bool isIdentChar(QChar c) {
  return c.isLetterOrNumber() || c == '_' || c == '$';
}

}  // namespace

QString rewriteLinkNames(const QString& sql, const QList<LinkTarget>& links) {
  if (links.isEmpty()) return sql;
  QString out;
  out.reserve(sql.size() + 32);
  const int n = sql.size();
  QChar lastSignificant;
  int i = 0;
  auto emitName = [&](const QString& name, const QString& original) {
    // In main.ORDER1 the second name stays as written. Spaces and comments leave lastSignificant
    // alone, so "main . ORDER1" is treated the same.
    if (lastSignificant != '.') {
      for (const auto& l : links) {
        if (l.name.compare(name, Qt::CaseInsensitive) == 0) {
          out += l.replacement;
          return;
        }
      }
    }
    out += original;
  };
  while (i < n) {
    const QChar c = sql[i];
    if (c == '\'') {  // string literal
      int j = i + 1;
      while (j < n) {
        if (sql[j] == '\'') {
          if (j + 1 < n && sql[j + 1] == '\'') {
            j += 2;
            continue;
          }
          break;
        }
        ++j;
      }
      // An unclosed literal leaves j at n; mid() then stops at the end of the text and the loop
      // ends.
      out += sql.mid(i, j - i + 1);
      i = j + 1;
      lastSignificant = '\'';
    } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
      int j = sql.indexOf('\n', i);
      if (j < 0) j = n;
      out += sql.mid(i, j - i);
      i = j;
    } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
      int j = sql.indexOf(QStringLiteral("*/"), i + 2);
      j = j < 0 ? n : j + 2;
      out += sql.mid(i, j - i);
      i = j;
    } else if (c == '"' || c == '[' || c == '`') {
      const QChar close = c == '[' ? QChar(']') : c;
      int j = i + 1;
      QString name;
      while (j < n) {
        if (sql[j] == close) {
          // A doubled quote stands for one quote within the name, so "a""b" is compared as a"b.
          // Brackets have no such escape: the first ] closes.
          if (close != ']' && j + 1 < n && sql[j + 1] == close) {
            name += close;
            j += 2;
            continue;
          }
          break;
        }
        name += sql[j];
        ++j;
      }
      emitName(name, sql.mid(i, j - i + 1));
      i = j + 1;
      lastSignificant = 'a';
    } else if (isIdentStart(c)) {
      int j = i;
      while (j < n && isIdentChar(sql[j])) ++j;
      const QString word = sql.mid(i, j - i);
      emitName(word, word);
      i = j;
      lastSignificant = 'a';
    } else if (c.isDigit()) {
      // Letters and dots are taken along with the digits, so the e3 of 1.5e3 is not read as a
      // name.
      int j = i;
      while (j < n && (isIdentChar(sql[j]) || sql[j] == '.')) ++j;
      out += sql.mid(i, j - i);
      i = j;
      lastSignificant = '0';
    } else {
      out += c;
      if (!c.isSpace()) lastSignificant = c;
      ++i;
    }
  }
  return out;
}
