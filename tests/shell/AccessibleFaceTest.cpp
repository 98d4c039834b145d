// The face as a screen reader is told of it: every key the skin paints, named in
// the user's language, the display holding what Copy gives or the message shown in
// an error, and the states that follow the calculator.
#include "shell/AccessibleFace.h"

#include <filesystem>
#include <map>

#include "AppFixture.h"
#include "platform/Shell.h"

namespace {

namespace fs = std::filesystem;

class AccessibleFaceTest : public AppFixture {
 protected:
  // The objects by id.
  static std::map<int, AccessibleObject> Objects() {
    std::map<int, AccessibleObject> objects;
    for (const AccessibleObject& o : DeviceAccessibleFace().objects) objects[o.id] = o;
    return objects;
  }

  // Starts with the bundled sample of a language as the user's own dictionary.
  void StartIn(const char* language) {
    DeviceConfig config = Config();
    config.userRoot = TempDir();
    fs::create_directories(TempDir() + "/Windows");
    fs::copy_file(
        std::string(VEXOCALC_SOURCE_DIR "/data/dictionaries/Calculator_eng.") + language + ".txt",
        TempDir() + "/Windows/Calculator_eng.txt");
    ASSERT_TRUE(Start(config));
  }
};

TEST_F(AccessibleFaceTest, EveryPaintedKeyIsANamedButtonThatTapsItsRectangle) {
  Start();
  std::map<int, AccessibleObject> objects = Objects();
  int buttons = 0;
  for (const auto& [id, o] : objects) {
    if (o.role != AccessibleRole::PushButton) continue;
    ++buttons;
    SCOPED_TRACE(char(id));
    EXPECT_FALSE(o.name.empty());
    EXPECT_EQ(o.action, AccessibleAction::Tap);
    // The key's rectangle on the screen, inside the main window.
    RECT key{}, window{};
    TheSkin.KeyRect(KeyCode(id), &key);
    GetWindowRect(MainWindow(), &window);
    EXPECT_EQ(o.rect.left, window.left + key.left);
    EXPECT_EQ(o.rect.bottom, window.top + key.bottom);
  }
  EXPECT_EQ(buttons, 26);
  for (char picture : {'e', 'm', ','}) EXPECT_EQ(objects.count(picture), 0u) << picture;
  EXPECT_EQ(objects[AccessibleDisplayId].role, AccessibleRole::Text);
  EXPECT_EQ(objects[AccessibleEditMenuId].name, u"Edit");
}

TEST_F(AccessibleFaceTest, TheDisplayAndTheMemoryKeyFollowTheCalculator) {
  Start();
  struct Case {
    const char* keys;
    Text display;  // what Copy gives, or the message in an error
    bool memory;
  } cases[] = {
      {"c12+3=", u"15.", false},
      {"c5m", u"5.", true},
      {"c1/0=", u"Error", true},
      {"cl", u"0.", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Run(std::string("type ") + c.keys + "\n");
    std::map<int, AccessibleObject> objects = Objects();
    EXPECT_EQ(objects[AccessibleDisplayId].text, c.display);
    EXPECT_EQ(objects[AccessibleDisplayId].name, c.display);
    EXPECT_EQ(objects['n'].checked, c.memory);
  }
}

TEST_F(AccessibleFaceTest, NamesAndMessagesAreTranslatedThroughTheDictionary) {
  StartIn("de");
  Run("type c1/0=\n");
  std::map<int, AccessibleObject> objects = Objects();
  EXPECT_EQ(objects['7'].name, u"Sieben");
  EXPECT_EQ(objects['n'].name, u"Speichern");
  EXPECT_EQ(objects[AccessibleDisplayId].text, u"Fehler");
  EXPECT_EQ(objects[AccessibleEditMenuId].name, u"Bearbeiten");
}

TEST_F(AccessibleFaceTest, PastesStateIsTheOpenMenusWhichSetsItAsItOpens) {
  Start();
  struct Case {
    const char* script;  // what the clipboard holds before the menu opens
    bool paste;
  } cases[] = {
      {"", false},
      {"clipboard 12\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    Run(c.script);
    ASSERT_TRUE(ShellOpenMenu(MainWindow(), 0));
    std::map<int, AccessibleObject> objects = Objects();
    ShellCloseMenu();
    EXPECT_EQ(objects[AccessibleFirstItemId].name, u"Copy");
    EXPECT_TRUE(objects[AccessibleFirstItemId].enabled);
    EXPECT_EQ(objects[AccessibleFirstItemId + 1].name, u"Paste");
    EXPECT_EQ(objects[AccessibleFirstItemId + 1].enabled, c.paste);
  }
}

TEST_F(AccessibleFaceTest, TheHoldHintIsATooltipWhileItShows) {
  Start();
  EXPECT_EQ(Objects().count(AccessibleHintId), 0u);
  Run("down b\nwait 400\n");
  std::map<int, AccessibleObject> objects = Objects();
  ASSERT_EQ(objects.count(AccessibleHintId), 1u);
  EXPECT_EQ(objects[AccessibleHintId].role, AccessibleRole::ToolTip);
  EXPECT_EQ(objects[AccessibleHintId].name, u"Backspace");
}

}  // namespace
