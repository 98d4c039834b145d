/*
 * Shows the calculator's window to screen readers as a tree of AT-SPI objects on D-Bus. The
 * session bus tells whether accessibility is on and where its bus is; OnSession follows those
 * answers and joins or leaves that bus, and OnAccessibility embeds the application with the
 * registry and hands method calls to Answer. Once joined, Idle compares each new description of
 * the face with the stored one and sends the differences as signals. The poll loop takes
 * descriptors with AddTo and asks Ready, and after a true answer Serve must run before AddTo
 * offers them again. Queries and signals share face_: a node number from 0 up is an index into it
 * and holds until the next Publish, while bus paths carry ids.
 */
#include "platform/host/AtSpiBridge.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/Device.h"
#include "platform/Utf8.h"

namespace {

// The status object is asked on the session bus; the registry is reached through the accessibility
// bus, whose address the status object gives. This name is also the interface that GetAddress
// belongs to.
constexpr char StatusBus[] = "org.a11y.Bus";
constexpr char StatusPath[] = "/org/a11y/bus";
constexpr char StatusInterface[] = "org.a11y.Status";
constexpr char RegistryBus[] = "org.a11y.atspi.Registry";
constexpr char RootPath[] = "/org/a11y/atspi/accessible/root";
constexpr char FramePath[] = "/org/a11y/atspi/accessible/frame";
constexpr char ObjectPathPrefix[] = "/org/a11y/atspi/accessible/";
// Stands for no object in a reply, together with an empty bus name.
constexpr char NullPath[] = "/org/a11y/atspi/null";
constexpr char CachePath[] = "/org/a11y/atspi/cache";
constexpr char DeviceControllerPath[] = "/org/a11y/atspi/registry/deviceeventcontroller";
constexpr char AccessibleInterface[] = "org.a11y.atspi.Accessible";
constexpr char ApplicationInterface[] = "org.a11y.atspi.Application";
constexpr char ComponentInterface[] = "org.a11y.atspi.Component";
constexpr char ActionInterface[] = "org.a11y.atspi.Action";
constexpr char TextInterface[] = "org.a11y.atspi.Text";
constexpr char ObjectEvents[] = "org.a11y.atspi.Event.Object";
constexpr char WindowEvents[] = "org.a11y.atspi.Event.Window";
constexpr char ApplicationName[] = "Vexo Calculator";
constexpr char ClickAction[] = "click";
// A key waits at most this long for the reader to say whether it takes it: a reader
// that hangs slows the typing, it does not stop it.
constexpr int KeyWaitMs = 100;

// AT-SPI's numbers (atspi-constants).
enum Role : uint32_t {
  RoleFrame = 23,
  RoleMenu = 33,
  RoleMenuBar = 34,
  RoleMenuItem = 35,
  RolePushButton = 43,
  RoleText = 61,
  RoleToolTip = 64,
  RoleApplication = 75,
};
// These are bit positions in a 64-bit set, not masks; WriteStates turns them into bits.
enum State : uint32_t {
  StateActive = 1,
  StateCheckable = 41,
  StateChecked = 4,
  StateEnabled = 8,
  StateFocusable = 11,
  StateFocused = 12,
  StateReadOnly = 43,
  StateSelectableText = 38,
  StateSensitive = 24,
  StateShowing = 25,
  StateSingleLine = 26,
  StateVisible = 30,
};
// ExtentsOf and NodeAt test for ScreenCoordinates alone, so every other value a reader sends
// counts as relative to the window.
enum Coordinates : uint32_t { ScreenCoordinates = 0, WindowCoordinates = 1 };
constexpr uint32_t LayerWidget = 3, LayerWindow = 7;
// The one text boundary that AnswerText tells apart from the rest.
constexpr uint32_t CharacterBoundary = 0;
constexpr uint32_t KeyPressed = 0, KeyReleased = 1;

// There is no default case, so a compiler that warns of unhandled enumerators points here when a
// role is added.
uint32_t RoleOfObject(AccessibleRole role) {
  switch (role) {
    case AccessibleRole::Text: return RoleText;
    case AccessibleRole::PushButton: return RolePushButton;
    case AccessibleRole::MenuBar: return RoleMenuBar;
    case AccessibleRole::Menu: return RoleMenu;
    case AccessibleRole::MenuItem: return RoleMenuItem;
    case AccessibleRole::ToolTip: return RoleToolTip;
  }
  // Reached by a value outside the cases above: it is told as a button.
  return RolePushButton;
}

// The same English names answer both the plain and the localized role name.
const char* RoleName(uint32_t role) {
  switch (role) {
    case RoleFrame: return "frame";
    case RoleMenu: return "menu";
    case RoleMenuBar: return "menu bar";
    case RoleMenuItem: return "menu item";
    case RolePushButton: return "push button";
    case RoleText: return "text";
    case RoleToolTip: return "tool tip";
    case RoleApplication: return "application";
  }
  return "unknown";
}

// The path holds the object's id, not its index, so it keeps naming the same object when the
// description is reordered. Id 12 gives a path ending in "accessible/12", which cannot collide
// with "root" or "frame".
std::string ObjectPath(int id) { return ObjectPathPrefix + std::to_string(id); }

// The session bus's address: the environment's, else the user's bus socket where a
// user session manager keeps one (the user's own: another's could pose as the
// desktop and drive the calculator). Never an address that would start a bus.
std::string SessionAddress() {
  // A variable that is set but empty counts as unset and falls through to the socket.
  if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address)
    return address;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // A relative directory would depend on where the program was started, so it is refused.
  if (!runtime || *runtime != '/') return "";
  const std::string socket = std::string(runtime) + "/bus";
  struct stat info {};
  if (stat(socket.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode) || info.st_uid != getuid())
    return "";
  // Commas and semicolons separate parts of a D-Bus address, so a path that holds one must be
  // escaped (a comma becomes %2c). The result belongs to libdbus's allocator, hence dbus_free, and
  // is null when memory runs out.
  char* escaped = dbus_address_escape_value(socket.c_str());
  if (!escaped) return "";
  std::string address = std::string("unix:path=") + escaped;
  dbus_free(escaped);
  return address;
}

