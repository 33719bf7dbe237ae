/*
 * Checks which message boxes a registry error code brings up. Every box is answered with Ok, and
 * the texts are read back afterwards in the order they appeared.
 */
#include <gtest/gtest.h>

#include "common/test_station.h"
#include "services/registry_helpers.h"

TEST(RegistryErrors, OneBoxPerCodeAndTwoForUnknownCodes) {
  TestStation t;
  t.dialogs->always("", msgbox::Ok);
  gAPIDisplayError(t->dialogs(), 0, 0, "ignored");
  EXPECT_TRUE(t.dialogs->seen().empty());

  gAPIDisplayError(t->dialogs(), 1010, 0, "");
  gAPIDisplayError(t->dialogs(), 1011, 0, "Software\\x");
  gAPIDisplayError(t->dialogs(), 5, 0, "");
  gAPIDisplayError(t->dialogs(), 2, 0, "");
  const auto& seen = t.dialogs->seen();
  // Four calls give five boxes, because the unknown code 2 is followed by a recovery box. Code 0
  // showed none.
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[0].text, "Key name is bad! - ");
  EXPECT_EQ(seen[0].title, "Registry Error!");
  EXPECT_EQ(seen[1].text, "Cannot Open Key! - Software\\x");
  EXPECT_TRUE(seen[2].text.startsWith("Access to Registry Denied!\r"));
  EXPECT_EQ(seen[3].text, "Undefined key error code: 2");
  EXPECT_EQ(seen[4].text, "Attempting registry error recovery");
  EXPECT_EQ(seen[4].title, "Registry Recovery");
}
