// RegistryKey's reads with write-back defaults, its argument checks and the written
// flag that decides the flush on closing, observed through the store.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "settings/RegistryKey.h"
#include "settings/SettingsCatalogue.h"
#include "StoreFixture.h"

namespace {

using RegistryKeyTest = StoreFixture;

// One operation on an open key, with the store before and after it. The written flag is the one
// the key holds just before it closes.
struct Case {
  const char* what;
  std::vector<StoredValue> before;
  // Giving results as text lets reads of different types, return codes and buffer contents share
  // one table.
  std::function<std::string(RegistryKey&)> run;  // what the operation gave, as text
  std::string result;
  std::vector<StoredValue> after;
  BOOL written;
};

// The quotes make an empty text visible as ''. Each 16-bit unit is cut to a char, which is enough
// for the ASCII used here.
std::string Shown(const Text& text) { return "'" + std::string(text.begin(), text.end()) + "'"; }
std::string Shown(DWORD value) { return std::to_string(value); }

TEST_F(RegistryKeyTest, ReadsWriteBackTheirDefaultsAsTheRulesSay) {
  // Storing a text sets written, but storing a 32-bit value alone does not. NoWriteBack is itself
  // the default handed back, hence 57072. A 32-bit read ignores the stored type and takes up to
  // four bytes, low byte first: 34 12 in hex is 0x1234, or 4660, and 'A' with three zeros is 65.
  // More than four bytes count as missing, so the default replaces them.
  const Case cases[] = {
      {"missing text: default returned and stored, which flushes",
       {},
       [](RegistryKey& k) { return Shown(k.ReadString(u"SkinFolder", u"\\Windows")); },
       "'\\Windows'",
       {{u"SkinFolder", REG_SZ, TextBytes(u"\\Windows")}},
       TRUE},
      {"missing 32-bit value: default stored without a flush",
       {},
       [](RegistryKey& k) { return Shown(k.ReadDword(u"2", 7)); },
       "7",
       {{u"2", REG_DWORD, DwordBytes(7)}},
       FALSE},
      {"NoWriteBack: returned, nothing stored",
       {},
       [](RegistryKey& k) { return Shown(k.ReadDword(u"2", NoWriteBack)); },
       "57072",
       {},
       FALSE},
      {"32-bit value stored with 8 bytes: default, replaced by a REG_DWORD",
       {{u"IsMem", REG_BINARY, Bytes{1, 0, 0, 0, 0, 0, 0, 0}}},
       [](RegistryKey& k) { return Shown(k.ReadDword(u"IsMem", 0)); },
       "0",
       {{u"IsMem", REG_DWORD, DwordBytes(0)}},
       FALSE},
      {"32-bit value of another type is read as its bytes",
       {{u"1", REG_SZ, Bytes{'A', 0, 0, 0}}},
       [](RegistryKey& k) { return Shown(k.ReadDword(u"1", 0)); },
       "65",
       {{u"1", REG_SZ, Bytes{'A', 0, 0, 0}}},
       FALSE},
      {"32-bit value of 2 bytes fills the low bytes",
       {{u"1", REG_BINARY, Bytes{0x34, 0x12}}},
       [](RegistryKey& k) { return Shown(k.ReadDword(u"1", 0)); },
       "4660",
       {{u"1", REG_BINARY, Bytes{0x34, 0x12}}},
       FALSE},
      {"text under another type: its bytes up to the first NUL",
       {{u"FileType", REG_BINARY, Bytes{'p', 0, 'n', 0, 0, 0, 'x', 0}}},
       [](RegistryKey& k) { return Shown(k.ReadString(u"FileType", u"gif")); },
       "'pn'",
       {{u"FileType", REG_BINARY, Bytes{'p', 0, 'n', 0, 0, 0, 'x', 0}}},
       FALSE},
      {"text of an odd byte count and no NUL",
       {{u"FileType", REG_BINARY, Bytes{'b', 0, 'm'}}},
       [](RegistryKey& k) { return Shown(k.ReadString(u"FileType", u"gif")); },
       "'bm'",
       {{u"FileType", REG_BINARY, Bytes{'b', 0, 'm'}}},
       FALSE},
      {"missing text with a null default: empty, nothing stored",
       {},
       [](RegistryKey& k) { return Shown(k.ReadString(u"AppPath", nullptr)); },
       "''",
       {},
       FALSE},
      {"text read with a null name: empty, nothing stored",
       {},
       [](RegistryKey& k) { return Shown(k.ReadString(nullptr, u"x")); },
       "''",
       {},
       FALSE},
      {"missing raw value: fails, buffer as it was, nothing stored",
       {},
       [](RegistryKey& k) {
         // Filled with nines so that a write into either end would show. The result "0 99" is the
         // failure, then the first and last byte unchanged.
         BYTE buffer[8] = {9, 9, 9, 9, 9, 9, 9, 9};
         DWORD size = 8;
         BOOL ok = k.ReadBinary(u"Cur", buffer, &size);
         return std::to_string(ok) + " " + std::to_string(buffer[0]) + std::to_string(buffer[7]);
       },
       "0 99",
       {},
       FALSE},
      {"raw value larger than the buffer fails and gives the size",
       {{u"Cur", REG_BINARY, Bytes(9, 1)}},
       [](RegistryKey& k) {
         BYTE buffer[8] = {};
         // Goes in as the room in the buffer and comes back as the stored size, 9. The buffer
         // still begins with 0, not the stored 1, so no part of the value was copied.
         DWORD size = 8;
         BOOL ok = k.ReadBinary(u"Cur", buffer, &size);
         return std::to_string(ok) + " " + std::to_string(size) + " " + std::to_string(buffer[0]);
       },
       "0 9 0",
       {{u"Cur", REG_BINARY, Bytes(9, 1)}},
       FALSE},
      {"raw size query",
       {{u"Cur", REG_BINARY, Bytes(8, 1)}},
       [](RegistryKey& k) {
         // With a null buffer the incoming size does not matter: the call succeeds and sets it to
         // the 8 bytes stored.
         DWORD size = 0;
         BOOL ok = k.ReadBinary(u"Cur", nullptr, &size);
         return std::to_string(ok) + " " + std::to_string(size);
       },
       "1 8",
       {{u"Cur", REG_BINARY, Bytes(8, 1)}},
       FALSE},
      {"writes that fail their checks leave written alone",
       {},
       [](RegistryKey& k) {
         // Each call has a null name or null data and must return 0 without storing anything. The
         // order in which these operands run is unspecified, which is harmless as none of them
         // writes.
         return std::to_string(k.WriteDword(nullptr, 1)) +
                std::to_string(k.WriteString(u"A", nullptr)) +
                std::to_string(k.WriteString(nullptr, u"a")) +
                std::to_string(k.WriteBinary(u"B", nullptr, 4));
       },
       "0000",
       {},
       FALSE},
      {"each write stores its type and size",
       {},
       [](RegistryKey& k) {
         double v = 12.0;
         // The writes are in separate statements because the store is compared in order, and
         // operands of a single + could run in any order. 0x01020304 is stored low byte first as
         // 4, 3, 2, 1.
         std::string results = std::to_string(k.WriteString(u"FileType", u"png"));
         results += std::to_string(k.WriteDword(u"3", 0x01020304));
         return results + std::to_string(k.WriteBinary(u"Cur", &v, 8));
       },
       "111",
       {{u"FileType", REG_SZ, TextBytes(u"png")},
        {u"3", REG_DWORD, Bytes{4, 3, 2, 1}},
        {u"Cur", REG_BINARY, Bytes{0, 0, 0, 0, 0, 0, 0x28, 0x40}}},
       TRUE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const StoredValue& v : c.before) Store(v.name.c_str(), v.type, v.bytes);
    {
      // The block closes the key before the store is read below, so whatever closing does is
      // included in the comparison. The first TRUE lets a missing key be created.
      RegistryKey key(HKEY_CURRENT_USER, SettingsKeyPath, TRUE, TRUE);
      ASSERT_NE(key.handle, nullptr);
      EXPECT_EQ(c.run(key), c.result);
      // Must be read while the key still exists, as the flag is a member of it.
      EXPECT_EQ(key.written, c.written);
    }
    EXPECT_EQ(Stored(), c.after);
    // Each case starts from an empty store; the file is removed only while the device is stopped.
    DeviceStop();
    std::filesystem::remove(StoreFile());
    Start();
  }
}

TEST_F(RegistryKeyTest, BothSpellingsOfThePathOpenTheSettingsKey) {
  {
    // Creates the key under one spelling and stores the default there, then closes it at the end
    // of the block.
    RegistryKey key(HKEY_CURRENT_USER, DefaultAppKeyPath, TRUE, TRUE);
    EXPECT_EQ(key.ReadString(u"DefaultApp", u"calc.exe"), u"calc.exe");
  }
  // FALSE means the key is not created, so a handle here proves that the other spelling leads to
  // the key made above.
  RegistryKey key(HKEY_CURRENT_USER, SettingsKeyPath, FALSE, TRUE);
  ASSERT_NE(key.handle, nullptr);
  // The name differs in case and the default differs from the stored text, so getting calc.exe
  // back shows a real read that ignores case.
  EXPECT_EQ(key.ReadString(u"defaultapp", u"other.exe"), u"calc.exe");
  // Still one value, under the name as first written: the second read added nothing.
  EXPECT_EQ(Stored(), (std::vector<StoredValue>{{u"DefaultApp", REG_SZ, TextBytes(u"calc.exe")}}));
}

TEST_F(RegistryKeyTest, AKeyThatCannotBeOpenedFailsEverythingAndReadsDefaults) {
  RegistryKey key(HKEY_CURRENT_USER, u"\\Software\\Nobody", FALSE, TRUE);
  EXPECT_EQ(key.handle, nullptr);
  // Without a handle a read still returns the caller's default, but there is nowhere to write it
  // back.
  EXPECT_EQ(key.ReadDword(u"1", 5), 5u);
  EXPECT_EQ(key.ReadString(u"AppPath", u"\\windows"), u"\\windows");
  BYTE buffer[8] = {3};
  DWORD size = 8;
  EXPECT_FALSE(key.ReadBinary(u"Cur", buffer, &size));
  EXPECT_EQ(buffer[0], 3);
  EXPECT_FALSE(key.WriteDword(u"1", 1));
  EXPECT_FALSE(key.WriteBinary(u"Cur", buffer, 8));
  // Asks the registry directly, to show that neither opening the key nor the failed writes created
  // it.
  HKEY probe = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Nobody", 0, 0, &probe),
            ERROR_FILE_NOT_FOUND);
}

