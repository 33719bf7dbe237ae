/*
 * Checks the conversions between fractions of an inch, decimal text and floats, the small
 * comparison helpers, and numbers stored as base-250 characters. Most tests walk a table of inputs
 * and expected results. Several helpers write into the caller's variable, so the tests look at
 * that variable as well as at the return value.
 */
#include <gtest/gtest.h>

#include <limits>

#include "services/codepage.h"
#include "services/lengths.h"

namespace {

TEST(GetDecimal, FractionsBecomeDecimalText) {
  // Text without a usable fraction comes back unchanged, such as 3/0 or 12 a/4, but a whole part
  // that is no number is dropped, so x 1/2 gives 0.5. Seven significant digits are kept: 100.96875
  // becomes 100.9688.
  const std::pair<const char*, const char*> cases[] = {
      {"12 3/4", "12.75"},
      {"12-3/4", "12.75"},
      {"12 3\\4", "12.75"},
      {"12 3/4\"", "12.75"},
      {"  12 3/4  ", "12.75"},
      {"3/4", "0.75"},
      {"-12 3/4", "-12.75"},
      {"12.5", "12.5"},
      {"12 5", "12 5"},
      {"", ""},
      {"-", "-"},
      {"3/0", "3/0"},
      {"12 1/3", "12.33333"},
      {"12 a/4", "12 a/4"},
      {"x 1/2", "0.5"},
      {"100 31/32", "100.9688"},
  };
  for (const auto& [input, expected] : cases) {
    QString text = input;
    EXPECT_EQ(GET_DECIMAL(text), expected) << input;
    EXPECT_EQ(text, expected) << input;  // written back into the caller's variable
  }
}

TEST(Frac, WholeInchesAnd32nds) {
  // Values are cut down to a 32nd unless they lie just below the next one. 12.7485 lacks 0.0015 of
  // 12.75 and still gives 12 3/4, while 12.748 lacks 0.002 and drops to 12 23/32. Positive results
  // start with a blank; zero, negative and non-finite values give 0.0 without one.
  const std::pair<float, const char*> cases[] = {
      {0.0f, "0.0"},       {-1.0f, "0.0"},        {0.0285f, " 0"},        {0.029f, " 0"},
      {0.0297f, " 0"},     {0.03f, " 1/32"},      {0.5f, " 1/2"},         {100.0f, " 100"},
      {12.75f, " 12 3/4"}, {12.7485f, " 12 3/4"}, {12.748f, " 12 23/32"}, {12.9985f, " 13"},
      {13.0f, " 13"},      {0.25f, " 1/4"},       {7.96875f, " 7 31/32"},
      // An order file's finish of many digits overflows to infinity.
      {std::numeric_limits<float>::infinity(), "0.0"},
      {std::numeric_limits<float>::quiet_NaN(), "0.0"},
  };
  for (const auto& [value, expected] : cases) EXPECT_EQ(FRAC(value, false), expected) << value;
}

TEST(Frac, DecimalDisplayAndNoSideEffect) {
  EXPECT_EQ(FRAC(12.75f, true), "12.75");
  EXPECT_EQ(FRAC(12.0f, true), "12.0");
  EXPECT_EQ(FRAC(0.5f, true), "0.5");
  EXPECT_EQ(FRAC(12.34567f, true), "12.346");
  float length = 12.7485f;
  FRAC(length, false);
  EXPECT_EQ(length, 12.7485f);
}

TEST(NumberHelpers, RoundingAndComparisons) {
  // Half a step goes up, so 1/64 becomes 1/32. 12.72 is 407.04 steps of 1/32 and becomes 407/32 =
  // 12.71875.
  const std::pair<float, float> rounded[] = {{12.75f, 12.75f},
                                             {12.74f, 12.75f},
                                             {0.0f, 0.0f},
                                             {1.0f / 64, 1.0f / 32},
                                             {12.72f, 12.71875f}};
  for (const auto& [value, expected] : rounded) EXPECT_EQ(Round_32nd(value), expected) << value;
  EXPECT_EQ(Get_Min(3, 2), 2);
  EXPECT_EQ(Get_Min(2, 3), 2);
  EXPECT_EQ(Get_Max(3, 2), 3);
  EXPECT_EQ(Get_Max(2, 3), 3);
  EXPECT_EQ(Find_iMin(-4, 7), -4);
  // Find_iMAX and Find_lMAX return the smaller argument, whichever place it has.
  EXPECT_EQ(Find_iMAX(9, 7), 7);
  EXPECT_EQ(Find_lMAX(7, 9), 7);
  QString a = "x", b = "y";
  Swap_Vars(a, b);
  EXPECT_EQ(a + b, "yx");
}

QString chars(std::initializer_list<int> codes) {
  QString text;
  for (int c : codes) text += cp1252Char(c);  // base-250 digits are code page codes
  return text;
}

TEST(Base250, TwoAndFourDigitNumbers) {
  struct Case {
    QString text;
    qint32 expected;
  };
  // The first digit weighs 250, so {1, 4} is 254. {130, 63} is 32563 and passes, while {130, 64}
  // is 32564 and is already held at 32565. {140, 0} would be 35000 and gives 32000.
  const Case two[] = {
      {chars({1, 4}), 254},
      {chars({130, 100}), 32565},  // 32600 lies in the reserved top of the range
      {chars({130, 64}), 32565},
      {chars({130, 63}), 32563},
      {chars({140, 0}), 32000},  // beyond 16 bits
      {chars({0, 249}), 249},
  };
  for (const auto& c : two) {
    qint32 value = -7;
    Get_Two_Char_Value(value, c.text);
    EXPECT_EQ(value, c.expected);
  }
  // Fewer than two characters leave the caller's value alone.
  for (const QString& unchanged : {QString(), chars({5})}) {
    qint32 value = 99;
    Get_Two_Char_Value(value, unchanged);
    EXPECT_EQ(value, 99);
  }

  qint16 value = -7;
  EXPECT_TRUE(Get_Four_Char_Value(value, chars({0, 0, 1, 4})));
  EXPECT_EQ(value, 254);
  EXPECT_TRUE(Get_Four_Char_Value(value, chars({0, 0, 131, 17})));
  EXPECT_EQ(value, 32767);
  // 131 * 250 + 17 is 32767, the largest qint16; one more fails. A failed call keeps the previous
  // value, but empty text succeeds and sets 0.
  EXPECT_FALSE(Get_Four_Char_Value(value, chars({0, 0, 131, 18})));
  EXPECT_FALSE(Get_Four_Char_Value(value, chars({200, 0, 0, 0})));
  EXPECT_FALSE(Get_Four_Char_Value(value, chars({1, 2})));
  EXPECT_EQ(value, 32767);
  EXPECT_TRUE(Get_Four_Char_Value(value, QString()));
  EXPECT_EQ(value, 0);
}

}  // namespace
