/*
 * Checks that registry keys and values survive in a store of the program's own, and what callers
 * get when they are missing. Values written through one RegistryStore are read back through a
 * second one on the same station. A key handle of 0 means failure, and some failures also raise
 * dialogs, which must be expected before the call.
 */
#include <gtest/gtest.h>

#include "common/test_station.h"
#include "platform/desktop/registry_store.h"

TEST(RegistryStore, KeysAndValuesRoundTrip) {
  TestStation t;
  RegistryStore registry(*t);
  const QString path = ".Default\\Software\\Microsoft\\WINDOWS\\CurrentVersion\\Extensions";
  registry.UpdateRegistry2(hkey::USERS, path, "C:\\Office\\Winword.exe ^.doc", "doc");

  RegistryStore again(*t);  // kept in the program folder
  const qint32 key = again.RegistryOpenKey(hkey::USERS, path);
  ASSERT_NE(key, 0);
  qint32 type = 0;
  // The text comes back with a closing zero character, so the expected value needs one too.
  EXPECT_EQ(again.RegistryQueryValue(key, "doc", type),
            QString("C:\\Office\\Winword.exe ^.doc") + QChar(0));
  EXPECT_EQ(type, regtype::Text);
  EXPECT_EQ(again.RegistryQueryValue(key, "xls", type), "NONE ");
  again.RegistryCloseKey(key);
  // Derived from the value "doc" written above: everything from the last backslash on is cut off.
  EXPECT_EQ(again.GET_WORD_LOCATION(), "C:\\Office");

  // A key made without values still opens.
  const qint32 made = again.RegistryCreateKey(hkey::CURRENT_USER, "Software\\Cutline");
  ASSERT_NE(made, 0);
  // An empty name below an open key must still give a usable handle.
  const qint32 child = again.RegistryOpenKey(made, "");
  EXPECT_NE(child, 0);
}

TEST(RegistryStore, MissingKeysAndValuesGiveTheDefaults) {
  TestStation t;
  RegistryStore registry(*t);
  // The open reports the missing key, then the lookup finds nothing.
  t.dialogs->expect("Undefined key error code: 2", msgbox::Ok);
  t.dialogs->expect("Attempting registry error recovery", msgbox::Ok);
  EXPECT_EQ(registry.GET_WORD_LOCATION(), "NONE");

  // With the key in place no dialog is expected any more, although the result is the same.
  registry.RegistryCreateKey(hkey::USERS,
                             ".Default\\Software\\Microsoft\\WINDOWS\\CurrentVersion\\Extensions");
  EXPECT_EQ(registry.GET_WORD_LOCATION(), "NONE");  // key there, value "doc" missing

  t.dialogs->expect("Key name is bad! - ", msgbox::Ok);
  EXPECT_EQ(registry.RegistryCreateKey(hkey::USERS, "a/b"), 0);
  EXPECT_NE(USER_NAME(), "");
}
