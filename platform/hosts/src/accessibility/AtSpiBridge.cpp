/*
 * Connects the window to the desktop's screen readers over D-Bus. The session bus says whether
 * accessibility is on; if so, the bridge asks for the accessibility bus's address, opens it, and
 * after the greeting embeds itself with the registry. Only then is joined_ set, and from there on
 * Idle compares each new description with face_ and sends signals for the differences. The host's
 * poll loop takes the descriptors from AddTo, reports through Ready and has Serve do the work.
 * Turning accessibility off or losing a bus goes through Leave, which resets the state so that a
 * later join starts afresh.
 */
#include "platform/hosts/src/accessibility/AtSpiBridge.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/hosts/src/accessibility/AtSpiProtocol.h"
#include "platform/Utf8.h"

namespace {

using namespace atspi;

// A key waits at most this long for the reader to say whether it takes it: a reader
// that hangs slows the typing, it does not stop it.
constexpr int KeyWaitMs = 100;

// The session bus's address: the environment's, else the user's bus socket where a
// user session manager keeps one (the user's own: another's could pose as the
// desktop and drive the calculator). Never an address that would start a bus.
std::string SessionAddress() {
  // A variable that is set but empty counts as not set.
  if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address)
    return address;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // Only an absolute path is taken. From /run/user/1000 the address becomes
  // unix:path=/run/user/1000/bus.
  if (!runtime || *runtime != '/') return "";
  const std::string socket = std::string(runtime) + "/bus";
  struct stat info {};
  if (stat(socket.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode) || info.st_uid != getuid())
    return "";
  // Characters with a meaning in D-Bus addresses, such as a comma, would otherwise cut the path
  // short. The result belongs to libdbus and must go back through dbus_free.
  char* escaped = dbus_address_escape_value(socket.c_str());
  if (!escaped) return "";
  std::string address = std::string("unix:path=") + escaped;
  dbus_free(escaped);
  return address;
}

// Serial 0 stands for no question pending. Without that test a reply carrying no serial, which
// libdbus also reports as 0, would match. Errors count as replies, so a refused question is
// settled too.
bool IsReplyTo(DBusMessage* message, uint32_t serial) {
  const int type = dbus_message_get_type(message);
  return serial != 0 &&
         (type == DBUS_MESSAGE_TYPE_METHOD_RETURN || type == DBUS_MESSAGE_TYPE_ERROR) &&
         dbus_message_get_reply_serial(message) == serial;
}

// Leaves value alone when the reply is an error or is empty, so callers set their default first.
bool ReplyBool(DBusMessage* reply, bool* value) {
  DBusMessageIter iter;
  return dbus_message_get_type(reply) == DBUS_MESSAGE_TYPE_METHOD_RETURN &&
         dbus_message_iter_init(reply, &iter) && ReadBool(&iter, value);
}

// The caller owns the message and releases it after sending.
DBusMessage* StatusGet(const char* property) {
  DBusMessage* get =
      dbus_message_new_method_call(StatusBus, StatusPath, DBUS_INTERFACE_PROPERTIES, "Get");
  BusWriter(get).String(StatusInterface).String(property);
  // Only a running accessibility bus can say it is on: none is started for the question.
  dbus_message_set_auto_start(get, FALSE);
  return get;
}

}  // namespace

// The callbacks are stored first, because Refresh and the bus handlers use them. Without a session
// bus the bridge simply stays idle: the other entry points test session_, accessibility_ or
// joined_ before they use a bus.
void AtSpiBridge::Start(std::function<void()> poke, std::function<AtSpiPlacement()> placement) {
  poke_ = std::move(poke);
  placement_ = std::move(placement);
  const std::string address = SessionAddress();
  if (address.empty()) return;
  session_ = BusConnection::Open(
      address, [this](DBusMessage* message) { return OnSession(message); }, [this] { Refresh(); });
  if (!session_) return;
  // session_ is still empty while Open runs, so a Refresh from inside it can't see this
  // connection; this one does.
  Refresh();
  AskStatus();
}

// Leaves the accessibility bus first, then closes the session. The last Refresh hands the poll
// loop an empty list, so it stops watching closed descriptors.
void AtSpiBridge::Stop() {
  Leave();
  session_.reset();
  Refresh();
}