// The start of each character of a UTF-8 text, and its end: offsets on the bus
// count characters.
std::vector<size_t> CharacterStarts(const std::string& utf8) {
  // Continuation bytes have the form 10xxxxxx and are skipped. "é5" is the bytes C3 A9 35, which
  // gives the starts 0 and 2 and the end 3: two characters, one less than the entries. An empty
  // text gives the single entry 0, so size() - 1 is a valid count for it too.
  std::vector<size_t> starts;
  for (size_t i = 0; i < utf8.size(); ++i)
    if ((uint8_t(utf8[i]) & 0xC0) != 0x80) starts.push_back(i);
  starts.push_back(utf8.size());
  return starts;
}

// Serial 0 means that nothing was asked; D-Bus gives no message that serial. An error counts as a
// reply as well, so callers must cope with one that holds no result.
bool IsReplyTo(DBusMessage* message, uint32_t serial) {
  const int type = dbus_message_get_type(message);
  return serial != 0 &&
         (type == DBUS_MESSAGE_TYPE_METHOD_RETURN || type == DBUS_MESSAGE_TYPE_ERROR) &&
         dbus_message_get_reply_serial(message) == serial;
}

// An error reply leaves the value as it was, so callers set it to false first.
bool ReplyBool(DBusMessage* reply, bool* value) {
  DBusMessageIter iter;
  return dbus_message_get_type(reply) == DBUS_MESSAGE_TYPE_METHOD_RETURN &&
         dbus_message_iter_init(reply, &iter) && ReadBool(&iter, value);
}

// The caller owns the message and must unref it after sending.
DBusMessage* StatusGet(const char* property) {
  DBusMessage* get =
      dbus_message_new_method_call(StatusBus, StatusPath, DBUS_INTERFACE_PROPERTIES, "Get");
  BusWriter(get).String(StatusInterface).String(property);
  // Only a running accessibility bus can say it is on: none is started for the question.
  dbus_message_set_auto_start(get, FALSE);
  return get;
}

}  // namespace

// Without a session bus the bridge stays idle: AddTo adds no descriptors and KeyTaken answers
// false. The placement callback is called without a test when extents are asked for, so it must be
// set; an empty poke is allowed.
void AtSpiBridge::Start(std::function<void()> poke, std::function<AtSpiPlacement()> placement) {
  poke_ = std::move(poke);
  placement_ = std::move(placement);
  const std::string address = SessionAddress();
  if (address.empty()) return;
  // Both callbacks capture this, so the connection must not outlive the bridge.
  session_ = BusConnection::Open(
      address, [this](DBusMessage* message) { return OnSession(message); }, [this] { Refresh(); });
  if (!session_) return;
  Refresh();
  AskStatus();
}

void AtSpiBridge::Stop() {
  // Leave comes first and still counts the session's descriptors in its own Refresh; the Refresh
  // after the reset empties the list, so the poll loop lets go of the closed ones.
  Leave();
  session_.reset();
  Refresh();
}

// Sent at once, answered whenever the bus answers: the start never waits for it.
void AtSpiBridge::AskStatus() {
  // The subscription goes out ahead of the two questions, so a change that comes after their
  // answers still arrives as a signal. Asked the other way round, a change in between would be
  // missed.
  DBusMessage* match = dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS,
                                                    DBUS_INTERFACE_DBUS, "AddMatch");
  BusWriter(match).String(std::string("type='signal',interface='") + DBUS_INTERFACE_PROPERTIES +
                          "',member='PropertiesChanged',path='" + StatusPath + "'");
  session_->Send(match);
  dbus_message_unref(match);
  DBusMessage* enabled = StatusGet("IsEnabled");
  // The serial is what OnSession later tells the two answers apart by, as both are plain booleans.
  enabledSerial_ = session_->Send(enabled);
  dbus_message_unref(enabled);
  DBusMessage* reader = StatusGet("ScreenReaderEnabled");
  readerSerial_ = session_->Send(reader);
  dbus_message_unref(reader);
}

void AtSpiBridge::Refresh() {
  // Session descriptors go first, then those of the accessibility bus; the comparison below goes
  // by position, so the order must stay the same from call to call.
  std::vector<pollfd> fds;
  for (const std::unique_ptr<BusConnection>* bus : {&session_, &accessibility_})
    if (*bus)
      for (const pollfd& fd : (*bus)->Descriptors()) fds.push_back(fd);
  {
    std::lock_guard<std::mutex> lock(snapshotMutex_);
    // Only the descriptor and the events it waits for count; revents is the poll's result and says
    // nothing about the set.
    if (fds.size() == snapshot_.size() &&
        std::equal(fds.begin(), fds.end(), snapshot_.begin(), [](const pollfd& a, const pollfd& b) {
          return a.fd == b.fd && a.events == b.events;
        }))
      return;
    snapshot_ = std::move(fds);
  }
  // The lock is already released here: a callback that led to AddTo would otherwise wait on a
  // mutex this thread holds. An unchanged list returned above and wakes nobody.
  if (poke_) poke_();
}

size_t AtSpiBridge::AddTo(std::vector<pollfd>& fds) {
  // Between Ready's true and the end of Serve the descriptors may still be readable, and polling
  // them would return at once, over and over. The loop does without them until told_ is cleared.
  if (told_) return 0;
  // The caller notes the size of its list before the call and passes it to Ready with the count
  // returned: with 3 entries before and 2 added, Ready looks at entries 3 and 4.
  std::lock_guard<std::mutex> lock(snapshotMutex_);
  fds.insert(fds.end(), snapshot_.begin(), snapshot_.end());
  return snapshot_.size();
}

bool AtSpiBridge::Ready(const std::vector<pollfd>& fds, size_t first, size_t count) {
  // The exchange makes the answer true once for each round: the first ready descriptor sets told_,
  // and later calls get false until Serve clears it.
  for (size_t i = first; i < first + count && i < fds.size(); ++i)
    if (fds[i].revents) return !told_.exchange(true);
  return false;
}

void AtSpiBridge::Serve() {
  if (session_) session_->Serve();
  if (accessibility_) accessibility_->Serve();
  // A bus that went away is closed here, outside its own dispatch.
  if (dropAccessibility_ || dropSession_) Leave();
  // A lost session takes the accessibility bus with it, since Leave has already run for either
  // flag; the status that keeps the bridge joined could no longer be followed.
  if (dropSession_) session_.reset();
  dropAccessibility_ = dropSession_ = false;
  // Cleared before the poke below: a poll loop that woke earlier would get nothing from AddTo and
  // sleep without the buses.
  told_ = false;
  Refresh();
  // Refresh pokes just when the set changed, but the loop has to take the descriptors up again
  // even when they are the same.
  if (poke_) poke_();
}