// The user's four settings, each read as the program reads it on a first run: the
// catalogue's default is the documented one, and it is written back into the key.
TEST_F(RegistryKeyTest, TheUsersSettingsWriteBackTheirDocumentedDefaults) {
  // Paths and defaults are spelt out here and not taken from the constants, so a change to the
  // catalogue that alters a default is caught.
  const struct {
    const char16_t* name;
    const char16_t* path;  // DefaultApp's is spelt without the leading backslash
    const char16_t* documented;
  } settings[] = {
      {u"AppPath", u"\\Software\\Tarnwell\\Vexo Calculator", u"\\windows"},
      {u"SkinFolder", u"\\Software\\Tarnwell\\Vexo Calculator", u"\\Windows"},
      {u"FileType", u"\\Software\\Tarnwell\\Vexo Calculator", u"gif"},
      {u"DefaultApp", u"Software\\Tarnwell\\Vexo Calculator", u"calc.exe"},
  };
  // Grows in step with the loop. All four settings go into the same store, which is not emptied
  // between them, so the final comparison also checks their order.
  std::vector<StoredValue> expected;
  for (const auto& setting : settings) {
    SCOPED_TRACE(Shown(setting.name));
    const SettingEntry* entry = FindSetting(setting.name);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->type, DWORD(REG_SZ));
    // Must stop the test here, because building a Text from a null pointer is undefined.
    ASSERT_NE(entry->textDefault, nullptr);
    EXPECT_EQ(Text(entry->textDefault), setting.documented);
    RegistryKey key(HKEY_CURRENT_USER, setting.path, TRUE, TRUE);
    EXPECT_EQ(key.ReadString(setting.name, entry->textDefault), setting.documented);
    expected.push_back({setting.name, REG_SZ, TextBytes(setting.documented)});
  }
  EXPECT_EQ(Stored(), expected);
  // No other text is a setting of the user's.
  int texts = 0;
  // Adds 1 for each text entry, so a new text setting in the catalogue fails the count until this
  // test lists it.
  for (const SettingEntry& entry : SettingsCatalogue) texts += entry.type == REG_SZ;
  EXPECT_EQ(texts, 4);
  // Names are found without regard to case but only as a whole: "Skin" does not match SkinFolder.
  EXPECT_NE(FindSetting(u"skinfolder"), nullptr);
  EXPECT_EQ(FindSetting(u"Skin"), nullptr);
}

}  // namespace