// Sent at once, answered whenever the bus answers: the start never waits for it.
void AtSpiBridge::AskStatus() {
  // The subscription goes out before the two questions, so a change that happens between question
  // and answer is not missed.
  DBusMessage* match = dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS,
                                                    DBUS_INTERFACE_DBUS, "AddMatch");
  BusWriter(match).String(std::string("type='signal',interface='") + DBUS_INTERFACE_PROPERTIES +
                          "',member='PropertiesChanged',path='" + StatusPath + "'");
  session_->Send(match);
  dbus_message_unref(match);
  DBusMessage* enabled = StatusGet("IsEnabled");
  // The serials are how OnSession recognises the two answers later.
  enabledSerial_ = session_->Send(enabled);
  dbus_message_unref(enabled);
  DBusMessage* reader = StatusGet("ScreenReaderEnabled");
  readerSerial_ = session_->Send(reader);
  dbus_message_unref(reader);
}

// Rebuilds the list of descriptors to watch and wakes the poll loop only when it differs. The
// comparison looks at descriptor and events alone, not at revents.
void AtSpiBridge::Refresh() {
  std::vector<pollfd> fds;
  for (const std::unique_ptr<BusConnection>* bus : {&session_, &accessibility_})
    if (*bus)
      for (const pollfd& fd : (*bus)->Descriptors()) fds.push_back(fd);
  {
    std::lock_guard<std::mutex> lock(snapshotMutex_);
    if (fds.size() == snapshot_.size() &&
        std::equal(fds.begin(), fds.end(), snapshot_.begin(), [](const pollfd& a, const pollfd& b) {
          return a.fd == b.fd && a.events == b.events;
        }))
      return;
    snapshot_ = std::move(fds);
  }
  // Called after the lock is released, since the woken side takes the same mutex in AddTo.
  if (poke_) poke_();
}

// Returns how many descriptors were appended, which the caller hands to Ready with the index of
// the first. While told_ is set it adds none: the data is still unread, and the poll would return
// at once again and again.
size_t AtSpiBridge::AddTo(std::vector<pollfd>& fds) {
  if (told_) return 0;
  std::lock_guard<std::mutex> lock(snapshotMutex_);
  fds.insert(fds.end(), snapshot_.begin(), snapshot_.end());
  return snapshot_.size();
}

bool AtSpiBridge::Ready(const std::vector<pollfd>& fds, size_t first, size_t count) {
  // True only for the first report; the exchange keeps further ones quiet until Serve has cleared
  // told_.
  for (size_t i = first; i < first + count && i < fds.size(); ++i)
    if (fds[i].revents) return !told_.exchange(true);
  return false;
}

void AtSpiBridge::Serve() {
  if (session_) session_->Serve();
  if (accessibility_) accessibility_->Serve();
  // A bus that went away is closed here, outside its own dispatch.
  if (dropAccessibility_ || dropSession_) Leave();
  if (dropSession_) session_.reset();
  dropAccessibility_ = dropSession_ = false;
  // Cleared after the reading, so that AddTo offers the descriptors again.
  told_ = false;
  Refresh();
  // Needed even when Refresh found no change and stayed silent: the poll now running was set up
  // without the bridge's descriptors and must be built anew.
  if (poke_) poke_();
}

// Dispatches first and tests joined_ afterwards, since a message handled here can make the bridge
// join or leave.
void AtSpiBridge::Idle() {
  if (session_) session_->Dispatch();
  if (accessibility_) accessibility_->Dispatch();
  if (joined_) Publish(DeviceAccessibleFace());
}

