// The bridge's answers: the tree of the application, its frame and the described
// objects, and what each of the readers' interfaces asks of them.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string_view>

#include "platform/DeviceConfig.h"
#include "platform/DeviceControls.h"
#include "platform/hosts/src/accessibility/AtSpiBridge.h"
#include "platform/hosts/src/accessibility/AtSpiProtocol.h"
#include "platform/Utf8.h"

namespace {

using namespace atspi;

// The one action an object can offer; AnswerAction gives it for index 0.
constexpr char ClickAction[] = "click";

// The switch has no default, so a compiler can warn when a role is added and not mapped here. The
// return after it serves only values outside the enumeration.
uint32_t RoleOfObject(AccessibleRole role) {
  switch (role) {
    case AccessibleRole::Text: return RoleText;
    case AccessibleRole::PushButton: return RolePushButton;
    case AccessibleRole::MenuBar: return RoleMenuBar;
    case AccessibleRole::Menu: return RoleMenu;
    case AccessibleRole::MenuItem: return RoleMenuItem;
    case AccessibleRole::ToolTip: return RoleToolTip;
  }
  return RolePushButton;
}

// Takes the bus's role number, not the description's, so it also covers the frame and the
// application, which have no AccessibleObject.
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

}  // namespace

// The tree: the application (RootNode), its frame (FrameNode), then the objects of
// the description by their index.

bool AtSpiBridge::NodeOf(const char* path, int* node) const {
  // The inverse of PathOf. An object's path carries its id, not its index, so a path a reader
  // holds still finds the object after others came or went. The path of an object that is gone
  // gives false and leaves node untouched.
  if (std::strcmp(path, RootPath) == 0) {
    *node = RootNode;
    return true;
  }
  if (std::strcmp(path, FramePath) == 0) {
    *node = FrameNode;
    return true;
  }
  const size_t prefix = std::strlen(ObjectPathPrefix);
  // Foreign paths are turned away here, before a path is built for each object to compare with.
  if (std::strncmp(path, ObjectPathPrefix, prefix) != 0) return false;
  for (size_t i = 0; i < face_.objects.size(); ++i)
    if (ObjectPath(face_.objects[i].id) == path) {
      *node = int(i);
      return true;
    }
  return false;
}

// Any node but the two constants must be an index into the present face_; there is no range check.
std::string AtSpiBridge::PathOf(int node) const {
  if (node == RootNode) return RootPath;
  if (node == FrameNode) return FramePath;
  return ObjectPath(face_.objects[size_t(node)].id);
}

// Children come in the order of the description. GetChildAtIndex and GetIndexInParent both count
// in this list, so their indexes agree. With parents -1, -1, 1 the frame has the children 0 and 1,
// and node 1 has the child 2.
std::vector<int> AtSpiBridge::ChildrenOf(int node) const {
  if (node == RootNode) return {FrameNode};
  std::vector<int> children;
  const int parent = node == FrameNode ? -1 : node;
  for (size_t i = 0; i < face_.objects.size(); ++i)
    if (face_.objects[i].parent == parent) children.push_back(int(i));
  return children;
}

// Not for RootNode, which has no entry in objects to look up: callers test for it first. An object
// without a parent object belongs to the frame.
int AtSpiBridge::ParentOf(int node) const {
  if (node == FrameNode) return RootNode;
  const int parent = face_.objects[size_t(node)].parent;
  return parent < 0 ? FrameNode : parent;
}

// The application keeps the configured title, while the frame follows the window's present one, as
// TitleChanged last set it.
std::u16string AtSpiBridge::NameOf(int node) const {
  if (node == RootNode) return FromUtf8(DeviceConfiguration().names.title);
  if (node == FrameNode) return title_;
  return face_.objects[size_t(node)].name;
}

uint32_t AtSpiBridge::RoleOf(int node) const {
  if (node == RootNode) return RoleApplication;
  if (node == FrameNode) return RoleFrame;
  return RoleOfObject(face_.objects[size_t(node)].role);
}

