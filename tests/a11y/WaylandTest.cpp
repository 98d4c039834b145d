// On Wayland, where no client learns where its window is, the extents a reader gets
// are the window's own coordinates; the rest is the same bus.
#include <filesystem>

#include "ReaderFixture.h"

namespace {

constexpr char Socket[] = "vexo-a11y-seat";

class WaylandReaderTest : public ReaderFixture {
 protected:
  void SetUp() override {
    ReaderFixture::SetUp();
    if (IsSkipped()) return;
    if (RunTool({"sh", "-c", "command -v weston >/dev/null"}) != 0)
      GTEST_SKIP() << "weston is not installed (scripts/deps --test installs it)";
    // A compositor with a seat, in a window of the session's X display.
    const std::string home = std::getenv("HOME");
    weston_ = SpawnProgram({"weston", "--backend=x11-backend.so", std::string("--socket=") + Socket,
                            "--no-config", "--use-pixman", "--idle-time=0", "--width=800",
                            "--height=900", "--log=" + home + "/weston.log"},
                           {nullptr, -1, true});
    ASSERT_GT(weston_, 0);
    const std::string socket = std::string(std::getenv("XDG_RUNTIME_DIR")) + "/" + Socket;
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(socket); }))
        << "weston did not start; see its log";
  }

  void TearDown() override {
    ReaderFixture::TearDown();  // the program before its compositor
    if (weston_ > 0) {
      kill(weston_, SIGTERM);
      waitpid(weston_, nullptr, 0);
    }
  }

  pid_t weston_ = -1;
};

TEST_F(WaylandReaderTest, ExtentsAreRelativeToTheWindow) {
  StartProgram({"env", "-u", "DISPLAY", std::string("WAYLAND_DISPLAY=") + Socket});
  int buttons = 0;
  for (AtspiAccessible* object : Descendants()) {
    if (atspi_accessible_get_role(object, nullptr) != ATSPI_ROLE_PUSH_BUTTON) continue;
    ++buttons;
    SCOPED_TRACE(Name(object));
    AtspiComponent* component = atspi_accessible_get_component_iface(object);
    ASSERT_TRUE(component);
    AtspiRect* screen = atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, nullptr);
    AtspiRect* window = atspi_component_get_extents(component, ATSPI_COORD_TYPE_WINDOW, nullptr);
    ASSERT_TRUE(screen && window);
    EXPECT_EQ(screen->x, window->x);
    EXPECT_EQ(screen->y, window->y);
    EXPECT_GT(screen->width, 0);
    g_free(screen);
    g_free(window);
    g_object_unref(component);
  }
  EXPECT_EQ(buttons, 26);
  // The same keys as on X: the action presses them.
  ClickKeys({"Clear", "Seven", "Multiply", "Six", "Equals"});
  EXPECT_TRUE(WaitFor([this] { return DisplayText() == "42."; })) << DisplayText();
}

}  // namespace