void AtSpiBridge::Idle() {
  if (session_) session_->Dispatch();
  // Tested after the session's dispatch, because a message handled there can open or close this
  // bus.
  if (accessibility_) accessibility_->Dispatch();
  // Publish compares against the last description, so an idle round in which nothing changed sends
  // no signal.
  if (joined_) Publish(DeviceAccessibleFace());
}

bool AtSpiBridge::OnSession(DBusMessage* message) {
  bool on = false;
  // Either switch is enough. When the first answer is off and the second is still out,
  // FollowStatus leaves a bus that was not joined, which changes nothing, and the second answer
  // can still turn it on.
  if (IsReplyTo(message, enabledSerial_) || IsReplyTo(message, readerSerial_)) {
    // An error (no accessibility bus on this desktop) means off.
    (dbus_message_get_reply_serial(message) == enabledSerial_ ? enabled_ : readerOn_) =
        ReplyBool(message, &on) && on;
    FollowStatus(enabled_ || readerOn_);
    return true;
  }
  if (IsReplyTo(message, addressSerial_)) {
    // Cleared whatever the reply says; while it is set, FollowStatus would not ask for the address
    // again.
    addressSerial_ = 0;
    // Both switches may have gone off while the address was on its way, so they are tested again
    // before joining. The text belongs to the message; Join gets its own string.
    const char* address = nullptr;
    if (dbus_message_get_args(message, nullptr, DBUS_TYPE_STRING, &address, DBUS_TYPE_INVALID) &&
        *address && (enabled_ || readerOn_) && !accessibility_)
      Join(address);
    return true;
  }
  if (dbus_message_is_signal(message, DBUS_INTERFACE_PROPERTIES, "PropertiesChanged") &&
      dbus_message_has_path(message, StatusPath)) {
    // The body is the interface's name, a dictionary of changed properties and a list of
    // invalidated ones. Each type is checked before its value is read, because libdbus does not
    // check it for the caller; a signal of another shape is dropped.
    DBusMessageIter iter, changes;
    const char* interface = nullptr;
    if (!dbus_message_iter_init(message, &iter) ||
        dbus_message_iter_get_arg_type(&iter) != DBUS_TYPE_STRING)
      return true;
    dbus_message_iter_get_basic(&iter, &interface);
    if (std::strcmp(interface, StatusInterface) != 0 || !dbus_message_iter_next(&iter) ||
        dbus_message_iter_get_arg_type(&iter) != DBUS_TYPE_ARRAY)
      return true;
    // A property the signal does not name keeps its flag: one that carries just IsEnabled leaves
    // readerOn_ alone. An array of anything but dictionary entries ends the loop at once.
    for (dbus_message_iter_recurse(&iter, &changes);
         dbus_message_iter_get_arg_type(&changes) == DBUS_TYPE_DICT_ENTRY;
         dbus_message_iter_next(&changes)) {
      DBusMessageIter entry;
      const char* name = nullptr;
      dbus_message_iter_recurse(&changes, &entry);
      dbus_message_iter_get_basic(&entry, &name);
      dbus_message_iter_next(&entry);
      if (std::strcmp(name, "IsEnabled") == 0) ReadBool(&entry, &enabled_);
      if (std::strcmp(name, "ScreenReaderEnabled") == 0) ReadBool(&entry, &readerOn_);
    }
    // Decided after the whole dictionary, so that one switch going off while the other goes on
    // does not leave the bus and join it again.
    FollowStatus(enabled_ || readerOn_);
    return true;
  }
  // libdbus raises this signal itself when the connection is lost. The connection is dispatching
  // this very message, so it is merely marked here, and Serve closes it.
  if (dbus_message_is_signal(message, DBUS_INTERFACE_LOCAL, "Disconnected")) dropSession_ = true;
  return false;
}

void AtSpiBridge::FollowStatus(bool on) {
  if (!on) {
    Leave();
    return;
  }
  // Runs after every status answer or change, so it must not ask twice: either the bus is open
  // already or the address is on its way.
  if (accessibility_ || addressSerial_) return;
  DBusMessage* ask = dbus_message_new_method_call(StatusBus, StatusPath, StatusBus, "GetAddress");
  addressSerial_ = session_->Send(ask);
  dbus_message_unref(ask);
}

void AtSpiBridge::Join(const std::string& address) {
  // A failed open leaves the pointer empty, and the next status change that is still on asks for
  // the address again. An open connection is not yet a joined one: joined_ waits for the
  // registry's answer to Embed.
  accessibility_ = BusConnection::Open(
      address, [this](DBusMessage* message) { return OnAccessibility(message); },
      [this] { Refresh(); });
  Refresh();
}

void AtSpiBridge::Leave() {
  // Also called with nothing joined. Announce, Publish and KeyTaken use the connection without
  // testing it, so joined_ has to go false whenever it is closed. active_ and title_ stay, as they
  // describe the window and are needed at the next join.
  accessibility_.reset();
  joined_ = false;
  embedSerial_ = 0;
  face_ = AccessibleFace{};
  Refresh();
}

bool AtSpiBridge::OnAccessibility(DBusMessage* message) {
  // Embed passes the connection's unique name, which the bus assigns in its answer to the
  // greeting, so it cannot be sent sooner.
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
    // Used when the reply holds no reference, as with an error: the application then names the
    // registry's root as its parent and counts as joined all the same.
    registryName_ = RegistryBus;
    desktopPath_ = RootPath;
    if (dbus_message_iter_init(message, &iter) &&
        dbus_message_iter_get_arg_type(&iter) == DBUS_TYPE_STRUCT) {
      const char* name = nullptr;
      const char* path = nullptr;
      // The reference is a struct of bus name and object path. Both point into the message and are
      // copied into the members before it goes away.
      dbus_message_iter_recurse(&iter, &reference);
      dbus_message_iter_get_basic(&reference, &name);
      dbus_message_iter_next(&reference);
      dbus_message_iter_get_basic(&reference, &path);
      registryName_ = name;
      desktopPath_ = path;
    }
    joined_ = true;
    // This is the baseline for the first Publish. Starting from an empty description would
    // announce every top-level object as a new child.
    face_ = DeviceAccessibleFace();
    // A window activated before the join was not announced then, because WindowActive just noted
    // it.
    if (active_) Announce(true);
    return true;
  }
  // A call that arrives before the registry's answer meets an empty face_, so just the root and
  // the frame resolve.
  if (dbus_message_get_type(message) == DBUS_MESSAGE_TYPE_METHOD_CALL) return Answer(message);
  if (dbus_message_is_signal(message, DBUS_INTERFACE_LOCAL, "Disconnected"))
    dropAccessibility_ = true;
  return false;
}

