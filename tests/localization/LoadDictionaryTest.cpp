// Start-up's dictionary: the folder from the settings, the flag, the message texts.
#include "DeviceFixture.h"
#include "localization/MessageTexts.h"
#include "settings/RegistryKey.h"

namespace {

Text StoredAppPath() {
  RegistryKey key(HKEY_CURRENT_USER, SettingsKeyPath, TRUE, TRUE);
  return key.ReadString(u"AppPath", nullptr);
}

class LoadDictionaryTest : public DeviceFixture {};

TEST_F(LoadDictionaryTest, MissingFileLeavesEverythingUntranslated) {
  Messages = MessageTexts();
  LoadDictionary();
  EXPECT_EQ(DictionaryLoaded, FALSE);
  EXPECT_EQ(TheDictionary.pairs.count, 0);
  EXPECT_EQ(StoredAppPath(), u"\\windows");
  EXPECT_EQ(Messages.bigNumberError, u"Result too large");
  EXPECT_EQ(Messages.error, u"Error");
  EXPECT_EQ(Messages.undefined, u"Undefined");
}

TEST_F(LoadDictionaryTest, FileInTheSettingsFolderIsRead) {
  {
    RegistryKey key(HKEY_CURRENT_USER, SettingsKeyPath, TRUE, TRUE);
    ASSERT_TRUE(key.WriteString(u"AppPath", u"\\Lang\\de"));
  }
  WriteFile(TestFileHost, Latin1(u"Error|Wrong folder\r\n"));
  WriteFile("lang/DE/Calculator_eng.txt",
            Latin1(u"Error|Fehler\r\nResult too large|Ergebnis zu gro\u00DF\r\n"));
  LoadDictionary();
  EXPECT_EQ(DictionaryLoaded, TRUE);
  EXPECT_EQ(StoredAppPath(), u"\\Lang\\de");
  EXPECT_EQ(TheDictionary.pairs.count, 2);
  EXPECT_EQ(Messages.bigNumberError, u"Ergebnis zu gro\u00DF");
  EXPECT_EQ(Messages.error, u"Fehler");
  EXPECT_EQ(Messages.undefined, u"Undefined");
}

TEST_F(LoadDictionaryTest, FileWithoutPairsStillCountsAsLoaded) {
  WriteFile(TestFileHost, {0xFF, 0xFE});
  LoadDictionary();
  EXPECT_EQ(DictionaryLoaded, TRUE);
  EXPECT_EQ(TheDictionary.pairs.count, 0);
  EXPECT_EQ(Messages.error, u"Error");
}

}  // namespace