// Returns true for messages it has dealt with. The answers to AskStatus arrive in either order;
// each sets its own flag, and one of the two is enough to join.
bool AtSpiBridge::OnSession(DBusMessage* message) {
  bool on = false;
  if (IsReplyTo(message, enabledSerial_) || IsReplyTo(message, readerSerial_)) {
    // An error (no accessibility bus on this desktop) means off.
    (dbus_message_get_reply_serial(message) == enabledSerial_ ? enabled_ : readerOn_) =
        ReplyBool(message, &on) && on;
    FollowStatus(enabled_ || readerOn_);
    return true;
  }
  if (IsReplyTo(message, addressSerial_)) {
    // Cleared before the answer is judged, so that FollowStatus can ask again later. Accessibility
    // may have been switched off while the question was under way; then the address is not used.
    addressSerial_ = 0;
    const char* address = nullptr;
    if (dbus_message_get_args(message, nullptr, DBUS_TYPE_STRING, &address, DBUS_TYPE_INVALID) &&
        *address && (enabled_ || readerOn_) && !accessibility_)
      Join(address);
    return true;
  }
  if (dbus_message_is_signal(message, DBUS_INTERFACE_PROPERTIES, "PropertiesChanged") &&
      dbus_message_has_path(message, StatusPath)) {
    DBusMessageIter iter, changes;
    const char* interface = nullptr;
    // The signal carries the interface's name, a dictionary of changed values and a list this code
    // doesn't read. Both types are checked before they are opened.
    if (!dbus_message_iter_init(message, &iter) ||
        dbus_message_iter_get_arg_type(&iter) != DBUS_TYPE_STRING)
      return true;
    dbus_message_iter_get_basic(&iter, &interface);
    if (std::strcmp(interface, StatusInterface) != 0 || !dbus_message_iter_next(&iter) ||
        dbus_message_iter_get_arg_type(&iter) != DBUS_TYPE_ARRAY)
      return true;
    for (dbus_message_iter_recurse(&iter, &changes);
         dbus_message_iter_get_arg_type(&changes) == DBUS_TYPE_DICT_ENTRY;
         dbus_message_iter_next(&changes)) {
      DBusMessageIter entry;
      const char* name = nullptr;
      dbus_message_iter_recurse(&changes, &entry);
      dbus_message_iter_get_basic(&entry, &name);
      dbus_message_iter_next(&entry);
      // A property the signal doesn't name keeps its last value, so the decision below still rests
      // on both flags.
      if (std::strcmp(name, "IsEnabled") == 0) ReadBool(&entry, &enabled_);
      if (std::strcmp(name, "ScreenReaderEnabled") == 0) ReadBool(&entry, &readerOn_);
    }
    FollowStatus(enabled_ || readerOn_);
    return true;
  }
  // libdbus makes this signal itself when the connection is lost. Only a flag is set, because the
  // connection is still dispatching the message; Serve closes it.
  if (dbus_message_is_signal(message, DBUS_INTERFACE_LOCAL, "Disconnected")) dropSession_ = true;
  return false;
}

void AtSpiBridge::FollowStatus(bool on) {
  if (!on) {
    Leave();
    return;
  }
  // Already connected, or the address is asked for: a second yes, as when both flags are on, must
  // not start a second connection.
  if (accessibility_ || addressSerial_) return;
  DBusMessage* ask = dbus_message_new_method_call(StatusBus, StatusPath, StatusBus, "GetAddress");
  addressSerial_ = session_->Send(ask);
  dbus_message_unref(ask);
}

// Only opens the connection. joined_ stays false until the registry has answered Embed.
void AtSpiBridge::Join(const std::string& address) {
  accessibility_ = BusConnection::Open(
      address, [this](DBusMessage* message) { return OnAccessibility(message); },
      [this] { Refresh(); });
  Refresh();
}

// Can be called at any stage, also when nothing was joined. The flags that follow the desktop are
// kept, so FollowStatus can bring the bridge back.
void AtSpiBridge::Leave() {
  accessibility_.reset();
  joined_ = false;
  embedSerial_ = 0;
  face_ = AccessibleFace{};
  Refresh();
}

bool AtSpiBridge::OnAccessibility(DBusMessage* message) {
  // Embed has to wait for the greeting's answer, because it passes on the unique name that the bus
  // assigns with it.
  if (IsReplyTo(message, accessibility_->GreetingSerial())) {
    DBusMessage* embed =
        dbus_message_new_method_call(RegistryBus, RootPath, "org.a11y.atspi.Socket", "Embed");
    BusWriter(embed).Reference(accessibility_->UniqueName(), RootPath);
    embedSerial_ = accessibility_->Send(embed);
    dbus_message_unref(embed);
    return true;
  }
  if (IsReplyTo(message, embedSerial_)) {
    embedSerial_ = 0;
    DBusMessageIter iter, reference;
    // Defaults for the application's parent, kept when the answer holds no reference.
    registryName_ = RegistryBus;
    desktopPath_ = RootPath;
    if (dbus_message_iter_init(message, &iter) &&
        dbus_message_iter_get_arg_type(&iter) == DBUS_TYPE_STRUCT) {
      const char* name = nullptr;
      const char* path = nullptr;
      dbus_message_iter_recurse(&iter, &reference);
      dbus_message_iter_get_basic(&reference, &name);
      dbus_message_iter_next(&reference);
      dbus_message_iter_get_basic(&reference, &path);
      registryName_ = name;
      desktopPath_ = path;
    }
    joined_ = true;
    // Taken as the starting point, so the next Publish tells only later changes and not the whole
    // tree as new.
    face_ = DeviceAccessibleFace();
    // The window may have become active before the join, when WindowActive could only remember it.
    if (active_) Announce(true);
    return true;
  }
  if (dbus_message_get_type(message) == DBUS_MESSAGE_TYPE_METHOD_CALL) return Answer(message);
  if (dbus_message_is_signal(message, DBUS_INTERFACE_LOCAL, "Disconnected"))
    dropAccessibility_ = true;
  return false;
}