// Besides answering GetInterfaces, this list is the gate in Answer and PropertyOf. Action and Text
// are offered by objects only, so the code behind those two may index face_.objects without a test
// of its own.
std::vector<std::string> AtSpiBridge::InterfacesOf(int node) const {
  if (node == RootNode) return {AccessibleInterface, ApplicationInterface};
  std::vector<std::string> interfaces{AccessibleInterface, ComponentInterface};
  if (node == FrameNode) return interfaces;
  const AccessibleObject& o = face_.objects[size_t(node)];
  if (o.action != AccessibleAction::Nothing) interfaces.push_back(ActionInterface);
  if (o.role == AccessibleRole::Text) interfaces.push_back(TextInterface);
  return interfaces;
}

// The states travel as a bit set in two 32-bit words, the low one first: state 35 would be bit 3
// of the second word. The application sets none and sends two zeros.
void AtSpiBridge::WriteStates(BusWriter& out, int node) const {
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
  // Objects have indexes from 0 up; the frame and the application are negative and must not reach
  // the lookup.
  if (node >= 0) {
    const AccessibleObject& o = face_.objects[size_t(node)];
    if (o.enabled) {
      set(StateEnabled);
      set(StateSensitive);
    }
    if (o.checkable) set(StateCheckable);
    if (o.checked) set(StateChecked);
    // Focus depends on the window too: a focusable object counts as focused only while the window
    // is active, in step with what Announce tells.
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

// An object's rectangle is in device coordinates. The frame has none of its own and takes the
// whole placement, starting at 0, 0.
RECT AtSpiBridge::RectOf(int node) const {
  if (node >= 0) return face_.objects[size_t(node)].rect;
  const AtSpiPlacement place = placement_();
  return RECT{0, 0, place.width, place.height};
}

void AtSpiBridge::WriteReference(BusWriter& out, int node) const {
  out.Reference(accessibility_->UniqueName(), PathOf(node));
}

// The edges are rounded, and the size is taken from the rounded edges, so neighbours neither
// overlap nor leave a gap. At scale 1.5, spans 0 to 5 and 5 to 10 become 0 to 8 and 8 to 15;
// rounding each width alone would give 8 and 8, one too many.
AtSpiBridge::Box AtSpiBridge::ExtentsOf(int node, uint32_t coordinates) const {
  const AtSpiPlacement place = placement_();
  const RECT r = RectOf(node);
  const int left = int(std::lround(r.left * place.scaleX));
  const int top = int(std::lround(r.top * place.scaleY));
  const int right = int(std::lround(r.right * place.scaleX));
  const int bottom = int(std::lround(r.bottom * place.scaleY));
  // The window's place is added for screen coordinates only; any other kind is answered relative
  // to the window.
  const bool screen = coordinates == ScreenCoordinates;
  return Box{left + (screen ? place.x : 0), top + (screen ? place.y : 0), right - left,
             bottom - top};
}

// The deepest object under a point, the frame when none is.
int AtSpiBridge::NodeAt(int x, int y, uint32_t coordinates) const {
  // The way back from ExtentsOf: take off the window's place first, then divide by the scale.
  const AtSpiPlacement place = placement_();
  if (coordinates == ScreenCoordinates) {
    x -= place.x;
    y -= place.y;
  }
  // Rounded down, not towards zero: at scale 2 a point at -1 becomes -1 and misses, where a plain
  // cast would make it 0 and hit an object at the left edge.
  const POINT device{LONG(std::floor(x / place.scaleX)), LONG(std::floor(y / place.scaleY))};
  int found = FrameNode;
  // The search doesn't stop at the first hit, so the last match wins. That is the deepest one as
  // long as the description lists a child after its parent.
  for (size_t i = 0; i < face_.objects.size(); ++i) {
    const RECT& r = face_.objects[i].rect;
    // Right and bottom edges are outside, so a point on the border of two touching objects belongs
    // to one of them only.
    if (device.x >= r.left && device.x < r.right && device.y >= r.top && device.y < r.bottom)
      found = int(i);
  }
  return found;
}

// Finds the node by the call's path, then hands over by interface. False means the call was not
// answered here and nothing was sent; that covers a call without an interface, an unknown path or
// member, and an interface the node doesn't offer.
bool AtSpiBridge::Answer(DBusMessage* call) {
  const char* interface = dbus_message_get_interface(call);
  const char* member = dbus_message_get_member(call);
  const char* path = dbus_message_get_path(call);
  if (!interface || !member || !path) return false;
  // Made before it is known whether there is an answer, since the helpers write straight into it.
  // If they return false it is dropped unsent.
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
    // Properties and Accessible go through without this test: the first is not in the list, and
    // the second is in every node's.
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
  // Sent in one place only, so a helper must not send its reply itself. The reference taken above
  // is given back either way.
  if (answered) accessibility_->Send(reply);
  dbus_message_unref(reply);
  return answered;
}

// Needs no check of the node's kind, as every node is an Accessible. An empty list is still
// written as an array with its element signature, so the reply keeps the type the caller expects.
bool AtSpiBridge::AnswerAccessible(DBusMessage* call, DBusMessage* reply, int node,
                                   const char* member) {
  const std::string_view m = member;
  BusWriter out(reply);
  if (m == "GetChildren") {
    BusWriter array = out.Array("(so)");
    for (int child : ChildrenOf(node)) WriteReference(array, child);
  } else if (m == "GetChildAtIndex") {
    // Stays -1 when the argument can't be read, which leads to the null reference, like an index
    // past the last child.
    dbus_int32_t index = -1;
    dbus_message_get_args(call, nullptr, DBUS_TYPE_INT32, &index, DBUS_TYPE_INVALID);
    const std::vector<int> children = ChildrenOf(node);
    if (index >= 0 && size_t(index) < children.size())
      WriteReference(out, children[size_t(index)]);
    else
      out.Reference("", NullPath);
  } else if (m == "GetIndexInParent") {
    // The application keeps -1: it has no parent within this tree, and ParentOf must not be asked
    // for it.
    int index = -1;
    if (node != RootNode) {
      const std::vector<int> siblings = ChildrenOf(ParentOf(node));
      for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i] == node) index = int(i);
    }
    out.Int32(index);
  } else if (m == "GetRelationSet") {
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

// The one source for both Get and GetAll. An empty result means the node has no such property: Get
// then fails and GetAll leaves it out.
std::optional<AtSpiBridge::Property> AtSpiBridge::PropertyOf(int node, std::string_view interface,
                                                             std::string_view name) const {
  auto text = [](const std::string& value) { return Property{Property::Text, value, 0, {}, {}}; };
  auto number = [](int32_t value) { return Property{Property::Number, {}, value, {}, {}}; };
  if (interface == AccessibleInterface) {
    if (name == "Name") return text(ToUtf8(NameOf(node)));
    if (name == "Description" || name == "Locale" || name == "AccessibleId" || name == "HelpText")
      return text("");
    if (name == "ChildCount") return number(int32_t(ChildrenOf(node).size()));
    if (name == "Parent") {
      // The application's parent lies in another process: it is the reference the registry gave in
      // its answer to Embed.
      if (node == RootNode)
        return Property{Property::Reference, {}, 0, registryName_, desktopPath_};
      return Property{
          Property::Reference, {}, 0, accessibility_->UniqueName(), PathOf(ParentOf(node))};
    }
    return std::nullopt;
  }
  // More than a courtesy to the caller: only nodes that offer Text get past it, so the object
  // lookup for CharacterCount below never sees the frame or the application.
  const std::vector<std::string> offered = InterfacesOf(node);
  if (std::find(offered.begin(), offered.end(), interface) == offered.end()) return std::nullopt;
  if (interface == ApplicationInterface) {
    if (name == "ToolkitName") return text(DeviceConfiguration().names.program);
    if (name == "Version") return text("1");
    if (name == "AtspiVersion") return text("2.1");
    // The number the registry assigned through Set, see AnswerProperties.
    if (name == "Id") return number(applicationId_);
  } else if (interface == ActionInterface && name == "NActions") {
    // Action is offered only by an object that has an action, so the count is never 0.
    return number(1);
  } else if (interface == TextInterface) {
    if (name == "CaretOffset") return number(0);
    // CharacterStarts gives one entry more than there are characters, the last one marking the
    // end.
    if (name == "CharacterCount")
      return number(int32_t(CharacterStarts(ToUtf8(face_.objects[size_t(node)].text)).size() - 1));
  }
  return std::nullopt;
}

// Each signature must match what is written after it; the kind also decides which of the
// property's fields hold a value.
void AtSpiBridge::WriteVariant(BusWriter& out, const Property& property) {
  switch (property.kind) {
    case Property::Text: out.Variant("s").String(property.text); break;
    case Property::Number: out.Variant("i").Int32(property.number); break;
    case Property::Reference: out.Variant("(so)").Reference(property.bus, property.path); break;
  }
}

bool AtSpiBridge::AnswerProperties(DBusMessage* call, DBusMessage* reply, int node,
                                   const char* member) {
  // What GetAll tries, for any interface; the ones PropertyOf doesn't know there are skipped. For
  // Accessible the first seven remain, for Text the last two. A property added to PropertyOf must
  // be named here as well, or only Get will find it.
  static const char* const Names[] = {"Name",           "Description",  "Parent",   "ChildCount",
                                      "Locale",         "AccessibleId", "HelpText", "ToolkitName",
                                      "Version",        "AtspiVersion", "Id",       "NActions",
                                      "CharacterCount", "CaretOffset"};
  const std::string_view m = member;
  const char* interface = nullptr;
  const char* name = nullptr;
  if (m == "Get" && dbus_message_get_args(call, nullptr, DBUS_TYPE_STRING, &interface,
                                          DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID)) {
    // Looked up before anything is written, so an unknown property leaves the reply empty and the
    // call unanswered.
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
        // Lives for one pass of the loop, so each entry is finished before the next is begun.
        BusWriter entry = all.Entry();
        entry.String(each);
        WriteVariant(entry, *property);
      }
    return true;
  }
  if (m == "Set" && node == RootNode) {
    // The registry numbers the applications it knows.
    DBusMessageIter iter, value;
    // The arguments are interface, property and value: two steps lead to the variant. A value that
    // is no int32 leaves the number as it was, and the call still gets its empty reply.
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

// Reached by the frame and the objects, never by the application, which doesn't offer Component.
bool AtSpiBridge::AnswerComponent(DBusMessage* call, DBusMessage* reply, int node,
                                  const char* member) {
  const std::string_view m = member;
  BusWriter out(reply);
  dbus_int32_t x = 0, y = 0;
  // Stands when the caller's arguments can't be read.
  dbus_uint32_t coordinates = ScreenCoordinates;
  if (m == "GetExtents" || m == "GetPosition" || m == "GetSize") {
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
    // One hit test serves both calls. A node contains the point if it is the deepest object there
    // or an ancestor of it.
    const int at = NodeAt(x, y, coordinates);
    bool inside = at == node;
    // Climbs from the hit towards the frame. With object 5 hit and 3 its parent, asking 3 finds it
    // at the first step; asking the frame succeeds at the top-level object, whose parent is the
    // frame.
    for (int n = at; !inside && n >= 0; n = ParentOf(n)) inside = ParentOf(n) == node;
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
    // Refused: a reader can't move the focus.
    out.Boolean(false);
  } else if (m == "GetAlpha") {
    out.Double(1.0);
  } else {
    return false;
  }
  return true;
}

// Every object here has exactly one action, so the name, description and key binding are given
// without reading the index.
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
    // An unreadable index stays -1, so nothing is done and the answer is false.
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
      // The middle of the object, in device coordinates: edges 10 and 31 give 20. Press and
      // release go to the same point, so they make one complete tap.
      const int x = int((o.rect.left + o.rect.right) / 2),
                y = int((o.rect.top + o.rect.bottom) / 2);
      InputStylus(WM_LBUTTONDOWN, x, y);
      InputStylus(WM_LBUTTONUP, x, y);
      break;
    }
    // What value means depends on the action: here it says which menu to open, for Command it is
    // the command's number.
    case AccessibleAction::OpenMenu: InputOpenMenu(int(o.value)); break;
    case AccessibleAction::Command: InputMenuCommand(WORD(o.value)); break;
  }
}

