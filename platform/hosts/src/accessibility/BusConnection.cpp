/*
 * Adapts libdbus to a poll loop that runs elsewhere. libdbus registers its watches through
 * AddWatch, RemoveWatch and ToggleWatch, Descriptors turns them into poll entries, and Serve
 * reports readiness back to libdbus before dispatching. Arriving messages reach the owner's
 * handler through Filter, which runs inside dispatching, so the handler can also be entered while
 * Call is still waiting. BusWriter and ReadBool are the helpers for filling in and reading message
 * arguments.
 */
#include "platform/hosts/src/accessibility/BusConnection.h"

#include <algorithm>

#include "platform/core/src/MonotonicClock.h"

std::unique_ptr<BusConnection> BusConnection::Open(const std::string& address, Handler handler,
                                                   Changed changed) {
  DBusError error;
  dbus_error_init(&error);
  // The socket is connected here; the authentication and the greeting go on as the
  // socket becomes ready, as every message does.
  DBusConnection* connection = dbus_connection_open_private(address.c_str(), &error);
  dbus_error_free(&error);
  if (!connection) return nullptr;
  std::unique_ptr<BusConnection> bus(new BusConnection);
  bus->connection_ = connection;
  // Both callbacks are stored before the watch functions are set, because libdbus calls AddWatch
  // at once for watches it already has. changed can therefore run before Open has returned the
  // object.
  bus->handler_ = std::move(handler);
  bus->changed_ = std::move(changed);
  // With this on, libdbus would end the whole process when the bus goes away.
  dbus_connection_set_exit_on_disconnect(connection, FALSE);
  dbus_connection_set_watch_functions(connection, AddWatch, RemoveWatch, ToggleWatch, bus.get(),
                                      nullptr);
  dbus_connection_add_filter(connection, Filter, bus.get(), nullptr);
  DBusMessage* hello =
      dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS, "Hello");
  bus->helloSerial_ = bus->Send(hello);
  // A queued message is kept alive by the connection's own reference.
  dbus_message_unref(hello);
  return bus;
}

BusConnection::~BusConnection() {
  // Cleared first: unsetting the watch functions below makes libdbus call RemoveWatch for the
  // remaining watches, which would otherwise call into the owner during destruction.
  changed_ = nullptr;
  dbus_connection_remove_filter(connection_, Filter, this);
  dbus_connection_set_watch_functions(connection_, nullptr, nullptr, nullptr, nullptr, nullptr);
  // A private connection has to be closed before its last reference is dropped.
  dbus_connection_close(connection_);
  dbus_connection_unref(connection_);
}

uint32_t BusConnection::Send(DBusMessage* message) {
  dbus_uint32_t serial = 0;
  // No D-Bus message has serial 0, so it can stand for failure.
  return dbus_connection_send(connection_, message, &serial) ? serial : 0;
}

DBusMessage* BusConnection::Call(DBusMessage* message, int timeoutMs) {
  DBusPendingCall* pending = nullptr;
  // On a disconnected connection libdbus reports success but leaves pending null, hence the second
  // test.
  if (!dbus_connection_send_with_reply(connection_, message, &pending, timeoutMs) || !pending)
    return nullptr;
  // The one answering may ask this connection something first (a screen reader asks
  // about the window a key was typed in): what comes meanwhile is served.
  const int64_t end = int64_t(MonotonicMs()) + timeoutMs;
  // The time left is counted from one fixed end, so unrelated messages cannot prolong the wait:
  // with a timeout of 200, a message served after 50 leaves 150 for the next round.
  for (int64_t left = timeoutMs; !dbus_pending_call_get_completed(pending) && left > 0;) {
    if (!dbus_connection_read_write_dispatch(connection_, int(left))) break;
    left = end - int64_t(MonotonicMs());
  }
  DBusMessage* reply =
      dbus_pending_call_get_completed(pending) ? dbus_pending_call_steal_reply(pending) : nullptr;
  if (!reply) dbus_pending_call_cancel(pending);
  dbus_pending_call_unref(pending);
  return reply;
}

std::vector<pollfd> BusConnection::Descriptors() const {
  std::vector<pollfd> fds;
  for (DBusWatch* watch : watches_) {
    if (!dbus_watch_get_enabled(watch)) continue;
    const int fd = dbus_watch_get_unix_fd(watch);
    const unsigned flags = dbus_watch_get_flags(watch);
    const short events = short(((flags & DBUS_WATCH_READABLE) ? POLLIN : 0) |
                               ((flags & DBUS_WATCH_WRITABLE) ? POLLOUT : 0));
    // libdbus may keep separate read and write watches on one socket. They are merged, so
    // descriptor 7 wanted for both gives one entry with POLLIN | POLLOUT.
    auto same = std::find_if(fds.begin(), fds.end(), [fd](const pollfd& p) { return p.fd == fd; });
    if (same != fds.end())
      same->events = short(same->events | events);
    else
      fds.push_back(pollfd{fd, events, 0});
  }
  return fds;
}