// The state is kept even while no reader is there; WriteStates and the answer to Embed use it
// later.
void AtSpiBridge::WindowActive(bool active) {
  if (active_ == active) return;
  active_ = active;
  if (joined_) Announce(active);
}

// title_ is also the frame's name in NameOf, so it is stored whether or not anyone is told.
void AtSpiBridge::TitleChanged(const std::u16string& title) {
  if (title_ == title) return;
  title_ = title;
  if (joined_)
    Emit(FrameNode, ObjectEvents, "PropertyChange", "accessible-name", 0, 0,
         [&](BusWriter& out) { out.Variant("s").String(ToUtf8(title_)); });
}

// The window's activation, and the focus of its first focusable object with it: what
// a reader needs to say where the user is.
void AtSpiBridge::Announce(bool active) {
  Emit(FrameNode, WindowEvents, active ? "Activate" : "Deactivate", "", 0, 0,
       [&](BusWriter& out) { out.Variant("s").String(ToUtf8(title_)); });
  EmitState(FrameNode, "active", active);
  for (size_t i = 0; i < face_.objects.size(); ++i)
    if (face_.objects[i].focusable) {
      EmitState(int(i), "focused", active);
      // Only the first focusable object is told, in the order of the description.
      break;
    }
}

// Waits for the answer, so the caller is held for up to KeyWaitMs. Not joined, no reply in time or
// an error all give false: the reader did not take the key.
bool AtSpiBridge::KeyTaken(const AtSpiKey& key) {
  if (!joined_) return false;
  DBusMessage* call =
      dbus_message_new_method_call(RegistryBus, DeviceControllerPath,
                                   "org.a11y.atspi.DeviceEventController", "NotifyListenersSync");
  // The registry reads (uinnisb), whatever its introspection says.
  BusWriter(call)
      .Struct()
      .UInt32(key.pressed ? KeyPressed : KeyReleased)
      .Int32(int32_t(key.keysym))
      .Int16(int16_t(key.keycode))
      .Int16(int16_t(key.modifiers))
      .Int32(int32_t(key.timeMs))
      .String(key.text)
      .Boolean(key.isText);
  DBusMessage* reply = accessibility_->Call(call, KeyWaitMs);
  dbus_message_unref(call);
  bool taken = false;
  if (reply) {
    ReplyBool(reply, &taken);
    dbus_message_unref(reply);
  }
  return taken;
}

