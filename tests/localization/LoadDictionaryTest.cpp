// Start-up's dictionary: the folder from the settings, the flag, the message texts.
#include "DeviceFixture.h"
#include "localization/MessageTexts.h"
#include "settings/RegistryKey.h"

namespace {

// Opens the key anew on each call, so it gives what is stored at that moment.
Text StoredAppPath() {
  RegistryKey key(HKEY_CURRENT_USER, SettingsKeyPath, TRUE, TRUE);
  return key.ReadString(u"AppPath", nullptr);
}

// What start-up hands to LoadDictionary: the dictionary, its flag, the message texts.
class LoadDictionaryTest : public DeviceFixture {
 protected:
  Dictionary dictionary;
  BOOL loaded = FALSE;
  MessageTexts messages;
};

// With no file and no setting, the load still stores the default folder and fills in the English
// texts.
TEST_F(LoadDictionaryTest, MissingFileLeavesEverythingUntranslated) {
  messages = MessageTexts();
  LoadDictionary(dictionary, loaded, messages);
  EXPECT_EQ(loaded, FALSE);
  EXPECT_EQ(dictionary.pairs.count, 0);
  EXPECT_EQ(StoredAppPath(), u"\\windows");
  EXPECT_EQ(messages.bigNumberError, u"Result too large");
  EXPECT_EQ(messages.error, u"Error");
  EXPECT_EQ(messages.undefined, u"Undefined");
}

TEST_F(LoadDictionaryTest, FileInTheSettingsFolderIsRead) {
  {
    // The inner block closes this key before the load opens the settings itself.
    RegistryKey key(HKEY_CURRENT_USER, SettingsKeyPath, TRUE, TRUE);
    ASSERT_TRUE(key.WriteString(u"AppPath", u"\\Lang\\de"));
  }
  // A decoy in the default folder: reading it would make the error text "Wrong folder".
  WriteFile(TestFileHost, Latin1(u"Error|Wrong folder\r\n"));
  // The case differs from the setting's \Lang\de on purpose, since device paths are matched
  // without regard to case.
  WriteFile("lang/DE/Calculator_eng.txt",
            Latin1(u"Error|Fehler\r\nResult too large|Ergebnis zu gro\u00DF\r\n"));
  LoadDictionary(dictionary, loaded, messages);
  EXPECT_EQ(loaded, TRUE);
  EXPECT_EQ(StoredAppPath(), u"\\Lang\\de");
  EXPECT_EQ(dictionary.pairs.count, 2);
  EXPECT_EQ(messages.bigNumberError, u"Ergebnis zu gro\u00DF");
  EXPECT_EQ(messages.error, u"Fehler");
  // A message without a pair keeps its English text.
  EXPECT_EQ(messages.undefined, u"Undefined");
}

TEST_F(LoadDictionaryTest, FileWithoutPairsStillCountsAsLoaded) {
  // Only the UTF-16 mark, so the flag reports that a file was read, not that it held pairs.
  WriteFile(TestFileHost, {0xFF, 0xFE});
  LoadDictionary(dictionary, loaded, messages);
  EXPECT_EQ(loaded, TRUE);
  EXPECT_EQ(dictionary.pairs.count, 0);
  EXPECT_EQ(messages.error, u"Error");
}

}  // namespace