// Offsets on the bus count characters, while the text is cut in UTF-8 bytes; starts translates. A
// digit followed by a degree sign has the starts 0, 1 and 3: two characters in three bytes.
bool AtSpiBridge::AnswerText(DBusMessage* call, DBusMessage* reply, int node, const char* member) {
  const std::string_view m = member;
  const std::string text = ToUtf8(face_.objects[size_t(node)].text);
  const std::vector<size_t> starts = CharacterStarts(text);
  const int count = int(starts.size() - 1);
  // Every offset out of range, a negative one too, means the end: with 3 characters both -1 and 7
  // become 3. The result is thus always a valid index into starts.
  auto clamp = [count](int offset) { return offset < 0 || offset > count ? count : offset; };
  auto part = [&](int from, int to) {
    from = clamp(from);
    // A range that runs backwards becomes empty, so the length below can't wrap round.
    to = std::max(from, clamp(to));
    return text.substr(starts[size_t(from)], starts[size_t(to)] - starts[size_t(from)]);
  };
  BusWriter out(reply);
  dbus_int32_t first = 0, second = 0;
  dbus_uint32_t kind = 0;
  if (m == "GetText") {
    dbus_message_get_args(call, nullptr, DBUS_TYPE_INT32, &first, DBUS_TYPE_INT32, &second,
                          DBUS_TYPE_INVALID);
    // A negative end asks for everything from the start offset on.
    out.String(part(first, second < 0 ? count : second));
  } else if (m == "GetCharacterAtOffset") {
    dbus_message_get_args(call, nullptr, DBUS_TYPE_INT32, &first, DBUS_TYPE_INVALID);
    // At or past the end the part is empty and the answer is 0.
    const std::u16string one = FromUtf8(part(first, first + 1));
    out.Int32(one.empty() ? 0 : int32_t(one[0]));
  } else if (m == "GetTextAtOffset" || m == "GetStringAtOffset" || m == "GetTextBeforeOffset" ||
             m == "GetTextAfterOffset") {
    // One line of one word: every boundary but a character's takes the whole text.
    dbus_message_get_args(call, nullptr, DBUS_TYPE_INT32, &first, DBUS_TYPE_UINT32, &kind,
                          DBUS_TYPE_INVALID);
    int from = 0, to = count;
    if (m == "GetTextBeforeOffset" || m == "GetTextAfterOffset") {
      // With the whole text as one unit nothing lies before or after it: the range is empty, at
      // the start or at the end.
      from = to = m == "GetTextBeforeOffset" ? 0 : count;
      if (kind == CharacterBoundary) {
        // With 3 characters, before offset 2 is the range 1 to 2 and after offset 0 is also 1 to
        // 2. After offset 2 starts at 3, where the limit on the end leaves it empty.
        from = clamp(m == "GetTextBeforeOffset" ? first - 1 : first + 1);
        to = std::min(count, from + 1);
      }
    } else if (kind == CharacterBoundary) {
      from = clamp(first);
      to = std::min(count, from + 1);
    }
    out.String(part(from, to)).Int32(from).Int32(to);
  } else if (m == "GetNSelections" || m == "GetOffsetAtPoint") {
    out.Int32(0);
  } else if (m == "GetSelection") {
    out.Int32(0).Int32(0);
  } else if (m == "AddSelection" || m == "RemoveSelection" || m == "SetSelection" ||
             m == "SetCaretOffset" || m == "ScrollSubstringTo" || m == "ScrollSubstringToPoint") {
    out.Boolean(false);
  } else if (m == "GetAttributes" || m == "GetAttributeRun") {
    out.Array("{ss}");
    // One run without attributes that spans the whole text.
    out.Int32(0).Int32(count);
  } else if (m == "GetAttributeValue") {
    out.String("");
  } else if (m == "GetDefaultAttributes" || m == "GetDefaultAttributeSet") {
    out.Array("{ss}");
  } else if (m == "GetCharacterExtents") {
    // The display's own: it shows its text in one piece.
    dbus_message_get_args(call, nullptr, DBUS_TYPE_INT32, &first, DBUS_TYPE_UINT32, &kind,
                          DBUS_TYPE_INVALID);
    // In this call kind holds the coordinate type, not a boundary. The offset is read only because
    // it comes first in the arguments.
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
