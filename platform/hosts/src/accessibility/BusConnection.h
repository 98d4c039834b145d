// A private connection to a D-Bus bus that never makes the interface thread wait
// for the bus: it is opened, greeted and read without blocking, its socket is polled
// by the desktop host's watcher thread beside the host's other descriptors, and
// what arrives is handled on the interface thread when the watcher wakes it. Only
// calls that must have their answer at once (a key for a screen reader) wait, each
// for a bounded time.
#pragma once

#include <dbus/dbus.h>
#include <poll.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class BusConnection {
 public:
  // Every message that arrives, on the interface thread; true when it was handled.
  using Handler = std::function<bool(DBusMessage*)>;
  // Called on the interface thread when the descriptors to poll changed.
  using Changed = std::function<void()>;

  // Connects to the address and sends the bus its greeting; null when the address
  // cannot be connected to. The greeting's answer (the connection's unique name)
  // comes with the other messages, first: see Greeted.
  static std::unique_ptr<BusConnection> Open(const std::string& address, Handler handler,
                                             Changed changed);
  ~BusConnection();
  BusConnection(const BusConnection&) = delete;
  BusConnection& operator=(const BusConnection&) = delete;

  // The message is sent as soon as the socket takes it; its serial, 0 when it could
  // not be queued. The message is the caller's still.
  uint32_t Send(DBusMessage* message);
  // Sends and waits at most timeoutMs for the answer, serving what arrives meanwhile;
  // null for none.
  DBusMessage* Call(DBusMessage* message, int timeoutMs);

  // The descriptors to poll now, with the events wanted (interface thread).
  std::vector<pollfd> Descriptors() const;
  // Reads and writes what the socket is ready for, then handles every message that
  // arrived (Dispatch): after the watcher saw the socket ready.
  void Serve();
  // Handles the messages already read: a Call may have read some beside its answer,
  // which the socket no longer shows.
  void Dispatch();

  // The greeting's answer, which names the connection, is the message answering this.
  uint32_t GreetingSerial() const { return helloSerial_; }
  const std::string& UniqueName() const { return uniqueName_; }
  bool Connected() const;

 private:
  BusConnection() = default;
  static DBusHandlerResult Filter(DBusConnection*, DBusMessage* message, void* data);
  static dbus_bool_t AddWatch(DBusWatch* watch, void* data);
  static void RemoveWatch(DBusWatch* watch, void* data);
  static void ToggleWatch(DBusWatch* watch, void* data);

  DBusConnection* connection_ = nullptr;
  std::vector<DBusWatch*> watches_;
  Handler handler_;
  Changed changed_;
  uint32_t helloSerial_ = 0;
  std::string uniqueName_;
};

// Writes a message's arguments, one container at a time: a nested writer closes
// its container when it goes out of scope.
class BusWriter {
 public:
  explicit BusWriter(DBusMessage* message);
  BusWriter(DBusMessageIter* parent, int type, const char* signature);
  ~BusWriter();
  BusWriter(const BusWriter&) = delete;
  BusWriter& operator=(const BusWriter&) = delete;

  BusWriter& String(const std::string& text);
  BusWriter& Path(const std::string& path);
  BusWriter& Int32(int32_t value);
  BusWriter& UInt32(uint32_t value);
  BusWriter& Int16(int16_t value);
  BusWriter& Boolean(bool value);
  BusWriter& Double(double value);
  // An object reference: (bus name, object path).
  BusWriter& Reference(const std::string& name, const std::string& path);

  BusWriter Struct() { return BusWriter(&iter_, DBUS_TYPE_STRUCT, nullptr); }
  BusWriter Array(const char* elementSignature) {
    return BusWriter(&iter_, DBUS_TYPE_ARRAY, elementSignature);
  }
  BusWriter Variant(const char* signature) {
    return BusWriter(&iter_, DBUS_TYPE_VARIANT, signature);
  }
  BusWriter Entry() { return BusWriter(&iter_, DBUS_TYPE_DICT_ENTRY, nullptr); }

 private:
  void Basic(int type, const void* value) { dbus_message_iter_append_basic(&iter_, type, value); }

  DBusMessageIter* parent_ = nullptr;
  DBusMessageIter iter_{};
};

// The message's first argument when it is a boolean, or a variant holding one.
bool ReadBool(DBusMessageIter* iter, bool* value);