void AtSpiBridge::WindowActive(bool active) {
  if (active_ == active) return;
  // Kept even when nobody is joined, for the announcement at a later join and for the states that
  // WriteStates reports.
  active_ = active;
  if (joined_) Announce(active);
}

void AtSpiBridge::TitleChanged(const std::u16string& title) {
  if (title_ == title) return;
  // Stored before the signal, so that a reader that asks for the frame's name in return gets the
  // new one.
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
  // One focus event is sent, for the first focusable object in the description's order; a reader
  // would take a second one as the focus moving on.
  for (size_t i = 0; i < face_.objects.size(); ++i)
    if (face_.objects[i].focusable) {
      EmitState(int(i), "focused", active);
      break;
    }
}

// Blocks the caller until the registry answers or the wait runs out. False means the key goes on
// to the calculator as usual.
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
  // Null when no reply came in time. Null, an error and a plain "no" all leave the key untaken, so
  // trouble on the bus costs a delay but no key.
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

// A parent is stored as an index, and the same object can have different indices in two
// descriptions, so it is translated to an id before comparing. Top-level objects give -1, which
// matches PublishChildren's FrameNode only while that constant is -1. The pointers hold as long as
// the face is left unchanged.
std::vector<const AccessibleObject*> ChildrenIn(const AccessibleFace& face, int parentId) {
  std::vector<const AccessibleObject*> children;
  for (const AccessibleObject& o : face.objects) {
    const int id = o.parent < 0 ? -1 : face.objects[size_t(o.parent)].id;
    if (id == parentId) children.push_back(&o);
  }
  return children;
}

// Null tells Publish's helpers that the object is new or gone.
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
  // The new description is in place before any signal goes out: Emit builds paths from it, and a
  // reader that asks back at once must see the new state.
  AccessibleFace old = std::move(face_);
  face_ = std::move(face);
  PublishChildren(old);
  PublishChanges(old);
}

// A child that came or went (the hold hint) is told alone; when the face changed (a
// turn, another skin), every key moved, and all the parent's children are told anew.
void AtSpiBridge::PublishChildren(const AccessibleFace& old) {
  // Just the frame and the objects found in both descriptions are compared. The children of a new
  // object are left out, since a reader finds them by asking the new parent.
  std::vector<int> parents{FrameNode};
  for (const AccessibleObject& o : face_.objects)
    if (FindIn(old, o.id)) parents.push_back(o.id);
  for (int parentId : parents) {
    const auto before = ChildrenIn(old, parentId), now = ChildrenIn(face_, parentId);
    // One child with a different rectangle is enough to resend the whole list of this parent.
    bool moved = false;
    for (const AccessibleObject* child : now)
      if (const AccessibleObject* was = FindIn(old, child->id))
        moved = moved || !SameRect(was->rect, child->rect);
    auto stays = [](const std::vector<const AccessibleObject*>& list, int id) {
      return std::any_of(list.begin(), list.end(),
                         [id](const AccessibleObject* o) { return o->id == id; });
    };
    // Removed from the back, so that each index still holds when the reader applies the signals in
    // turn: with A, B, C all gone it hears 2, 1, 0. From the front, B would already have slid to 0
    // when 1 was told.
    for (size_t i = before.size(); i-- > 0;)
      if (moved || !stays(now, before[i]->id)) EmitChild(parentId, "remove", i, before[i]->id);
    // Added from the front, so each index is the child's final place: A, B becoming A, X, B tells
    // one "add" at 1.
    for (size_t i = 0; i < now.size(); ++i)
      if (moved || !stays(before, now[i]->id)) EmitChild(parentId, "add", i, now[i]->id);
  }
}

void AtSpiBridge::EmitChild(int parentId, const char* change, size_t index, int id) {
  // Takes ids rather than nodes, because a removed child no longer has an index in face_.
  const std::string parent = parentId == FrameNode ? FramePath : ObjectPath(parentId);
  DBusMessage* signal = dbus_message_new_signal(parent.c_str(), ObjectEvents, "ChildrenChanged");
  {
    // The inner block ends the writer before Send, so nothing is still being written when the
    // message goes out; Emit does the same.
    BusWriter out(signal);
    out.String(change).Int32(int32_t(index)).Int32(0);
    out.Variant("(so)").Reference(accessibility_->UniqueName(), ObjectPath(id));
    // AT-SPI event bodies end in a dictionary of extra properties, which must be there even when
    // empty.
    out.Array("{sv}");
  }
  accessibility_->Send(signal);
  dbus_message_unref(signal);
}

void AtSpiBridge::PublishChanges(const AccessibleFace& old) {
  for (size_t i = 0; i < face_.objects.size(); ++i) {
    const AccessibleObject& o = face_.objects[i];
    const AccessibleObject* was = FindIn(old, o.id);
    // A new object has nothing to compare with; its "add" signal has already told of it.
    if (!was) continue;
    const int node = int(i);
    // The whole text is replaced, not just the part that differs: "12" becoming "123" is told as 2
    // characters deleted at 0 and 3 inserted at 0. Lengths count characters, not bytes.
    if (o.text != was->text) {
      const std::string removed = ToUtf8(was->text), added = ToUtf8(o.text);
      Emit(node, ObjectEvents, "TextChanged", "delete", 0, int(CharacterStarts(removed).size() - 1),
           [&](BusWriter& out) { out.Variant("s").String(removed); });
      Emit(node, ObjectEvents, "TextChanged", "insert", 0, int(CharacterStarts(added).size() - 1),
           [&](BusWriter& out) { out.Variant("s").String(added); });
    }
    if (o.name != was->name)
      Emit(node, ObjectEvents, "PropertyChange", "accessible-name", 0, 0,
           [&](BusWriter& out) { out.Variant("s").String(ToUtf8(o.name)); });
    if (o.checked != was->checked) EmitState(node, "checked", o.checked);
    // WriteStates sets these two states together, so they change together here.
    if (o.enabled != was->enabled) {
      EmitState(node, "enabled", o.enabled);
      EmitState(node, "sensitive", o.enabled);
    }
  }
}