namespace {

// Compares ids, not indexes, since the same object can have another index in the older
// description. Objects without a parent object are found under -1.
std::vector<const AccessibleObject*> ChildrenIn(const AccessibleFace& face, int parentId) {
  std::vector<const AccessibleObject*> children;
  for (const AccessibleObject& o : face.objects) {
    const int id = o.parent < 0 ? -1 : face.objects[size_t(o.parent)].id;
    if (id == parentId) children.push_back(&o);
  }
  return children;
}

const AccessibleObject* FindIn(const AccessibleFace& face, int id) {
  for (const AccessibleObject& o : face.objects)
    if (o.id == id) return &o;
  return nullptr;
}

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

// What changed since the last description, told in the order a reader expects:
// the tree first, then names, text and states.
void AtSpiBridge::Publish(AccessibleFace face) {
  // face_ is replaced before any signal goes out: paths are built from it, and a reader that asks
  // back must find the new state.
  AccessibleFace old = std::move(face_);
  face_ = std::move(face);
  PublishChildren(old);
  PublishChanges(old);
}

// A child that came or went (the hold hint) is told alone; when the face changed (a
// turn, another skin), every key moved, and all the parent's children are told anew.
void AtSpiBridge::PublishChildren(const AccessibleFace& old) {
  // The frame and the objects present in both descriptions. An object that is new is told as a
  // child of its own parent.
  std::vector<int> parents{FrameNode};
  for (const AccessibleObject& o : face_.objects)
    if (FindIn(old, o.id)) parents.push_back(o.id);
  for (int parentId : parents) {
    const auto before = ChildrenIn(old, parentId), now = ChildrenIn(face_, parentId);
    bool moved = false;
    // One surviving child with another rectangle is enough to have all of this parent's children
    // told anew.
    for (const AccessibleObject* child : now)
      if (const AccessibleObject* was = FindIn(old, child->id))
        moved = moved || !SameRect(was->rect, child->rect);
    auto stays = [](const std::vector<const AccessibleObject*>& list, int id) {
      return std::any_of(list.begin(), list.end(),
                         [id](const AccessibleObject* o) { return o->id == id; });
    };
    // Removed from the back, so the indexes still to be told stay right: of three moved children
    // 2, 1 and 0 go, then 0, 1 and 2 come. If only the last one vanished, the single signal is
    // remove 2.
    for (size_t i = before.size(); i-- > 0;)
      if (moved || !stays(now, before[i]->id)) EmitChild(parentId, "remove", i, before[i]->id);
    for (size_t i = 0; i < now.size(); ++i)
      if (moved || !stays(before, now[i]->id)) EmitChild(parentId, "add", i, now[i]->id);
  }
}

// Works with ids, because a removed child is no longer in face_ and PathOf could not name it.
void AtSpiBridge::EmitChild(int parentId, const char* change, size_t index, int id) {
  const std::string parent = parentId == FrameNode ? FramePath : ObjectPath(parentId);
  DBusMessage* signal = dbus_message_new_signal(parent.c_str(), ObjectEvents, "ChildrenChanged");
  {
    BusWriter out(signal);
    out.String(change).Int32(int32_t(index)).Int32(0);
    out.Variant("(so)").Reference(accessibility_->UniqueName(), ObjectPath(id));
    out.Array("{sv}");
  }
  accessibility_->Send(signal);
  dbus_message_unref(signal);
}

void AtSpiBridge::PublishChanges(const AccessibleFace& old) {
  for (size_t i = 0; i < face_.objects.size(); ++i) {
    const AccessibleObject& o = face_.objects[i];
    const AccessibleObject* was = FindIn(old, o.id);
    // An object that wasn't there before has already been told as added, with nothing to compare
    // it to.
    if (!was) continue;
    const int node = int(i);
    if (o.text != was->text) {
      const std::string removed = ToUtf8(was->text), added = ToUtf8(o.text);
      // The whole text is replaced, with lengths in characters: from 12 to 123 a delete of 2 at
      // offset 0 is sent, then an insert of 3.
      Emit(node, ObjectEvents, "TextChanged", "delete", 0, int(CharacterStarts(removed).size() - 1),
           [&](BusWriter& out) { out.Variant("s").String(removed); });
      Emit(node, ObjectEvents, "TextChanged", "insert", 0, int(CharacterStarts(added).size() - 1),
           [&](BusWriter& out) { out.Variant("s").String(added); });
    }
    if (o.name != was->name)
      Emit(node, ObjectEvents, "PropertyChange", "accessible-name", 0, 0,
           [&](BusWriter& out) { out.Variant("s").String(ToUtf8(o.name)); });
    if (o.checked != was->checked) EmitState(node, "checked", o.checked);
    if (o.enabled != was->enabled) {
      // Two signals for one flag, as WriteStates derives both states from it.
      EmitState(node, "enabled", o.enabled);
      EmitState(node, "sensitive", o.enabled);
    }
  }
}

// Writes the body shared by the events: detail, two numbers, a variant from data and an empty
// dictionary. data must write exactly one variant; it runs before Emit returns, so it may capture
// the caller's locals by reference.
void AtSpiBridge::Emit(int node, const char* interface, const char* member,
                       const std::string& detail, int detail1, int detail2,
                       const std::function<void(BusWriter&)>& data) {
  DBusMessage* signal = dbus_message_new_signal(PathOf(node).c_str(), interface, member);
  {
    BusWriter out(signal);
    out.String(detail).Int32(detail1).Int32(detail2);
    data(out);
    out.Array("{sv}");
  }
  accessibility_->Send(signal);
  dbus_message_unref(signal);
}

// The new state is in the first number, 1 for set and 0 for cleared; the variant is only a filler.
void AtSpiBridge::EmitState(int node, const char* state, bool on) {
  Emit(node, ObjectEvents, "StateChanged", state, on ? 1 : 0, 0,
       [](BusWriter& out) { out.Variant("i").Int32(0); });
}