void BusConnection::Serve() {
  // Handling a watch may remove another: each is looked for again before its turn.
  const std::vector<DBusWatch*> watches = watches_;
  for (DBusWatch* watch : watches) {
    if (std::find(watches_.begin(), watches_.end(), watch) == watches_.end()) continue;
    if (!dbus_watch_get_enabled(watch)) continue;
    const unsigned wanted = dbus_watch_get_flags(watch);
    pollfd ready{dbus_watch_get_unix_fd(watch),
                 short(((wanted & DBUS_WATCH_READABLE) ? POLLIN : 0) |
                       ((wanted & DBUS_WATCH_WRITABLE) ? POLLOUT : 0)),
                 0};
    // A zero timeout asks for the state right now without blocking, as an earlier watch's handling
    // may have changed it.
    if (poll(&ready, 1, 0) <= 0) continue;
    unsigned flags = 0;
    if (ready.revents & POLLIN) flags |= DBUS_WATCH_READABLE;
    if (ready.revents & POLLOUT) flags |= DBUS_WATCH_WRITABLE;
    // poll reports POLLERR and POLLHUP even though they were not requested.
    if (ready.revents & POLLERR) flags |= DBUS_WATCH_ERROR;
    if (ready.revents & POLLHUP) flags |= DBUS_WATCH_HANGUP;
    dbus_watch_handle(watch, flags);
  }
  Dispatch();
}

void BusConnection::Dispatch() {
  // Each call dispatches at most one message, so it is repeated while more are queued.
  while (dbus_connection_dispatch(connection_) == DBUS_DISPATCH_DATA_REMAINS) {}
}

bool BusConnection::Connected() const { return dbus_connection_get_is_connected(connection_); }

DBusHandlerResult BusConnection::Filter(DBusConnection* connection, DBusMessage* message,
                                        void* data) {
  auto* bus = static_cast<BusConnection*>(data);
  if (dbus_message_get_type(message) == DBUS_MESSAGE_TYPE_METHOD_RETURN &&
      dbus_message_get_reply_serial(message) == bus->helloSerial_) {
    const char* name = nullptr;
    if (dbus_message_get_args(message, nullptr, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID)) {
      // The greeting was sent by hand, not through dbus_bus_register, so libdbus must be told the
      // name. This happens before the handler runs, which can thus already use UniqueName when it
      // sees the greeting's answer.
      dbus_bus_set_unique_name(connection, name);
      bus->uniqueName_ = name;
    }
  }
  return bus->handler_(message) ? DBUS_HANDLER_RESULT_HANDLED : DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
}

dbus_bool_t BusConnection::AddWatch(DBusWatch* watch, void* data) {
  auto* bus = static_cast<BusConnection*>(data);
  bus->watches_.push_back(watch);
  if (bus->changed_) bus->changed_();
  return TRUE;
}

void BusConnection::RemoveWatch(DBusWatch* watch, void* data) {
  auto* bus = static_cast<BusConnection*>(data);
  // Removed before changed_ is called, so descriptors gathered from there no longer include this
  // watch.
  std::erase(bus->watches_, watch);
  if (bus->changed_) bus->changed_();
}

void BusConnection::ToggleWatch(DBusWatch*, void* data) {
  auto* bus = static_cast<BusConnection*>(data);
  if (bus->changed_) bus->changed_();
}

BusWriter::BusWriter(DBusMessage* message) { dbus_message_iter_init_append(message, &iter_); }

BusWriter::BusWriter(DBusMessageIter* parent, int type, const char* signature) : parent_(parent) {
  dbus_message_iter_open_container(parent, type, signature, &iter_);
}

BusWriter::~BusWriter() {
  // A container must be closed before its parent is written to again; the outermost writer has no
  // parent and nothing to close.
  if (parent_) dbus_message_iter_close_container(parent_, &iter_);
}

BusWriter& BusWriter::String(const std::string& text) {
  const char* value = text.c_str();
  Basic(DBUS_TYPE_STRING, &value);
  return *this;
}

BusWriter& BusWriter::Path(const std::string& path) {
  const char* value = path.c_str();
  Basic(DBUS_TYPE_OBJECT_PATH, &value);
  return *this;
}

BusWriter& BusWriter::Int32(int32_t value) {
  dbus_int32_t v = value;
  Basic(DBUS_TYPE_INT32, &v);
  return *this;
}

BusWriter& BusWriter::UInt32(uint32_t value) {
  dbus_uint32_t v = value;
  Basic(DBUS_TYPE_UINT32, &v);
  return *this;
}

BusWriter& BusWriter::Int16(int16_t value) {
  dbus_int16_t v = value;
  Basic(DBUS_TYPE_INT16, &v);
  return *this;
}

BusWriter& BusWriter::Boolean(bool value) {
  // libdbus reads a 32-bit dbus_bool_t through the pointer, so the address of a one-byte bool
  // would not do.
  dbus_bool_t v = value ? TRUE : FALSE;
  Basic(DBUS_TYPE_BOOLEAN, &v);
  return *this;
}

BusWriter& BusWriter::Double(double value) {
  Basic(DBUS_TYPE_DOUBLE, &value);
  return *this;
}

BusWriter& BusWriter::Reference(const std::string& name, const std::string& path) {
  // The temporary struct writer is destroyed at the end of this statement, which closes the struct
  // after both fields.
  Struct().String(name).Path(path);
  return *this;
}

bool ReadBool(DBusMessageIter* iter, bool* value) {
  if (dbus_message_iter_get_arg_type(iter) == DBUS_TYPE_VARIANT) {
    DBusMessageIter inner;
    dbus_message_iter_recurse(iter, &inner);
    return ReadBool(&inner, value);
  }
  // An empty argument list also ends here, and value is left untouched.
  if (dbus_message_iter_get_arg_type(iter) != DBUS_TYPE_BOOLEAN) return false;
  dbus_bool_t v = FALSE;
  dbus_message_iter_get_basic(iter, &v);
  *value = v != FALSE;
  return true;
}
