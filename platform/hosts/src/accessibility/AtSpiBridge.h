// The desktop host's side of assistive technology (AT-SPI2): the program's window as
// a screen reader sees it on the accessibility bus. At start the session bus is
// asked whether assistive technology is on (org.a11y.Status) without waiting for the
// answer; a bus that never answers leaves it off. Only once it is on is the
// accessibility bus joined, and left again when it goes off; the application leaves
// the bus at quit. The objects are the application, the window's frame and what the
// program describes (platform/Accessibility.h), asked again each time the runtime
// has taken all its input, so that a change is announced once after a burst of keys.
//
// The bus's life and the events are AtSpiBridge.cpp's, the tree and its answers
// AtSpiAnswers.cpp's, the protocol's names and numbers AtSpiProtocol.h's.
//
// The buses' sockets are polled by the host's watcher thread, which wakes the
// interface thread to serve them (Serve); nothing polls on a timer. Keys go to the
// reader's registry first, each with a bounded wait, and a key it takes is not typed.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Accessibility.h"
#include "platform/hosts/src/accessibility/BusConnection.h"

// Where the device screen is on the desktop: the desktop point of device pixel (0, 0)
// (on Wayland, which tells no window's place, the window's own origin) and the
// desktop points a device pixel covers.
struct AtSpiPlacement {
  int x = 0, y = 0;
  double scaleX = 1, scaleY = 1;
  int width = 0, height = 0;  // the device screen, device pixels
};

// A key as the registry forwards it to listeners.
struct AtSpiKey {
  bool pressed = true;
  uint32_t keysym = 0;     // X keysym
  uint16_t keycode = 0;    // the hardware code, 0 when not known
  uint16_t modifiers = 0;  // X modifier mask
  uint32_t timeMs = 0;
  std::string text;  // what it types, or the key's name
  bool isText = false;
};

class AtSpiBridge {
 public:
  // poke wakes the watcher thread to poll the descriptors anew; placement tells
  // where the device screen is now. Both are called on the interface thread.
  void Start(std::function<void()> poke, std::function<AtSpiPlacement()> placement);
  void Stop();

  // Whether there is a bus to watch (interface thread).
  bool Watched() const { return session_ != nullptr; }
  // Watcher thread: appends the descriptors to poll (none while the interface thread
  // has been told and not yet served them) and returns how many.
  size_t AddTo(std::vector<pollfd>& fds);
  // Watcher thread: true when one of the count entries from first is ready and the
  // interface thread is to be told (once, until it has served them).
  bool Ready(const std::vector<pollfd>& fds, size_t first, size_t count);
  void TellFailed() { told_ = false; }

  // Interface thread.
  void Serve();
  void Idle();  // the runtime has taken every message
  void WindowActive(bool active);
  void TitleChanged(const std::u16string& title);
  // True when the reader takes the key for itself (it is then not typed).
  bool KeyTaken(const AtSpiKey& key);
  bool Joined() const { return joined_; }

 private:
  // The objects' numbers: the application, the frame, then the description's.
  static constexpr int RootNode = -2;
  static constexpr int FrameNode = -1;

  void Refresh();
  void AskStatus();
  bool OnSession(DBusMessage* message);
  bool OnAccessibility(DBusMessage* message);
  void FollowStatus(bool enabled);
  void Join(const std::string& address);
  void Leave();
  void Publish(AccessibleFace face);
  void PublishChildren(const AccessibleFace& old);
  void PublishChanges(const AccessibleFace& old);
  void EmitChild(int parentId, const char* change, size_t index, int id);
  void Announce(bool active);

  // The tree.
  bool NodeOf(const char* path, int* node) const;
  std::string PathOf(int node) const;
  std::vector<int> ChildrenOf(int node) const;
  int ParentOf(int node) const;
  std::u16string NameOf(int node) const;
  uint32_t RoleOf(int node) const;
  std::vector<std::string> InterfacesOf(int node) const;
  void WriteStates(BusWriter& out, int node) const;
  RECT RectOf(int node) const;  // device pixels
  void WriteReference(BusWriter& out, int node) const;
  int NodeAt(int x, int y, uint32_t coordinates) const;

  // Answers.
  bool Answer(DBusMessage* call);
  bool AnswerAccessible(DBusMessage* call, DBusMessage* reply, int node, const char* member);
  bool AnswerProperties(DBusMessage* call, DBusMessage* reply, int node, const char* member);
  struct Property {
    enum Kind { Text, Number, Reference } kind;
    std::string text;
    int32_t number;
    std::string bus, path;
  };
  std::optional<Property> PropertyOf(int node, std::string_view interface,
                                     std::string_view name) const;
  static void WriteVariant(BusWriter& out, const Property& property);
  bool AnswerComponent(DBusMessage* call, DBusMessage* reply, int node, const char* member);
  bool AnswerAction(DBusMessage* call, DBusMessage* reply, int node, const char* member);
  bool AnswerText(DBusMessage* call, DBusMessage* reply, int node, const char* member);
  void DoAction(int node);
  struct Box {
    int x, y, width, height;
  };
  Box ExtentsOf(int node, uint32_t coordinates) const;  // desktop points

  // Events.
  void Emit(int node, const char* interface, const char* member, const std::string& detail,
            int detail1, int detail2, const std::function<void(BusWriter&)>& data);
  void EmitState(int node, const char* state, bool on);

  std::function<void()> poke_;
  std::function<AtSpiPlacement()> placement_;
  std::unique_ptr<BusConnection> session_;
  std::unique_ptr<BusConnection> accessibility_;
  bool dropSession_ = false, dropAccessibility_ = false;  // gone: closed after serving

  std::mutex snapshotMutex_;
  std::vector<pollfd> snapshot_;  // what the watcher polls
  std::atomic<bool> told_{false};

  uint32_t enabledSerial_ = 0, readerSerial_ = 0, addressSerial_ = 0, embedSerial_ = 0;
  bool enabled_ = false, readerOn_ = false;  // org.a11y.Status's IsEnabled, ScreenReaderEnabled
  bool joined_ = false;
  bool active_ = false;
  std::u16string title_;
  std::string registryName_, desktopPath_;  // the desktop the application is embedded in
  int32_t applicationId_ = 0;
  AccessibleFace face_;  // as published last
};
