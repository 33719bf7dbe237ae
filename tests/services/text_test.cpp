/*
 * Checks the text helpers on which record reading is built: taking out, counting, finding and
 * replacing delimited fields, repairing quoted fields, and removing or counting characters. Field
 * numbers start at 1. EXTRACT trims blanks on both sides, RTEXTRACT only at the end, and
 * DelimitedFields splits a whole text at once by the same field rule. Helpers that change their
 * argument get a copy or a named variable, so the change can be checked.
 */
#include <gtest/gtest.h>

#include <QVariant>

#include "services/text.h"

namespace {

const QString CRLF = QStringLiteral("\r\n");

// Cuts blanks only, as EXTRACT does. QString::trimmed() would also take line ends, which EXTRACT
// keeps, as in "\nL2".
QString blanksTrimmed(QString s) {
  while (s.startsWith(' ')) s.remove(0, 1);
  while (s.endsWith(' ')) s.chop(1);
  return s;
}

struct ExtractCase {
  QString text;
  int field;
  QString delimiter;
  QString expected;
};

TEST(Extract, FieldsEndWithTheirDelimiter) {
  const ExtractCase cases[] = {
      {"12,34,", 2, ",", "34"},
      {"12,34", 2, ",", "12,34"},  // a field counts only when a delimiter follows it
      {"12,34", 0, ",", "12"},
      {" a , b ,", 2, ",", "b"},
      {"a,,b,", 2, ",", ""},
      {"one two", 2, " ", "two"},  // the appended blank ends the last word
      {"one two   ", 2, " ", "two"},
      {" one two", 1, " ", ""},
      {"A/*B/*C/*", 2, "/*", "*B"},
      {"A/*B/*C/*", 1, "/*", "A"},
      {"L1" + CRLF + "L2" + CRLF, 2, CRLF, "\nL2"},
      {"", 1, ",", ""},
      {"", 5, ",", ""},
      {"a,b,", 3, ",", "a,b,"},
      {"1\\2\\", 2, "\\", "2"},
      {"xXyX", 2, "X", "y"},
      {"a;b;", 2, ",", "a;b;"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EXTRACT(c.text, c.field, c.delimiter), c.expected)
        << c.text.toStdString() << " #" << c.field;
  }
}

TEST(Extract, FieldBelowOneIsWrittenBackAsOne) {
  for (qint16 start : {qint16(0), qint16(-4)}) {
    // The field number is passed by reference: a value below one is corrected in the caller's
    // variable, a valid one is left alone.
    qint16 field = start;
    EXPECT_EQ(EXTRACT("12,34", field, ","), "12");
    EXPECT_EQ(field, 1);
    field = start;
    EXPECT_EQ(RTEXTRACT("  12|34|", field, "|"), "  12");
    EXPECT_EQ(field, 1);
  }
  qint16 field = 2;
  EXTRACT("12,34,", field, ",");
  EXPECT_EQ(field, 2);
}

TEST(Extract, RemoteRecordsKeepLeadingBlanks) {
  // Character 250 ends a field and 251 a record, so a record is taken out first and its fields
  // from that. Leading blanks survive; trailing ones are cut.
  const QString fs(QChar(250)), rs(QChar(251));
  const QString file = "  12" + fs + "AB  " + fs + rs + " X" + fs + rs;
  EXPECT_EQ(RTEXTRACT(file, 1, rs), "  12" + fs + "AB  " + fs);
  EXPECT_EQ(RTEXTRACT(RTEXTRACT(file, 1, rs), 1, fs), "  12");
  EXPECT_EQ(RTEXTRACT(RTEXTRACT(file, 1, rs), 2, fs), "AB");
  EXPECT_EQ(RTEXTRACT(RTEXTRACT(file, 2, rs), 1, fs), " X");
  EXPECT_EQ(RTEXTRACT("  whole  ", 3, ","), "  whole");
}

TEST(Extract, DelimitedFieldsMatchesFieldByField) {
  const std::pair<QString, QString> texts[] = {
      {" a , b ,c", ","}, {"one two  three", " "},  {"A/*B/*C/*", "/*"},
      {"---", "--"},      {"L1\r\nL2\r\n", "\r\n"}, {"", ","},
      {"x", ""}};
  for (const auto& [text, delimiter] : texts) {
    const QStringList fields = DelimitedFields(text, delimiter);
    // Runs one past the last field, where EXTRACT falls back to the whole text. DelimitedFields
    // does not trim, so the blanks are cut here before comparing.
    for (int k = 1; k <= fields.size() + 1; ++k) {
      const QString expected = blanksTrimmed(k <= fields.size() ? fields[k - 1] : text);
      EXPECT_EQ(EXTRACT(text, k, delimiter), expected) << text.toStdString() << " #" << k;
    }
  }
  // x has no delimiter after it and is therefore no field.
  EXPECT_EQ(DelimitedFields("  12|AB  |x", "|"), QStringList({"  12", "AB  "}));
}

TEST(Vvcount, CountsAndTrimsTheCallersText) {
  const std::pair<QString, qint32> cases[] = {
      {"a,b,cd", 2}, {"x,", 1}, {"abc", 0}, {"", 0}, {"a,b,   ", 2}};
  // The text is copied out of the table because Vvcount_ cuts trailing blanks from its argument.
  for (auto [text, expected] : cases) EXPECT_EQ(Vvcount_(text, ","), expected);
  QString text = "a,b,   ";
  Vvcount_(text, ",");
  EXPECT_EQ(text, "a,b,");
  QString overlapping = "---";
  // The search moves on by one character, so "--" is found at positions 0 and 1.
  EXPECT_EQ(Vvcount_(overlapping, "--"), 2);
  QString lines = "a\r\nb\r\n";
  EXPECT_EQ(Vvcount_(lines, "\r"), 2);
}

TEST(ProcessDelimiter, RepairsQuotedFieldsThatHoldTheDelimiter) {
  // A comma inside quotes becomes a semicolon; with another delimiter, such as the bar, the
  // replacement is a comma.
  EXPECT_EQ(Process_Delimiter("1,\"A,B\",3,", ","), "1,\"A;B\",3,");
  EXPECT_EQ(Process_Delimiter("1|\"A|B\"|3|", "|"), "1|\"A,B\"|3|");
  // Every delimiter inside a quoted field is replaced, so the fields after it stay in
  // place; fields come back trimmed.
  EXPECT_EQ(Process_Delimiter("P1,\"RED, 2 LITES, 24\", 36 ,4,", ","),
            "P1,\"RED;2 LITES;24\",36,4,");
  EXPECT_EQ(Process_Delimiter("\"A,B,C\", 2 ,", ","), "\"A;B;C\",2,");
  EXPECT_EQ(Process_Delimiter("\"whole\",x,", ","), "\"whole\",x,");
  // A doubled quote inside a quoted field is part of its text, also just before a delimiter;
  // a quoted field may begin with the delimiter.
  EXPECT_EQ(Process_Delimiter("\"36\"\" X 48\"\", GRID\",36.5,", ","),
            "\"36\"\" X 48\"\";GRID\",36.5,");
  EXPECT_EQ(Process_Delimiter("A,\", LEFT\",2,", ","), "A,\";LEFT\",2,");
  // An empty quoted field and one ending in a doubled quote hold no delimiter, so nothing changes.
  EXPECT_EQ(Process_Delimiter("\"\",\"A\"\"\",3,", ","), "\"\",\"A\"\"\",3,");
  // A quote that never closes: only the delimiter after its first piece.
  EXPECT_EQ(Process_Delimiter("1,\"open,2,3,", ","), "1,\"open;2,3,");
  EXPECT_EQ(Process_Delimiter("no delimiter", ","), "");
}

TEST(CharacterHelpers, RemoveReplaceAndCount) {
  EXPECT_EQ(Remove_BYTE("12*34*", "*"), "1234");
  // The BYTE helpers look for a single character; a longer or empty search text leaves the input
  // as it is. The replacement may have any length.
  EXPECT_EQ(Remove_BYTE("ab", "ab"), "ab");
  EXPECT_EQ(Remove_BYTE("ab", ""), "ab");
  EXPECT_EQ(Remove("a-b-c", "-"), "abc");
  EXPECT_EQ(Replace_BYTE("a_b", "_", ""), "ab");
  EXPECT_EQ(Replace_BYTE("a_b_", "_", "--"), "a--b--");
  EXPECT_EQ(Replace_BYTE("a_b", "_b", "x"), "a_b");
  EXPECT_EQ(Remove_Chars("a\nb", "\n"), "ab");
  // The second argument is a set of characters, so their order does not matter and ones that do
  // not occur are ignored.
  EXPECT_EQ(Remove_Chars("ab", "xba"), "");
  EXPECT_EQ(Remove_Chars("ab", ""), "ab");
  EXPECT_EQ(Remove_Chars("", "a"), "");
  EXPECT_EQ(ASC_REPEAT("a,b,,c", ","), 3);
  EXPECT_EQ(ASC_REPEAT("abc", "x"), 0);
  EXPECT_EQ(Count_Char_Code(QString("a%1b%1").arg(QChar(250)), 250), 2);
  EXPECT_EQ(Count_Char_Code(QString(QChar(0x2013)) + "x", 150), 1);  // code page, not Latin-1
  EXPECT_EQ(Count_Char_Code("", 65), 0);
  EXPECT_EQ(Count_Char_Code("AAA", -65), 0);
  EXPECT_EQ(Char_Code_Text("AB"), " 65 66");
  EXPECT_EQ(Char_Code_Text(QString(QChar(0x20AC))), " 128");
}

TEST(GetFieldIndex, FindsTheFirstEqualField) {
  EXPECT_EQ(Get_Field_Index("24,36.5,48", "36.5", ","), 2);
  EXPECT_EQ(Get_Field_Index("24,36.5,48", "48", ","), 3);
  EXPECT_EQ(Get_Field_Index("24, 36.5 ,48", "36.5", ","), 2);  // fields trimmed
  EXPECT_EQ(Get_Field_Index("24,36.5,48", " 36.5", ","), 0);   // value not
  EXPECT_EQ(Get_Field_Index("24,36.5,48", "40", ","), 0);
  EXPECT_EQ(Get_Field_Index("24,36.5,48", "", ","), 0);
}

TEST(InsertString, ReplacesOneField) {
  struct Case {
    QString value, text;
    int n;
    QString delimiter, expected;
  };
  // The text before the first delimiter is field 1 even when empty, so 7 goes in front of
  // "\\a\\b\\". A field past the end is reached by adding delimiters: field 4 of "a,b" gives
  // "a,b,,X". Field 0 or an empty delimiter changes nothing.
  const Case cases[] = {
      {"7", "\\a\\b\\", 1, "\\", "7\\a\\b\\"},
      {"X", "a,b,c,", 2, ",", "a,X,c,"},
      {"X", "a,b", 4, ",", "a,b,,X"},
      {"X", "a,b", 0, ",", "a,b"},
      {"X", "a,b", 1, "", "a,b"},
      {"", "", 1, ",", ""},
  };
  for (auto c : cases) {
    INSERT_STRING(c.value, c.text, c.n, c.delimiter);
    EXPECT_EQ(c.text, c.expected);
  }
}

TEST(ShortPath, ShortensLongComponents) {
  EXPECT_EQ(Get_Short_Path("C:\\Program Files\\Saw"), "C:\\Progra~1\\Saw");
  // Eight characters still fit; nine are cut to the first six plus ~1. A trailing backslash is
  // kept.
  EXPECT_EQ(Get_Short_Path("C:\\12345678\\123456789\\"), "C:\\12345678\\123456~1\\");
  EXPECT_EQ(Get_Short_Path("C:"), "C:");
}

TEST(NullCheck, NullIsEmpty) {
  EXPECT_EQ(NULL_CHECK(QVariant()), "");
  // A variant that has a type but holds null counts as empty too, like one without a type.
  EXPECT_EQ(NULL_CHECK(QVariant(QMetaType::fromType<QString>())), "");
  EXPECT_EQ(NULL_CHECK(QVariant("REMARK")), "REMARK");
}

}  // namespace