// The callback must write exactly one variant, as it stands between the two numbers and the
// closing dictionary in the body. An object's node must be an index into the current face_.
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

void AtSpiBridge::EmitState(int node, const char* state, bool on) {
  // The first number carries the state, 1 for on and 0 for off; the variant is there because the
  // body needs one.
  Emit(node, ObjectEvents, "StateChanged", state, on ? 1 : 0, 0,
       [](BusWriter& out) { out.Variant("i").Int32(0); });
}

// The tree: the application (RootNode), its frame (FrameNode), then the objects of
// the description by their index.

bool AtSpiBridge::NodeOf(const char* path, int* node) const {
  if (std::strcmp(path, RootPath) == 0) {
    *node = RootNode;
    return true;
  }
  if (std::strcmp(path, FramePath) == 0) {
    *node = FrameNode;
    return true;
  }
  // The node is left untouched when the path names nothing.
  const size_t prefix = std::strlen(ObjectPathPrefix);
  if (std::strncmp(path, ObjectPathPrefix, prefix) != 0) return false;
  // Whole paths are compared instead of parsing the number, so a path ending in "07" or "7x" does
  // not pass for id 7.
  for (size_t i = 0; i < face_.objects.size(); ++i)
    if (ObjectPath(face_.objects[i].id) == path) {
      *node = int(i);
      return true;
    }
  return false;
}

// The inverse of NodeOf for the current description.
std::string AtSpiBridge::PathOf(int node) const {
  if (node == RootNode) return RootPath;
  if (node == FrameNode) return FramePath;
  return ObjectPath(face_.objects[size_t(node)].id);
}

std::vector<int> AtSpiBridge::ChildrenOf(int node) const {
  if (node == RootNode) return {FrameNode};
  std::vector<int> children;
  // Objects store a negative index for the frame, while the root's one child was answered above.
  const int parent = node == FrameNode ? -1 : node;
  for (size_t i = 0; i < face_.objects.size(); ++i)
    if (face_.objects[i].parent == parent) children.push_back(int(i));
  return children;
}

// Not to be called for the root, whose negative number would be used as an index; callers test for
// it or stop at the frame.
int AtSpiBridge::ParentOf(int node) const {
  if (node == FrameNode) return RootNode;
  const int parent = face_.objects[size_t(node)].parent;
  return parent < 0 ? FrameNode : parent;
}

std::u16string AtSpiBridge::NameOf(int node) const {
  if (node == RootNode) return FromUtf8(ApplicationName);
  if (node == FrameNode) return title_;
  return face_.objects[size_t(node)].name;
}

uint32_t AtSpiBridge::RoleOf(int node) const {
  if (node == RootNode) return RoleApplication;
  if (node == FrameNode) return RoleFrame;
  return RoleOfObject(face_.objects[size_t(node)].role);
}

// This list is also the gate for calls: Answer and PropertyOf refuse an interface that is not in
// it. That is why AnswerText and AnswerAction may index face_.objects without testing for the root
// or the frame.
std::vector<std::string> AtSpiBridge::InterfacesOf(int node) const {
  if (node == RootNode) return {AccessibleInterface, ApplicationInterface};
  std::vector<std::string> interfaces{AccessibleInterface, ComponentInterface};
  if (node == FrameNode) return interfaces;
  const AccessibleObject& o = face_.objects[size_t(node)];
  if (o.action != AccessibleAction::Nothing) interfaces.push_back(ActionInterface);
  if (o.role == AccessibleRole::Text) interfaces.push_back(TextInterface);
  return interfaces;
}

void AtSpiBridge::WriteStates(BusWriter& out, int node) const {
  // The set travels as two 32-bit words, the low one first. StateCheckable is 41, so it goes to
  // word 41 / 32 = 1, bit 41 % 32 = 9, which adds 512 to the second word.
  uint32_t words[2] = {0, 0};
  auto set = [&words](uint32_t state) { words[state / 32] |= 1u << (state % 32); };
  if (node != RootNode) {
    set(StateVisible);
    set(StateShowing);
  }
  if (node == FrameNode) {
    set(StateEnabled);
    set(StateSensitive);
    if (active_) set(StateActive);
  }
  if (node >= 0) {
    const AccessibleObject& o = face_.objects[size_t(node)];
    if (o.enabled) {
      set(StateEnabled);
      set(StateSensitive);
    }
    if (o.checkable) set(StateCheckable);
    if (o.checked) set(StateChecked);
    // The focus goes with the window: a focusable object reports it just while the window is
    // active.
    if (o.focusable) {
      set(StateFocusable);
      if (active_) set(StateFocused);
    }
    if (o.role == AccessibleRole::Text) {
      set(StateReadOnly);
      set(StateSingleLine);
      set(StateSelectableText);
    }
  }
  BusWriter array = out.Array("u");
  array.UInt32(words[0]).UInt32(words[1]);
}

// In the description's own pixels, before scaling. The root and the frame both cover the whole
// face from 0, 0.
RECT AtSpiBridge::RectOf(int node) const {
  if (node >= 0) return face_.objects[size_t(node)].rect;
  const AtSpiPlacement place = placement_();
  return RECT{0, 0, place.width, place.height};
}

void AtSpiBridge::WriteReference(BusWriter& out, int node) const {
  out.Reference(accessibility_->UniqueName(), PathOf(node));
}

AtSpiBridge::Box AtSpiBridge::ExtentsOf(int node, uint32_t coordinates) const {
  const AtSpiPlacement place = placement_();
  const RECT r = RectOf(node);
  // The edges are rounded, not the sizes, so that neighbours stay flush. At a scale of 1.5, the
  // spans 1 to 2 and 2 to 3 become 2 to 3 and 3 to 5; a rounded width of 2 for the first would
  // overlap the second.
  const int left = int(std::lround(r.left * place.scaleX));
  const int top = int(std::lround(r.top * place.scaleY));
  const int right = int(std::lround(r.right * place.scaleX));
  const int bottom = int(std::lround(r.bottom * place.scaleY));
  const bool screen = coordinates == ScreenCoordinates;
  return Box{left + (screen ? place.x : 0), top + (screen ? place.y : 0), right - left,
             bottom - top};
}

