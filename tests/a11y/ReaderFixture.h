// The real program as a screen reader meets it: started in the test's own desktop
// session (session.sh), found on the accessibility bus through libatspi, the
// library readers use, with the events a reader listens to recorded as they come.
#pragma once

#include <atspi/atspi.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/Spawn.h"

inline const std::string Program = VEXOCALC_BINARY_DIR "/bin/vexocalc";

struct ReaderEvent {
  std::string type;  // "object:text-changed:insert", ...
  std::string source;
  AtspiRole role = ATSPI_ROLE_INVALID;
  int detail1 = 0;
  std::string text;  // a string the event carries
};

inline std::string Taken(gchar* text) {
  std::string value = text ? text : "";
  g_free(text);
  return value;
}

class ReaderFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* skip = std::getenv("VEXO_A11Y_SKIP")) GTEST_SKIP() << skip;
    ASSERT_EQ(atspi_init(), 0) << "no accessibility bus";
    listener_ = atspi_event_listener_new(OnEvent, this, nullptr);
    for (const char* type :
         {"object:text-changed", "object:state-changed", "object:children-changed",
          "object:property-change:accessible-name", "window:activate"})
      atspi_event_listener_register(listener_, type, nullptr);
    store_ = std::string(std::getenv("XDG_CONFIG_HOME")) + "/registry.sqlite3";
  }

  void TearDown() override {
    if (child_ > 0) {
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
    if (listener_) {
      for (const char* type :
           {"object:text-changed", "object:state-changed", "object:children-changed",
            "object:property-change:accessible-name", "window:activate"})
        atspi_event_listener_deregister(listener_, type, nullptr);
      g_object_unref(listener_);
    }
    for (AtspiAccessible* object : objects_) g_object_unref(object);
  }

  // Starts the program (through the launcher's words first, when given) and waits
  // until it is on the bus with its tree.
  void StartProgram(std::vector<std::string> command = {}) {
    command.insert(command.end(), {Program, "--registry", store_});
    child_ = SpawnProgram(command);
    ASSERT_GT(child_, 0);
    ASSERT_TRUE(WaitFor([this] { return Application() != nullptr; }))
        << "the program never appeared on the accessibility bus";
    application_ = Application();
    ASSERT_EQ(atspi_accessible_get_child_count(application_, nullptr), 1);
    frame_ = Keep(atspi_accessible_get_child_at_index(application_, 0, nullptr));
    ASSERT_TRUE(frame_);
    display_ = Find("", ATSPI_ROLE_TEXT);
    ASSERT_TRUE(display_);
  }

  // Runs the reader's side (libatspi's main loop) until the condition holds.
  static bool WaitFor(const std::function<bool()>& condition,
                      std::chrono::milliseconds limit = std::chrono::seconds(15)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
      if (std::chrono::steady_clock::now() > end) return false;
      while (g_main_context_iteration(nullptr, FALSE)) {}
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  }

  // Lets the events of the last few moments arrive.
  static void Settle(std::chrono::milliseconds time = std::chrono::milliseconds(500)) {
    WaitFor([] { return false; }, time);
  }

  // The program's application on the desktop, fresh from the bus each time.
  AtspiAccessible* Application() { return FindApplication("Vexo Calculator"); }
  bool HasApplication(const std::string& name) { return FindApplication(name) != nullptr; }

  AtspiAccessible* FindApplication(const std::string& name) {
    AtspiAccessible* desktop = atspi_get_desktop(0);
    AtspiAccessible* found = nullptr;
    const int count = atspi_accessible_get_child_count(desktop, nullptr);
    for (int i = 0; i < count && !found; ++i) {
      AtspiAccessible* app = atspi_accessible_get_child_at_index(desktop, i, nullptr);
      if (!app) continue;
      atspi_accessible_set_cache_mask(app, ATSPI_CACHE_NONE);
      if (Taken(atspi_accessible_get_name(app, nullptr)) == name)
        found = Keep(app);
      else
        g_object_unref(app);
    }
    g_object_unref(desktop);
    return found;
  }

  // Every object under the frame, parents first.
  std::vector<AtspiAccessible*> Descendants() {
    std::vector<AtspiAccessible*> all{frame_};
    for (size_t i = 0; i < all.size(); ++i) {
      const int count = atspi_accessible_get_child_count(all[i], nullptr);
      for (int c = 0; c < count; ++c)
        if (AtspiAccessible* child = atspi_accessible_get_child_at_index(all[i], c, nullptr))
          all.push_back(Keep(child));
    }
    all.erase(all.begin());
    return all;
  }

  // The object of that name and role (any name when empty), or null.
  AtspiAccessible* Find(const std::string& name, AtspiRole role) {
    for (AtspiAccessible* object : Descendants())
      if (atspi_accessible_get_role(object, nullptr) == role &&
          (name.empty() || Name(object) == name))
        return object;
    return nullptr;
  }

  static std::string Name(AtspiAccessible* object) {
    return Taken(atspi_accessible_get_name(object, nullptr));
  }

  std::string DisplayText() {
    AtspiText* text = atspi_accessible_get_text_iface(display_);
    std::string value = text ? Taken(atspi_text_get_text(text, 0, -1, nullptr)) : "";
    if (text) g_object_unref(text);
    return value;
  }

  static bool HasState(AtspiAccessible* object, AtspiStateType state) {
    AtspiStateSet* set = atspi_accessible_get_state_set(object);
    const bool has = atspi_state_set_contains(set, state);
    g_object_unref(set);
    return has;
  }

  // Presses the object through its one action, as a reader's user does.
  static void Click(AtspiAccessible* object) {
    ASSERT_TRUE(object);
    AtspiAction* action = atspi_accessible_get_action_iface(object);
    ASSERT_TRUE(action) << Name(object) << " has no action";
    GError* error = nullptr;
    EXPECT_TRUE(atspi_action_do_action(action, 0, &error)) << Name(object);
    if (error) g_error_free(error);
    g_object_unref(action);
  }

  void ClickKeys(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
      SCOPED_TRACE(name);
      Click(Find(name, ATSPI_ROLE_PUSH_BUTTON));
    }
  }

  static AtspiRect Extents(AtspiAccessible* object) {
    AtspiComponent* component = atspi_accessible_get_component_iface(object);
    AtspiRect rect{0, 0, 0, 0};
    if (!component) return rect;
    if (AtspiRect* got = atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, nullptr)) {
      rect = *got;
      g_free(got);
    }
    g_object_unref(component);
    return rect;
  }

  // Events recorded from the program so far of that type (a prefix) and source role.
  std::vector<ReaderEvent> Events(const std::string& type, AtspiRole role) const {
    std::vector<ReaderEvent> found;
    for (const ReaderEvent& event : events_)
      if (event.type.compare(0, type.size(), type) == 0 && event.role == role)
        found.push_back(event);
    return found;
  }

  // A tool of the desktop (xdotool, xclip) run to its end; its exit status.
  static int RunTool(const std::vector<std::string>& command) {
    pid_t tool = SpawnProgram(command, {nullptr, -1, true});
    int status = -1;
    if (tool < 0 || waitpid(tool, &status, 0) != tool) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Gives the program's window the keyboard focus, as a window manager would.
  void FocusWindow() {
    ASSERT_EQ(RunTool({"sh", "-c",
                       "xdotool windowfocus --sync $(xdotool search --sync --onlyvisible --pid " +
                           std::to_string(child_) + " | head -n1)"}),
              0);
  }

  AtspiAccessible* Keep(AtspiAccessible* object) {
    if (object) objects_.push_back(object);
    return object;
  }

  pid_t child_ = -1;
  std::string store_;
  AtspiAccessible* application_ = nullptr;
  AtspiAccessible* frame_ = nullptr;
  AtspiAccessible* display_ = nullptr;
  std::vector<ReaderEvent> events_;

 private:
  static void OnEvent(AtspiEvent* event, void* data) {
    auto* fixture = static_cast<ReaderFixture*>(data);
    ReaderEvent seen;
    seen.type = event->type ? event->type : "";
    seen.detail1 = event->detail1;
    if (event->source) {
      GError* error = nullptr;
      seen.role = atspi_accessible_get_role(event->source, &error);
      if (error) g_error_free(error);
      seen.source = Taken(atspi_accessible_get_name(event->source, nullptr));
    }
    if (G_VALUE_HOLDS_STRING(&event->any_data)) seen.text = g_value_get_string(&event->any_data);
    fixture->events_.push_back(seen);
    g_boxed_free(ATSPI_TYPE_EVENT, event);
  }

  AtspiEventListener* listener_ = nullptr;
  std::vector<AtspiAccessible*> objects_;
};
