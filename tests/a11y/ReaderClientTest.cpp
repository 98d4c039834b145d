// What a screen reader finds and does through libatspi: the tree of the window, the
// keys pressed by their actions, and the states and events a reader follows.
#include <fcntl.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "ReaderFixture.h"

namespace {

namespace fs = std::filesystem;

// Drives the running calculator over the accessibility bus and checks the tree, states and events
// it shows there. Each test calls StartProgram before it touches the tree, since that call fills
// application_, frame_ and display_. Input then comes from an object's own action (Click,
// ClickKeys) or from xdotool as real keys and mouse buttons. Results are read by asking the bus
// again (Find, HasState, Extents) or from the events the fixture has recorded. That record is not
// emptied between steps, so several tests take a count before they act.
struct NamedKey {
  char code;
  const char* name;
};

// Every key of the key map's table but the display and the two pictures.
constexpr NamedKey Keys[] = {
    {'0', "Zero"},       {'1', "One"},          {'2', "Two"},           {'3', "Three"},
    {'4', "Four"},       {'5', "Five"},         {'6', "Six"},           {'7', "Seven"},
    {'8', "Eight"},      {'9', "Nine"},         {'.', "Decimal point"}, {'+', "Plus"},
    {'-', "Minus"},      {'*', "Multiply"},     {'/', "Divide"},        {'=', "Equals"},
    {'%', "Percent"},    {'i', "Reciprocal"},   {'q', "Square root"},   {'s', "Change sign"},
    {'b', "Backspace"},  {'c', "Clear"},        {'l', "Memory clear"},  {'r', "Memory recall"},
    {'p', "Memory add"}, {'n', "Memory store"},
};

class ReaderClientTest : public ReaderFixture {};

TEST_F(ReaderClientTest, TheTreeIsTheApplicationItsFrameTheDisplayEveryKeyAndTheEditMenu) {
  StartProgram();
  EXPECT_EQ(atspi_accessible_get_role(application_, nullptr), ATSPI_ROLE_APPLICATION);
  EXPECT_EQ(atspi_accessible_get_role(frame_, nullptr), ATSPI_ROLE_FRAME);
  EXPECT_EQ(Name(frame_), "Calculator");  // the window's title

  // The display is read-only text holding what Copy gives, not a label.
  EXPECT_TRUE(HasState(display_, ATSPI_STATE_READ_ONLY));
  EXPECT_EQ(DisplayText(), Name(display_));
  EXPECT_FALSE(DisplayText().empty());

  std::set<std::string> buttons;
  for (AtspiAccessible* object : Descendants())
    if (atspi_accessible_get_role(object, nullptr) == ATSPI_ROLE_PUSH_BUTTON)
      buttons.insert(Name(object));
  std::set<std::string> expected;
  for (const NamedKey& key : Keys) expected.insert(key.name);
  // No more than the 26: the display, the memory picture and the comma are not keys.
  EXPECT_EQ(buttons, expected);

  // Find walks the tree again for every key. The object it returns belongs to the fixture, which
  // releases it in TearDown, while the action interface is a reference of the loop's own and is
  // released here.
  for (const NamedKey& key : Keys) {
    SCOPED_TRACE(key.name);
    AtspiAccessible* button = Find(key.name, ATSPI_ROLE_PUSH_BUTTON);
    ASSERT_TRUE(button);
    AtspiAction* action = atspi_accessible_get_action_iface(button);
    ASSERT_TRUE(action);
    EXPECT_EQ(atspi_action_get_n_actions(action, nullptr), 1);
    EXPECT_EQ(Taken(atspi_action_get_action_name(action, 0, nullptr)), "click");
    g_object_unref(action);
    // Extents gives an all-zero rectangle when the object has no component interface, so a
    // positive size also shows that the interface is there.
    const AtspiRect rect = Extents(button);
    EXPECT_GT(rect.width, 0);
    EXPECT_GT(rect.height, 0);
  }

  AtspiAccessible* bar = Find("", ATSPI_ROLE_MENU_BAR);
  ASSERT_TRUE(bar);
  AtspiAccessible* edit = Keep(atspi_accessible_get_child_at_index(bar, 0, nullptr));
  ASSERT_TRUE(edit);
  EXPECT_EQ(atspi_accessible_get_role(edit, nullptr), ATSPI_ROLE_MENU);
  EXPECT_EQ(Name(edit), "Edit");
  ASSERT_EQ(atspi_accessible_get_child_count(edit, nullptr), 2);
  const char* items[] = {"Copy", "Paste"};
  for (int i = 0; i < 2; ++i) {
    AtspiAccessible* item = Keep(atspi_accessible_get_child_at_index(edit, i, nullptr));
    ASSERT_TRUE(item);
    EXPECT_EQ(atspi_accessible_get_role(item, nullptr), ATSPI_ROLE_MENU_ITEM);
    EXPECT_EQ(Name(item), items[i]);
  }
}

TEST_F(ReaderClientTest, KeysPressedByTheirActionsCalculateAndTheResultIsAnnouncedOnce) {
  StartProgram();
  ClickKeys({"Clear", "One", "Two", "Plus", "Three", "Equals"});
  // What Copy gives: the display keeps its point.
  ASSERT_TRUE(WaitFor([this] { return DisplayText() == "15."; })) << DisplayText();
  // The text can be right before its event has arrived, and a second announcement would come later
  // still. Half a second of the main loop gives both time to be recorded.
  Settle();
  std::vector<ReaderEvent> inserted = Events("object:text-changed:insert", ATSPI_ROLE_TEXT);
  ASSERT_FALSE(inserted.empty());
  EXPECT_EQ(inserted.back().text, "15.");
  int fifteen = 0;
  for (const ReaderEvent& event : inserted) fifteen += event.text == "15.";
  EXPECT_EQ(fifteen, 1);
  // The name follows the text, for readers that speak names.
  EXPECT_EQ(Events("object:property-change:accessible-name", ATSPI_ROLE_TEXT).back().text, "15.");
}

TEST_F(ReaderClientTest, TheMemoryKeyIsCheckedWhileTheMemoryHoldsAValue) {
  StartProgram();
  AtspiAccessible* store = Find("Memory store", ATSPI_ROLE_PUSH_BUTTON);
  ASSERT_TRUE(store);
  EXPECT_FALSE(HasState(store, ATSPI_STATE_CHECKED));
  // The state starts off and is expected to go on, off, on. Every step is a change, because a step
  // that left the state as it was would have no new event to wait for.
  struct Step {
    std::vector<std::string> keys;
    bool checked;
  } steps[] = {
      {{"Five", "Memory store"}, true},
      {{"Memory clear"}, false},
      {{"Seven", "Memory add"}, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.keys.back());
    // Events of earlier steps stay in the record. With one recorded before a step, it takes a
    // count of two to show that this step was announced.
    const size_t before = Events("object:state-changed:checked", ATSPI_ROLE_PUSH_BUTTON).size();
    ClickKeys(step.keys);
    EXPECT_TRUE(WaitFor([&] { return HasState(store, ATSPI_STATE_CHECKED) == step.checked; }));
    ASSERT_TRUE(WaitFor([&] {
      return Events("object:state-changed:checked", ATSPI_ROLE_PUSH_BUTTON).size() > before;
    }));
    const ReaderEvent told = Events("object:state-changed:checked", ATSPI_ROLE_PUSH_BUTTON).back();
    EXPECT_EQ(told.source, "Memory store");
    EXPECT_EQ(told.detail1, step.checked ? 1 : 0);
  }
}

TEST_F(ReaderClientTest, ActivatingTheWindowFocusesTheDisplay) {
  StartProgram();
  FocusWindow();
  ASSERT_TRUE(WaitFor([this] { return !Events("window:activate", ATSPI_ROLE_FRAME).empty(); }));
  EXPECT_EQ(Events("window:activate", ATSPI_ROLE_FRAME).back().source, "Calculator");
  EXPECT_TRUE(WaitFor([this] { return HasState(display_, ATSPI_STATE_FOCUSED); }));
  // The state answers a query while the event is pushed to the reader, so both are checked. Losing
  // the focus has the same event type with detail1 0, hence the look at the last one.
  std::vector<ReaderEvent> focused = Events("object:state-changed:focused", ATSPI_ROLE_TEXT);
  ASSERT_FALSE(focused.empty());
  EXPECT_EQ(focused.back().detail1, 1);
}

TEST_F(ReaderClientTest, TurningTheDeviceChangesTheChildrenAndTheirExtents) {
  StartProgram();
  const AtspiRect before = Extents(Find("Zero", ATSPI_ROLE_PUSH_BUTTON));
  FocusWindow();
  ASSERT_EQ(RunTool({"xdotool", "key", "F11"}), 0);
  ASSERT_TRUE(
      WaitFor([this] { return !Events("object:children-changed:add", ATSPI_ROLE_FRAME).empty(); }));
  const AtspiRect after = Extents(Find("Zero", ATSPI_ROLE_PUSH_BUTTON));
  EXPECT_FALSE(after.x == before.x && after.y == before.y && after.width == before.width &&
               after.height == before.height);
  // A failed reading of the rectangle gives zeros, which would also differ from before; the width
  // rules that out.
  EXPECT_GT(after.width, 0);
}

TEST_F(ReaderClientTest, ASavedSkinChangesTheChildrenAndTheirExtents) {
  // The user's own copy of the portrait skin, which the program watches while it runs.
  const fs::path bundled = VEXOCALC_BINARY_DIR "/share/vexocalc/device/Windows";
  const fs::path folder = fs::path(std::getenv("XDG_DATA_HOME")) / "vexocalc/device/Windows";
  fs::create_directories(folder);
  // The copy has to be in place before StartProgram, so that the later replacement is a change to
  // the file in use. copy_file throws if the target already exists.
  fs::copy_file(bundled / "VexoCalc_P.gif", folder / "VexoCalc_P.gif");
  StartProgram();
  const AtspiRect before = Extents(Find("Zero", ATSPI_ROLE_PUSH_BUTTON));
  // Saved as an image program saves: written beside, then moved into place. The
  // square skin's keys lie elsewhere.
  fs::copy_file(bundled / "VexoCalc_S.gif", folder / "save.tmp");
  // A rename within one folder replaces the file in a single step, so the program finds either the
  // old image or the complete new one, not a half-written file.
  fs::rename(folder / "save.tmp", folder / "VexoCalc_P.gif");
  ASSERT_TRUE(
      WaitFor([this] { return !Events("object:children-changed:add", ATSPI_ROLE_FRAME).empty(); }));
  const AtspiRect after = Extents(Find("Zero", ATSPI_ROLE_PUSH_BUTTON));
  EXPECT_NE(after.y, before.y);
  EXPECT_GT(after.height, 0);
}

TEST_F(ReaderClientTest, TheHoldHintIsAToolTipThatComesAndGoesAlone) {
  StartProgram();
  const AtspiRect key = Extents(Find("Backspace", ATSPI_ROLE_PUSH_BUTTON));
  // Adds and removes may have been recorded since the start, so the later checks compare with
  // these counts.
  const size_t added = Events("object:children-changed:add", ATSPI_ROLE_FRAME).size();
  const size_t removed = Events("object:children-changed:remove", ATSPI_ROLE_FRAME).size();
  // No mouseup follows, so the button stays down after xdotool has ended. Extents are screen
  // coordinates, which mousemove takes as they are.
  ASSERT_EQ(RunTool({"xdotool", "mousemove", std::to_string(key.x + key.width / 2),
                     std::to_string(key.y + key.height / 2), "mousedown", "1"}),
            0);
  ASSERT_TRUE(WaitFor([this] { return Find("Backspace", ATSPI_ROLE_TOOL_TIP) != nullptr; }));
  Settle();
  // Only the hint is told of: the keys stay where they were.
  EXPECT_EQ(Events("object:children-changed:add", ATSPI_ROLE_FRAME).size(), added + 1);
  EXPECT_EQ(Events("object:children-changed:remove", ATSPI_ROLE_FRAME).size(), removed);
  ASSERT_EQ(RunTool({"xdotool", "mouseup", "1"}), 0);
  ASSERT_TRUE(WaitFor([this] { return Find("Backspace", ATSPI_ROLE_TOOL_TIP) == nullptr; }));
  Settle();
  EXPECT_EQ(Events("object:children-changed:remove", ATSPI_ROLE_FRAME).size(), removed + 1);
}

TEST_F(ReaderClientTest, ALongPasteIsAnnouncedOnce) {
  StartProgram();
  // The longest text a paste reads: 1024 times "1+1=".
  const std::string clip = std::string(std::getenv("HOME")) + "/clip.txt";
  {
    // The block closes the stream, which writes out its buffer before xclip reads the file. The
    // text is 1024 times 4, or 4096, characters.
    std::ofstream out(clip);
    for (int i = 0; i < 1024; ++i) out << "1+1=";
  }
  ASSERT_EQ(RunTool({"sh", "-c", "xclip -selection clipboard -i " + clip + " >/dev/null 2>&1"}), 0);
  const size_t before = Events("object:text-changed:insert", ATSPI_ROLE_TEXT).size();
  Click(Find("Paste", ATSPI_ROLE_MENU_ITEM));
  ASSERT_TRUE(WaitFor([this] { return DisplayText() == "2."; }, std::chrono::seconds(90)))
      << DisplayText();
  Settle();
  std::vector<ReaderEvent> inserted = Events("object:text-changed:insert", ATSPI_ROLE_TEXT);
  // 1024 calculations end in one insert; announcing the steps on the way would raise the count
  // further.
  ASSERT_EQ(inserted.size(), before + 1);
  EXPECT_EQ(inserted.back().text, "2.");
}

// As the desktop's switch for assistive technology is turned, while the program runs.
TEST_F(ReaderClientTest, TheApplicationFollowsAssistiveTechnologyTurnedOffAndOn) {
  StartProgram();
  // StartProgram has found the program on the bus, so off comes first; turning it on first would
  // change nothing.
  for (bool on : {false, true}) {
    SCOPED_TRACE(on ? "on" : "off");
    // With --print-reply dbus-send waits for the answer, so a refused Set shows in the exit
    // status.
    ASSERT_EQ(
        RunTool({"dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                 "org.freedesktop.DBus.Properties.Set", "string:org.a11y.Status",
                 "string:IsEnabled", std::string("variant:boolean:") + (on ? "true" : "false")}),
        0);
    EXPECT_TRUE(WaitFor([&] { return (Application() != nullptr) == on; }));
  }
  // The pointer from StartProgram stands for the application that left the bus, so the new one is
  // fetched before its children are counted.
  application_ = Application();
  ASSERT_TRUE(application_);
  EXPECT_EQ(atspi_accessible_get_child_count(application_, nullptr), 1);
}

TEST_F(ReaderClientTest, TheApplicationLeavesTheBusWhenItQuits) {
  StartProgram();
  FocusWindow();
  ASSERT_EQ(RunTool({"xdotool", "key", "ctrl+q"}), 0);
  int status = 0;
  ASSERT_TRUE(WaitFor([&] { return waitpid(child_, &status, WNOHANG) == child_; }));
  // waitpid has reaped the process and its number may be given to another, so TearDown must not
  // kill it.
  child_ = -1;
  EXPECT_TRUE(WaitFor([this] { return Application() == nullptr; }));
}

}  // namespace