// The deepest object under a point, the frame when none is.
int AtSpiBridge::NodeAt(int x, int y, uint32_t coordinates) const {
  const AtSpiPlacement place = placement_();
  if (coordinates == ScreenCoordinates) {
    x -= place.x;
    y -= place.y;
  }
  // Undoes the scaling of ExtentsOf. Rounding down keeps points left of or above the window
  // outside it: -1 at a scale of 2 is -0.5 and becomes -1, where a plain cast would give 0 and hit
  // an object at the edge.
  const POINT device{LONG(std::floor(x / place.scaleX)), LONG(std::floor(y / place.scaleY))};
  int found = FrameNode;
  // The search runs on after a hit and the last match wins, so the description must list an object
  // after its parent. Right and bottom edges are exclusive, so a point on a shared edge belongs to
  // one neighbour.
  for (size_t i = 0; i < face_.objects.size(); ++i) {
    const RECT& r = face_.objects[i].rect;
    if (device.x >= r.left && device.x < r.right && device.y >= r.top && device.y < r.bottom)
      found = int(i);
  }
  return found;
}

bool AtSpiBridge::Answer(DBusMessage* call) {
  const char* interface = dbus_message_get_interface(call);
  const char* member = dbus_message_get_member(call);
  const char* path = dbus_message_get_path(call);
  if (!interface || !member || !path) return false;
  // Made before it is known whether the call can be answered; a helper that returns false has its
  // reply thrown away below, and the caller learns from the false that the message was not
  // handled.
  DBusMessage* reply = dbus_message_new_method_return(call);
  bool answered = false;
  int node = 0;
  if (std::strcmp(path, CachePath) == 0) {
    // Nothing is cached ahead: a reader asks each object.
    if (std::strcmp(member, "GetItems") == 0) {
      BusWriter(reply).Array("((so)(so)(so)iiassusau)");
      answered = true;
    }
  } else if (NodeOf(path, &node)) {
    const std::string_view name = interface;
    const std::vector<std::string> offered = InterfacesOf(node);
    // The properties interface is let through without this test, as it is not in the list;
    // PropertyOf makes the check for the interface named inside the call.
    const bool offers = std::find(offered.begin(), offered.end(), name) != offered.end();
    if (name == DBUS_INTERFACE_PROPERTIES)
      answered = AnswerProperties(call, reply, node, member);
    else if (name == AccessibleInterface)
      answered = AnswerAccessible(call, reply, node, member);
    else if (name == ApplicationInterface && offers && std::strcmp(member, "GetLocale") == 0)
      answered = (BusWriter(reply).String(""), true);
    else if (name == ComponentInterface && offers)
      answered = AnswerComponent(call, reply, node, member);
    else if (name == ActionInterface && offers)
      answered = AnswerAction(call, reply, node, member);
    else if (name == TextInterface && offers)
      answered = AnswerText(call, reply, node, member);
  }
  if (answered) accessibility_->Send(reply);
  dbus_message_unref(reply);
  return answered;
}

bool AtSpiBridge::AnswerAccessible(DBusMessage* call, DBusMessage* reply, int node,
                                   const char* member) {
  const std::string_view m = member;
  BusWriter out(reply);
  if (m == "GetChildren") {
    BusWriter array = out.Array("(so)");
    for (int child : ChildrenOf(node)) WriteReference(array, child);
  } else if (m == "GetChildAtIndex") {
    // Starts at -1, so a call without a proper index falls into the out-of-range case and gets the
    // null reference.
    dbus_int32_t index = -1;
    dbus_message_get_args(call, nullptr, DBUS_TYPE_INT32, &index, DBUS_TYPE_INVALID);
    const std::vector<int> children = ChildrenOf(node);
    if (index >= 0 && size_t(index) < children.size())
      WriteReference(out, children[size_t(index)]);
    else
      out.Reference("", NullPath);
  } else if (m == "GetIndexInParent") {
    // The root keeps -1: its parent lives in another process, and its place there is not known
    // here.
    int index = -1;
    if (node != RootNode) {
      const std::vector<int> siblings = ChildrenOf(ParentOf(node));
      for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i] == node) index = int(i);
    }
    out.Int32(index);
  } else if (m == "GetRelationSet") {
    // An empty array still carries its element type, because readers check the reply's signature.
    out.Array("(ua(so))");
  } else if (m == "GetRole") {
    out.UInt32(RoleOf(node));
  } else if (m == "GetRoleName" || m == "GetLocalizedRoleName") {
    out.String(RoleName(RoleOf(node)));
  } else if (m == "GetState") {
    WriteStates(out, node);
  } else if (m == "GetAttributes") {
    out.Array("{ss}");
  } else if (m == "GetApplication") {
    WriteReference(out, RootNode);
  } else if (m == "GetInterfaces") {
    BusWriter array = out.Array("s");
    for (const std::string& name : InterfacesOf(node)) array.String(name);
  } else {
    return false;
  }
  return true;
}

// Nothing comes back for an unknown name or an interface the node does not offer. Get then leaves
// the call unanswered, while GetAll skips the name.
std::optional<AtSpiBridge::Property> AtSpiBridge::PropertyOf(int node, std::string_view interface,
                                                             std::string_view name) const {
  auto text = [](const std::string& value) { return Property{Property::Text, value, 0, {}, {}}; };
  auto number = [](int32_t value) { return Property{Property::Number, {}, value, {}, {}}; };
  if (interface == AccessibleInterface) {
    if (name == "Name") return text(ToUtf8(NameOf(node)));
    if (name == "Description" || name == "Locale" || name == "AccessibleId" || name == "HelpText")
      return text("");
    if (name == "ChildCount") return number(int32_t(ChildrenOf(node).size()));
    // The root's parent is the desktop object named in the registry's answer to Embed, so the tree
    // hangs together across processes.
    if (name == "Parent") {
      if (node == RootNode)
        return Property{Property::Reference, {}, 0, registryName_, desktopPath_};
      return Property{
          Property::Reference, {}, 0, accessibility_->UniqueName(), PathOf(ParentOf(node))};
    }
    return std::nullopt;
  }
  const std::vector<std::string> offered = InterfacesOf(node);
  if (std::find(offered.begin(), offered.end(), interface) == offered.end()) return std::nullopt;
  if (interface == ApplicationInterface) {
    if (name == "ToolkitName") return text("Vexo");
    if (name == "Version") return text("1");
    if (name == "AtspiVersion") return text("2.1");
    if (name == "Id") return number(applicationId_);
  } else if (interface == ActionInterface && name == "NActions") {
    // Exactly one, since an object without an action does not offer this interface.
    return number(1);
  } else if (interface == TextInterface) {
    if (name == "CaretOffset") return number(0);
    if (name == "CharacterCount")
      return number(int32_t(CharacterStarts(ToUtf8(face_.objects[size_t(node)].text)).size() - 1));
  }
  return std::nullopt;
}

