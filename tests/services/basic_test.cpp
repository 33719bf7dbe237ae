/*
 * Pins down how numbers become text and text becomes numbers: lenient and strict parsing, rounding
 * to integers, flags, and the print, plain, single and pattern forms. Nearly all the tests walk a
 * table and stream the input into the failure message, so a broken row names itself. Two tests
 * feed formatted text back to the parsers, so changing a formatter can fail them too.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <limits>
#include <random>

#include "common/process_locale.h"
#include "services/basic.h"

namespace {

struct ValCase {
  const char* text;
  double expected;
};

TEST(Val, ReadsTheLeadingNumericPart) {
  // Blanks are skipped even between digits, so " 1 2" gives 12. A D marks an exponent as E does,
  // an exponent without digits is dropped ("1e" gives 1), and an overflowing "1e999" gives 0, not
  // infinity.
  const ValCase cases[] = {
      {"12.5abc", 12.5}, {"  -3", -3}, {" 1 2", 12},  {"\t4\n", 4},   {"abc", 0},
      {"", 0},           {".5", 0.5},  {"-.5", -0.5}, {"+7", 7},      {"1e3", 1000},
      {"1E-2x", 0.01},   {"1D2", 100}, {"1e", 1},     {"1.2.3", 1.2}, {"--5", 0},
      {"12-3/4", 12},    {"1,000", 1}, {".", 0},      {"-", 0},       {"1e999", 0},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(Val(c.text), c.expected) << c.text;
}

// Files, peers and the machine write numbers in C form whatever the PC's language is.
TEST(Val, ReadsThePointUnderACommaLocale) {
  for (const char* name : kCommaLocales) {
    const ProcessLocale locale(name);
    // Stops the test, since without the comma locale in place the checks below would prove
    // nothing.
    ASSERT_TRUE(locale.ok()) << name << " is missing: run scripts/setup";
    EXPECT_DOUBLE_EQ(Val("144.0625"), 144.0625) << name;
    // A parser that followed the locale would give 1.5; here the comma ends the number.
    EXPECT_DOUBLE_EQ(Val("1,5"), 1) << name;
    EXPECT_EQ(StrictDouble(" -3.5 "), -3.5) << name;
    EXPECT_EQ(StrictSingle("1.5e2"), 150.0f) << name;
    EXPECT_FALSE(StrictDouble("3,5").has_value()) << name;
    EXPECT_EQ(MaskedNumber("12.750"), 12.75) << name;
  }
}

TEST(Strict, ConvertsOnlyWholeNumbers) {
  EXPECT_EQ(StrictSingle(" .02 "), 0.02f);
  EXPECT_EQ(StrictSingle("-3 "), -3.0f);
  EXPECT_EQ(StrictSingle("1e3"), 1000.0f);
  EXPECT_EQ(StrictSingle("1."), 1.0f);
  // One list serves both types: "3e39" is beyond the range of a float as well as of a qint32. "1
  // 2", which Val reads as 12, is refused.
  for (const char* bad : {"", "   ", "abc", "12x", "1 2", ".", "-", "1e", "1,5", "3e39"}) {
    EXPECT_FALSE(StrictSingle(bad).has_value()) << bad;
    EXPECT_FALSE(StrictLong(bad).has_value()) << bad;
  }
}

// Whatever a file pattern writes reads back as the value it shows.
TEST(MaskedNumber, ReadsWhatTheFilePatternsWrite) {
  for (const char* pattern : {"##.###", "#.###", "###.00#", "###.0##", "###.#", "##.0", "#0"}) {
    for (const double v : {0.0, 0.5, -0.5, 144.0, 12.3456, -12.75}) {
      const QString text = Format(v, pattern);
      const auto read = MaskedNumber(" " + text + " ");
      ASSERT_TRUE(read.has_value()) << pattern << " " << text.toStdString();
      // Compared with the text's value, not with v, because the pattern may have rounded: 12.3456
      // under "##.0" is written as 12.3.
      EXPECT_DOUBLE_EQ(*read, Val(text)) << pattern << " " << text.toStdString();
    }
  }
  struct Case {
    const char* text;
    std::optional<double> value;
  };
  // An empty optional means refused, which differs from a value of 0. A lone point must read as 0
  // because "#.###" writes zero that way.
  const Case cases[] = {{".", 0},      {"-.", 0},        {".5", 0.5}, {"-.5", -0.5},
                        {"144.", 144}, {" 12.5 ", 12.5}, {"", {}},    {"..", {}},
                        {"1.2.3", {}}, {"x", {}},        {". 5", {}}, {"-", {}}};
  for (const Case& c : cases) EXPECT_EQ(MaskedNumber(c.text), c.value) << c.text;
}

TEST(Strict, IntegersRoundHalvesToEvenAndCheckRange) {
  struct Case {
    const char* text;
    std::optional<qint16> integer;
    std::optional<qint32> whole;
  };
  // The range is checked after rounding. "32767.5" ties to the even 32768, which only the 32-bit
  // type holds, while "-32768.5" ties to -32768 and still fits 16 bits.
  const Case cases[] = {
      {"2.5", 2, 2},
      {"3.5", 4, 4},
      {"-2.5", -2, -2},
      {"2.51", 3, 3},
      {"32767.4", 32767, 32767},
      {"32767.5", std::nullopt, 32768},
      {"-32768.5", -32768, -32768},
      {"70000", std::nullopt, 70000},
      {"2147483648", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StrictInteger(c.text), c.integer) << c.text;
    EXPECT_EQ(StrictLong(c.text), c.whole) << c.text;
  }
}

TEST(RoundHalfEven, TiesGoToEvenAndSaturates) {
  // Values out of range clamp to the nearest limit here, where StrictLong gives an empty result.
  const std::pair<double, qint32> cases[] = {
      {0.5, 0},
      {1.5, 2},
      {2.5, 2},
      {-0.5, 0},
      {-1.5, -2},
      {2.6, 3},
      {-2.6, -3},
      {1e12, std::numeric_limits<qint32>::max()},
      {-1e12, std::numeric_limits<qint32>::min()},
  };
  for (const auto& [value, expected] : cases) EXPECT_EQ(RoundHalfEven(value), expected) << value;
}

TEST(Flags, TrueFlagAndOneFlag) {
  // True is -1. The whole text must match, in either case, so "TRUEX" gives 0.
  const std::pair<const char*, qint16> trueCases[] = {
      {"TRUE", -1}, {"true", -1}, {"True", -1}, {"False", 0}, {"1", 0}, {"", 0}, {"TRUEX", 0}};
  for (const auto& [text, expected] : trueCases) EXPECT_EQ(TrueFlag(text), expected) << text;
  // Judged by the leading number, so "1.0" and "1abc" count; "-1" does not, although -1 is the
  // result for true.
  const std::pair<const char*, qint16> oneCases[] = {
      {"1", -1}, {" 1 ", -1}, {"1.0", -1}, {"1abc", -1}, {"0", 0}, {"-1", 0}, {"2", 0}, {"", 0}};
  for (const auto& [text, expected] : oneCases) EXPECT_EQ(OneFlag(text), expected) << text;
}

TEST(NumberText, PrintPlainAndBooleanForms) {
  struct Case {
    double value;
    const char* print;
    const char* plain;
  };
  // The float rows are widened to double first: 0.02f becomes about 0.01999999955 yet must show as
  // .02, while 1.0 / 3 keeps fifteen digits. The print form puts a space where a minus would
  // stand, adds one at the end and drops the zero before the point. Negative zero loses its sign.
  const Case cases[] = {
      {0.02f, " .02 ", "0.02"},
      {-3, "-3 ", "-3"},
      {12, " 12 ", "12"},
      {0, " 0 ", "0"},
      {-0.0, " 0 ", "0"},
      {-0.5, "-.5 ", "-0.5"},
      {0.354f, " .354 ", "0.354"},
      {576.696f, " 576.696 ", "576.696"},
      {70000, " 70000 ", "70000"},
      {2147483647.0, " 2147483647 ", "2147483647"},
      {1.0 / 3, " .333333333333333 ", "0.333333333333333"},
      {0.1, " .1 ", "0.1"},
      {1e20, " 1E+20 ", "1E+20"},
      {1.5e-7, " 1.5E-07 ", "1.5E-07"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PrintForm(c.value), c.print) << c.value;
    EXPECT_EQ(PlainForm(c.value), c.plain) << c.value;
  }
  EXPECT_EQ(BoolForm(true), "True");
  EXPECT_EQ(BoolForm(false), "False");
}

TEST(NumberText, SinglesSurviveAWriteAndReadBack) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> lengths(-5000.0f, 5000.0f);
  for (int i = 0; i < 2000; ++i) {
    // Odd rounds keep the raw float, whose exact return can take more than seven digits; even
    // rounds use thousandths.
    const float v = i % 2 ? lengths(random) : std::round(lengths(random) * 1000) / 1000;
    EXPECT_EQ(StrictSingle(PrintForm(v)), v) << PrintForm(v).toStdString();
    EXPECT_EQ(StrictSingle(PlainForm(v)), v) << PlainForm(v).toStdString();
  }
}

TEST(NumberText, SingleTextIsShortestUpToSevenDigits) {
  // Seven digits can lose part of the value, so this form need not read back exactly. 1e7f would
  // need eight digits and turns to an exponent.
  const std::pair<float, const char*> cases[] = {
      {0.75f, "0.75"},       {12.333333f, "12.33333"}, {-12.75f, "-12.75"}, {0.0f, "0"},
      {0.1f, "0.1"},         {1234567.5f, "1234568"},  {1e7f, "1E+07"},     {12.5f, "12.5"},
      {0.00123f, "0.00123"},
  };
  for (const auto& [value, expected] : cases) EXPECT_EQ(SingleText(value), expected) << value;
}

TEST(Format, NumberPatterns) {
  struct Case {
    double value;
    const char* pattern;
    const char* expected;
  };
  // Halves round away from zero, so 2.5 gives 3 where RoundHalfEven gives 2. Rounding follows the
  // decimal digits: 2.675 is stored slightly below the half yet gives 2.68. A second section
  // replaces the automatic minus, so -5 shows as (5.00), and a third serves zero.
  const Case cases[] = {
      {0.5, "##.000", ".500"},
      {12.5, "###.00#", "12.50"},
      {12.1234, "###.00#", "12.123"},
      {12.1235, "###.00#", "12.124"},
      {-12.1235, "###.00#", "-12.124"},
      {0.125, "#.##", ".13"},
      {2.675, "0.00", "2.68"},
      {0.0285f, "0.000", "0.029"},
      {2.5, "##0", "3"},
      {-2.5, "##0", "-3"},
      {0, "##0", "0"},
      {0, "#.###", "."},
      {10, "#.###", "10."},
      {9.9996, "#.###", "10."},
      {0.1234, "0.00%", "12.34%"},
      {0.5, "00.0%", "50.0%"},
      {12, "###0.0##", "12.0"},
      {12.75, "###0.0##", "12.75"},
      {0.2, "###0.0##", "0.2"},
      {5, "000", "005"},
      {123456, "##", "123456"},
      {12.5, ".###", "12.5"},
      {-0.0001, "0.00", "0.00"},
      {1234.5, "#,##0.00", "1,234.50"},
      {1234567, "#,##0", "1,234,567"},
      {-5, "#,##0.00;(#,##0.00)", "(5.00)"},
      {5, "$#,##0.00;($#,##0.00)", "$5.00"},
      {0, "0.0;-0.0;\"none\"", "none"},
      {12.3, "##.0 mm.", "12.3 mm."},
      {12.3456, "##.0## in.", "12.346 in."},
      {1.5, "", "1.5"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Format(c.value, c.pattern), c.expected) << c.value << " " << c.pattern;
  }
}

}  // namespace