void AtSpiBridge::WriteVariant(BusWriter& out, const Property& property) {
  switch (property.kind) {
    case Property::Text: out.Variant("s").String(property.text); break;
    case Property::Number: out.Variant("i").Int32(property.number); break;
    case Property::Reference: out.Variant("(so)").Reference(property.bus, property.path); break;
  }
}

bool AtSpiBridge::AnswerProperties(DBusMessage* call, DBusMessage* reply, int node,
                                   const char* member) {
  // The names of all interfaces in one list; GetAll tries each, and PropertyOf drops those that do
  // not belong to the interface asked for. A name added to PropertyOf must be added here too, or
  // Get would know it and GetAll would not.
  static const char* const Names[] = {"Name",           "Description",  "Parent",   "ChildCount",
                                      "Locale",         "AccessibleId", "HelpText", "ToolkitName",
                                      "Version",        "AtspiVersion", "Id",       "NActions",
                                      "CharacterCount", "CaretOffset"};
  const std::string_view m = member;
  const char* interface = nullptr;
  const char* name = nullptr;
  if (m == "Get" && dbus_message_get_args(call, nullptr, DBUS_TYPE_STRING, &interface,
                                          DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID)) {
    std::optional<Property> property = PropertyOf(node, interface, name);
    if (!property) return false;
    BusWriter out(reply);
    WriteVariant(out, *property);
    return true;
  }
  if (m == "GetAll" &&
      dbus_message_get_args(call, nullptr, DBUS_TYPE_STRING, &interface, DBUS_TYPE_INVALID)) {
    BusWriter out(reply);
    BusWriter all = out.Array("{sv}");
    for (const char* each : Names)
      if (std::optional<Property> property = PropertyOf(node, interface, each)) {
        // Each entry has its own writer, which ends with the loop's turn, before the next entry is
        // begun.
        BusWriter entry = all.Entry();
        entry.String(each);
        WriteVariant(entry, *property);
      }
    return true;
  }
  if (m == "Set" && node == RootNode) {
    // The registry numbers the applications it knows.
    DBusMessageIter iter, value;
    // Two steps lead past the interface and the property name to the variant. A value that is not
    // a 32-bit integer leaves the number as it was, and the call still gets its empty reply.
    if (dbus_message_iter_init(call, &iter) && dbus_message_iter_next(&iter) &&
        dbus_message_iter_next(&iter) &&
        dbus_message_iter_get_arg_type(&iter) == DBUS_TYPE_VARIANT) {
      dbus_message_iter_recurse(&iter, &value);
      if (dbus_message_iter_get_arg_type(&value) == DBUS_TYPE_INT32)
        dbus_message_iter_get_basic(&value, &applicationId_);
    }
    return true;
  }
  return false;
}

bool AtSpiBridge::AnswerComponent(DBusMessage* call, DBusMessage* reply, int node,
                                  const char* member) {
  const std::string_view m = member;
  BusWriter out(reply);
  dbus_int32_t x = 0, y = 0;
  dbus_uint32_t coordinates = ScreenCoordinates;
  if (m == "GetExtents" || m == "GetPosition" || m == "GetSize") {
    // GetSize has no argument, so the reading fails and the screen default stays; the size is the
    // same in either system.
    dbus_message_get_args(call, nullptr, DBUS_TYPE_UINT32, &coordinates, DBUS_TYPE_INVALID);
    const Box box = ExtentsOf(node, coordinates);
    if (m == "GetExtents")
      out.Struct().Int32(box.x).Int32(box.y).Int32(box.width).Int32(box.height);
    else if (m == "GetPosition")
      out.Int32(box.x).Int32(box.y);
    else
      out.Int32(box.width).Int32(box.height);
  } else if (m == "Contains" || m == "GetAccessibleAtPoint") {
    dbus_message_get_args(call, nullptr, DBUS_TYPE_INT32, &x, DBUS_TYPE_INT32, &y, DBUS_TYPE_UINT32,
                          &coordinates, DBUS_TYPE_INVALID);
    const int at = NodeAt(x, y, coordinates);
    // The node holds the point when it is the object hit or one of that object's ancestors. If
    // object 5 is hit and lies in 2, which lies in the frame, the walk for the frame checks 2
    // first and then finds the frame. It stops at the frame because n turns negative there.
    bool inside = at == node;
    for (int n = at; !inside && n >= 0; n = ParentOf(n)) inside = ParentOf(n) == node;
    // A lookup gives the deepest object under the point, not the next child down, and the null
    // reference when the point meets nothing below the node itself.
    if (m == "Contains")
      out.Boolean(inside);
    else if (inside && at != node)
      WriteReference(out, at);
    else
      out.Reference("", NullPath);
  } else if (m == "GetLayer") {
    out.UInt32(node == FrameNode ? LayerWindow : LayerWidget);
  } else if (m == "GetMDIZOrder") {
    out.Int16(0);
  } else if (m == "GrabFocus") {
    out.Boolean(false);
  } else if (m == "GetAlpha") {
    out.Double(1.0);
  } else {
    return false;
  }
  return true;
}

bool AtSpiBridge::AnswerAction(DBusMessage* call, DBusMessage* reply, int node,
                               const char* member) {
  const std::string_view m = member;
  BusWriter out(reply);
  if (m == "GetActions") {
    BusWriter array = out.Array("(sss)");
    array.Struct().String(ClickAction).String("").String("");
  } else if (m == "GetName" || m == "GetLocalizedName") {
    out.String(ClickAction);
  } else if (m == "GetDescription" || m == "GetKeyBinding") {
    out.String("");
  } else if (m == "DoAction") {
    // An index that is missing stays -1 and is answered with false, like any index but 0.
    dbus_int32_t index = -1;
    dbus_message_get_args(call, nullptr, DBUS_TYPE_INT32, &index, DBUS_TYPE_INVALID);
    if (index == 0) DoAction(node);
    out.Boolean(index == 0);
  } else {
    return false;
  }
  return true;
}

// The action goes in order with the other input, as the user's own would.
void AtSpiBridge::DoAction(int node) {
  const AccessibleObject& o = face_.objects[size_t(node)];
  switch (o.action) {
    case AccessibleAction::Nothing: break;
    case AccessibleAction::Tap: {
      // The middle of the rectangle, in the description's pixels and not scaled to the window:
      // edges 10 and 21 give 15. Press and release share the point, so it makes a tap and not a
      // drag.
      const int x = int((o.rect.left + o.rect.right) / 2),
                y = int((o.rect.top + o.rect.bottom) / 2);
      InputStylus(WM_LBUTTONDOWN, x, y);
      InputStylus(WM_LBUTTONUP, x, y);
      break;
    }
    // What the value means depends on the action: here it picks the menu to open, below it is the
    // command's number, cut to 16 bits.
    case AccessibleAction::OpenMenu: InputOpenMenu(int(o.value)); break;
    case AccessibleAction::Command: InputMenuCommand(WORD(o.value)); break;
  }
}

bool AtSpiBridge::AnswerText(DBusMessage* call, DBusMessage* reply, int node, const char* member) {
  const std::string_view m = member;
  const std::string text = ToUtf8(face_.objects[size_t(node)].text);
  const std::vector<size_t> starts = CharacterStarts(text);
  const int count = int(starts.size() - 1);
  // An offset below 0 or past the end means the end: with 5 characters, both -1 and 9 become 5.
  // The result can therefore index starts, whose last entry is the end of the text.
  auto clamp = [count](int offset) { return offset < 0 || offset > count ? count : offset; };
  auto part = [&](int from, int to) {
    from = clamp(from);
    // A range that runs backwards becomes empty, which keeps the length below from wrapping
    // around.
    to = std::max(from, clamp(to));
    return text.substr(starts[size_t(from)], starts[size_t(to)] - starts[size_t(from)]);
  };
  BusWriter out(reply);
  dbus_int32_t first = 0, second = 0;
  dbus_uint32_t kind = 0;
  if (m == "GetText") {
    dbus_message_get_args(call, nullptr, DBUS_TYPE_INT32, &first, DBUS_TYPE_INT32, &second,
                          DBUS_TYPE_INVALID);
    out.String(part(first, second < 0 ? count : second));
  } else if (m == "GetCharacterAtOffset") {
    dbus_message_get_args(call, nullptr, DBUS_TYPE_INT32, &first, DBUS_TYPE_INVALID);
    // At the end of the text the part is empty and the answer is 0.
    const std::u16string one = FromUtf8(part(first, first + 1));
    out.Int32(one.empty() ? 0 : int32_t(one[0]));
  } else if (m == "GetTextAtOffset" || m == "GetStringAtOffset" || m == "GetTextBeforeOffset" ||
             m == "GetTextAfterOffset") {
    // One line of one word: every boundary but a character's takes the whole text.
    dbus_message_get_args(call, nullptr, DBUS_TYPE_INT32, &first, DBUS_TYPE_UINT32, &kind,
                          DBUS_TYPE_INVALID);
    // Offsets are answered along with the text, so from and to must describe the very part that is
    // sent.
    int from = 0, to = count;
    if (m == "GetTextBeforeOffset" || m == "GetTextAfterOffset") {
      // With the whole text as one unit nothing lies before or after it: the answer is an empty
      // range at 0 or at the end.
      from = to = m == "GetTextBeforeOffset" ? 0 : count;
      if (kind == CharacterBoundary) {
        // With 5 characters and offset 3, the one before is 2 to 3 and the one after is 4 to 5.
        // Before offset 0 the -1 is clamped to the end, so the range is empty, as it is after the
        // last character.
        from = clamp(m == "GetTextBeforeOffset" ? first - 1 : first + 1);
        to = std::min(count, from + 1);
      }
    } else if (kind == CharacterBoundary) {
      from = clamp(first);
      to = std::min(count, from + 1);
    }
    out.String(part(from, to)).Int32(from).Int32(to);
  } else if (m == "GetNSelections" || m == "GetOffsetAtPoint") {
    // No selection or caret is kept, so there are no selections and the offset is 0; the requests
    // to set one are refused below.
    out.Int32(0);
  } else if (m == "GetSelection") {
    out.Int32(0).Int32(0);
  } else if (m == "AddSelection" || m == "RemoveSelection" || m == "SetSelection" ||
             m == "SetCaretOffset" || m == "ScrollSubstringTo" || m == "ScrollSubstringToPoint") {
    out.Boolean(false);
  } else if (m == "GetAttributes" || m == "GetAttributeRun") {
    out.Array("{ss}");
    // One run without attributes covers the text from its start to its end.
    out.Int32(0).Int32(count);
  } else if (m == "GetAttributeValue") {
    out.String("");
  } else if (m == "GetDefaultAttributes" || m == "GetDefaultAttributeSet") {
    out.Array("{ss}");
  } else if (m == "GetCharacterExtents") {
    // The display's own: it shows its text in one piece.
    dbus_message_get_args(call, nullptr, DBUS_TYPE_INT32, &first, DBUS_TYPE_UINT32, &kind,
                          DBUS_TYPE_INVALID);
    // The second argument is the coordinate system here, not a boundary. The character's offset is
    // read because it comes first in the call, and has no effect on the box.
    const Box box = ExtentsOf(node, kind);
    out.Int32(box.x).Int32(box.y).Int32(box.width).Int32(box.height);
  } else if (m == "GetRangeExtents") {
    dbus_message_get_args(call, nullptr, DBUS_TYPE_INT32, &first, DBUS_TYPE_INT32, &second,
                          DBUS_TYPE_UINT32, &kind, DBUS_TYPE_INVALID);
    const Box box = ExtentsOf(node, kind);
    out.Int32(box.x).Int32(box.y).Int32(box.width).Int32(box.height);
  } else if (m == "GetBoundedRanges") {
    out.Array("(iisv)");
  } else {
    return false;
  }
  return true;
}
