/*
 * Carries text both ways for one selection of the window, the clipboard or the primary one, with a
 * table of opcodes that lets the same handlers speak either protocol. Text from another client
 * comes as an offer: it is recorded with its types, becomes the selection or the dragged one, and
 * Receive pulls the text through a pipe. Text of our own goes out through a source: Offer sets it,
 * and Send writes text_ to whoever asks. The handlers run while the display's events are
 * dispatched, so what Read finds is as fresh as the last dispatch.
 */
#include "platform/hosts/src/wayland/WaylandSelection.h"

#include <fcntl.h>
#include <poll.h>
#include <SDL.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/hosts/src/wayland/WaylandProtocols.h"

namespace {

// UTF-8 text by the names programs offer it under, the preferred first.
constexpr const char* TextTypes[] = {"text/plain;charset=utf-8", "UTF8_STRING", "text/plain"};
// A client that holds the clipboard answers at once; one that has not written for this
// long is taken to have nothing (the X selection waits as long).
constexpr int AnswerMs = 1000;
// A longer text is refused whole, not cut: Receive returns none as soon as the next piece would
// pass 1048576 bytes.
constexpr size_t MostBytes = size_t(1) << 20;  // far more than a paste replays

// SDL leaves the drop's string to whoever takes the event, to free with SDL_free, hence the
// SDL_strdup. Begin and complete carry no text, so their file stays null from the zeroed event.
void PushDrop(Uint32 type, const std::string* text = nullptr) {
  SDL_Event event{};
  event.type = type;
  event.drop.timestamp = SDL_GetTicks();
  if (text) event.drop.file = SDL_strdup(text->c_str());
  SDL_PushEvent(&event);
}

}  // namespace

// The two protocols differ in their opcodes and in the events they have: the data
// device's drops and actions, the primary selection's none. The handlers are the
// same; each listener lists the events of its own protocol.
struct WaylandSelection::Protocol {
  // Functions, not pointers: the core protocol's interfaces are fields of a WaylandClient, which a
  // static table cannot know yet.
  const wl_interface* (*device)(const WaylandClient&);
  const wl_interface* (*source)(const WaylandClient&);
  uint32_t getDevice, createSource, managerDestroy;  // managerDestroy: 0 for none
  // The release request came to the device in a later version than the device itself; below
  // deviceReleaseSince only the proxy is dropped.
  uint32_t setSelection, deviceRelease, deviceReleaseSince;
  uint32_t offerReceive, offerDestroy, sourceOffer, sourceDestroy;
  const void* deviceListener;
  const void* offerListener;
  const void* sourceListener;
};

// libwayland reads a listener as an array of function pointers indexed by the event's number, so
// the members here must stay in the protocol's order. The parameters are typed as the data
// device's so that the same handlers fit both; they are opaque pointers either way.
struct WaylandSelection::PrimaryDeviceListener {
  void (*dataOffer)(void*, wl_data_device*, wl_data_offer*);
  void (*selection)(void*, wl_data_device*, wl_data_offer*);
};
struct WaylandSelection::PrimaryOfferListener {
  void (*offer)(void*, wl_data_offer*, const char*);
};
struct WaylandSelection::PrimarySourceListener {
  void (*send)(void*, wl_data_source*, const char*, int32_t);
  void (*cancelled)(void*, wl_data_source*);
};

// In the protocol's order: data_offer, enter, leave, motion, drop, selection. Motion is ignored
// because the whole window takes a drop, wherever the pointer is.
const wl_data_device_listener WaylandSelection::DataDeviceListener{
    NewOffer, Enter, Leave, WaylandIgnored, Drop, Selection};
const wl_data_offer_listener WaylandSelection::DataOfferListener{OfferType, WaylandIgnored,
                                                                 WaylandIgnored};
// In the protocol's order: target, send, cancelled, then three events about drags, which a source
// used for a selection has no need of.
const wl_data_source_listener WaylandSelection::DataSourceListener{
    WaylandIgnored, Send, Cancelled, WaylandIgnored, WaylandIgnored, WaylandIgnored};
const WaylandSelection::PrimaryDeviceListener WaylandSelection::PrimaryDevice{NewOffer, Selection};
const WaylandSelection::PrimaryOfferListener WaylandSelection::PrimaryOffer{OfferType};
const WaylandSelection::PrimarySourceListener WaylandSelection::PrimarySource{Send, Cancelled};

const WaylandSelection::Protocol WaylandSelection::DataDevice{
    [](const WaylandClient& wl) { return wl.dataDeviceInterface; },
    [](const WaylandClient& wl) { return wl.dataSourceInterface; },
    WL_DATA_DEVICE_MANAGER_GET_DATA_DEVICE,
    WL_DATA_DEVICE_MANAGER_CREATE_DATA_SOURCE,
    0,
    WL_DATA_DEVICE_SET_SELECTION,
    WL_DATA_DEVICE_RELEASE,
    WL_DATA_DEVICE_RELEASE_SINCE_VERSION,
    WL_DATA_OFFER_RECEIVE,
    WL_DATA_OFFER_DESTROY,
    WL_DATA_SOURCE_OFFER,
    WL_DATA_SOURCE_DESTROY,
    &DataDeviceListener,
    &DataOfferListener,
    &DataSourceListener,
};

// The 1 for deviceReleaseSince holds for any version, so the destructor always sends this device
// its destroy request.
const WaylandSelection::Protocol WaylandSelection::PrimarySelection{
    [](const WaylandClient&) { return &PrimarySelectionDeviceInterface; },
    [](const WaylandClient&) { return &PrimarySelectionSourceInterface; },
    PrimarySelectionManagerGetDevice,
    PrimarySelectionManagerCreateSource,
    PrimarySelectionManagerDestroy,
    PrimarySelectionDeviceSetSelection,
    PrimarySelectionDeviceDestroy,
    1,
    PrimarySelectionOfferReceive,
    PrimarySelectionOfferDestroy,
    PrimarySelectionSourceOffer,
    PrimarySelectionSourceDestroy,
    &PrimaryDevice,
    &PrimaryOffer,
    &PrimarySource,
};

WaylandSelection::WaylandSelection(const WaylandClient& wl, wl_display* display, wl_proxy* manager,
                                   WaylandSeat& seat, Kind kind)
    : wl_(wl),
      protocol_(kind == Kind::Clipboard ? DataDevice : PrimarySelection),
      display_(display),
      manager_(manager),
      seat_(seat) {
  // The nullptr before the seat holds the place of the new object's id, which libwayland fills in.
  device_ =
      wl_.Request(manager_, protocol_.getDevice, protocol_.device(wl_), nullptr, seat_.Seat());
  if (device_) Listen(device_, protocol_.deviceListener);
}

// Forget takes the offer out of offers_, which ends the loop. The manager goes last, after the
// objects made through it.
WaylandSelection::~WaylandSelection() {
  while (!offers_.empty()) Forget(offers_.back().get());
  if (source_) wl_.Destroy(source_, protocol_.sourceDestroy);
  if (device_) {
    if (wl_.getVersion(device_) >= protocol_.deviceReleaseSince)
      wl_.Destroy(device_, protocol_.deviceRelease);
    else
      wl_.destroy(device_);
  }
  if (protocol_.managerDestroy)
    wl_.Destroy(manager_, protocol_.managerDestroy);
  else
    wl_.destroy(manager_);
}

// Without data the handlers get this object; an offer passes its own Offered instead, so OfferType
// needs no search.
void WaylandSelection::Listen(wl_proxy* object, const void* listener, void* data) const {
  wl_.addListener(object, reinterpret_cast<void (**)(void)>(const_cast<void*>(listener)),
                  data ? data : const_cast<WaylandSelection*>(this));
}

WaylandSelection::Offered* WaylandSelection::Find(wl_data_offer* offer) {
  auto* proxy = reinterpret_cast<wl_proxy*>(offer);
  for (auto& offered : offers_)
    if (offered->offer == proxy) return offered.get();
  return nullptr;
}

// Both pointers are cleared before the Offered is freed, so neither is left dangling. Null is
// accepted, which lets Selection and Leave call this without asking whether there is anything to
// forget.
void WaylandSelection::Forget(Offered* offered) {
  if (!offered) return;
  if (selection_ == offered) selection_ = nullptr;
  if (dragged_ == offered) dragged_ = nullptr;
  wl_.Destroy(offered->offer, protocol_.offerDestroy);
  std::erase_if(offers_, [offered](const auto& kept) { return kept.get() == offered; });
}

void WaylandSelection::NewOffer(void* data, wl_data_device*, wl_data_offer* offer) {
  auto* self = static_cast<WaylandSelection*>(data);
  auto offered = std::make_unique<Offered>();
  offered->owner = self;
  offered->offer = reinterpret_cast<wl_proxy*>(offer);
  // The listener has to be set within this handler: the offer's types are the next events, and
  // they would be lost without one. Its data is the Offered's address, which stays the same when
  // offers_ grows because the vector holds unique_ptrs.
  self->Listen(offered->offer, self->protocol_.offerListener, offered.get());
  self->offers_.push_back(std::move(offered));
}

void WaylandSelection::OfferType(void* data, wl_data_offer*, const char* type) {
  static_cast<Offered*>(data)->types.emplace_back(type);
}

// A null offer means the selection is now empty, or of a kind nobody holds. The same offer told
// twice is kept; a different one replaces the old, which is destroyed here.
void WaylandSelection::Selection(void* data, wl_data_device*, wl_data_offer* offer) {
  auto* self = static_cast<WaylandSelection*>(data);
  Offered* now = offer ? self->Find(offer) : nullptr;
  if (self->selection_ != now) self->Forget(self->selection_);
  self->selection_ = now;
}

void WaylandSelection::Enter(void* data, wl_data_device*, uint32_t serial, wl_surface* surface,
                             wl_fixed_t, wl_fixed_t, wl_data_offer* offer) {
  auto* self = static_cast<WaylandSelection*>(data);
  Offered* offered = offer ? self->Find(offer) : nullptr;
  if (!offered) return;
  // A drag over another surface, or one without text, gets a null type: accept then tells its
  // source that nothing would be taken. The offer is forgotten below, so a Drop that follows finds
  // dragged_ null and does nothing.
  const char* type =
      reinterpret_cast<wl_proxy*>(surface) == self->window_ ? TextType(*offered) : nullptr;
  self->wl_.Request(offered->offer, WL_DATA_OFFER_ACCEPT, nullptr, serial, type);
  if (type && self->wl_.getVersion(offered->offer) >= WL_DATA_OFFER_SET_ACTIONS_SINCE_VERSION)
    self->wl_.Request(offered->offer, WL_DATA_OFFER_SET_ACTIONS, nullptr,
                      uint32_t(WL_DATA_DEVICE_MANAGER_DND_ACTION_COPY),
                      uint32_t(WL_DATA_DEVICE_MANAGER_DND_ACTION_COPY));
  self->dragged_ = type ? offered : nullptr;
  if (!type) self->Forget(offered);
}

void WaylandSelection::Leave(void* data, wl_data_device*) {
  auto* self = static_cast<WaylandSelection*>(data);
  self->Forget(self->dragged_);
}

void WaylandSelection::Drop(void* data, wl_data_device*) {
  auto* self = static_cast<WaylandSelection*>(data);
  Offered* dropped = self->dragged_;
  if (!dropped) return;
  std::optional<std::string> text = self->Receive(*dropped);
  // Finish must go out while the offer still exists, so before Forget. Offers of an older version
  // have no such request.
  if (self->wl_.getVersion(dropped->offer) >= WL_DATA_OFFER_FINISH_SINCE_VERSION)
    self->wl_.Request(dropped->offer, WL_DATA_OFFER_FINISH, nullptr);
  self->Forget(dropped);
  if (!text) return;
  // Queued only once the whole text is here, so the host does not see a drop begin that has
  // nothing to follow.
  PushDrop(SDL_DROPBEGIN);
  PushDrop(SDL_DROPTEXT, &*text);
  PushDrop(SDL_DROPCOMPLETE);
}

// Our order of preference decides, not the offer's: one that lists text/plain before UTF8_STRING
// gives UTF8_STRING. The result points into TextTypes, so it outlives the offer.
const char* WaylandSelection::TextType(const Offered& offered) {
  for (const char* type : TextTypes)
    if (std::find(offered.types.begin(), offered.types.end(), type) != offered.types.end())
      return type;
  return nullptr;
}

std::optional<std::string> WaylandSelection::Receive(const Offered& offered) {
  const char* type = TextType(offered);
  int pipeFds[2];
  if (!type || pipe2(pipeFds, O_CLOEXEC) != 0) return std::nullopt;
  wl_.Request(offered.offer, protocol_.offerReceive, nullptr, type, pipeFds[1]);
  // Nothing below dispatches or flushes, so a request left in the buffer would never reach the
  // other client and the wait would be for nothing.
  wl_.flush(display_);
  // Our copy of the write end has to go, or the pipe would stay open after the other client closed
  // its own and the end of the text would not show.
  close(pipeFds[1]);
  std::string text;
  char buffer[4096];
  for (;;) {
    pollfd ready{pipeFds[0], POLLIN, 0};
    // The limit is for each silence, not for the whole text: pieces that come 900 ms apart are all
    // taken.
    const int polled = poll(&ready, 1, AnswerMs);
    if (polled < 0 && errno == EINTR) continue;
    const ssize_t got = polled > 0 ? read(pipeFds[0], buffer, sizeof buffer) : -1;
    if (got < 0 && errno == EINTR) continue;
    // Only the end of the pipe gives the text, even an empty one. A failed read or a text over the
    // limit drops what has come so far.
    if (got <= 0 || text.size() + size_t(got) > MostBytes) {
      close(pipeFds[0]);
      if (got == 0) return text;
      return std::nullopt;
    }
    text.append(buffer, size_t(got));
  }
}

// An empty text of our own comes back as an empty string; a selection that no one holds comes back
// as none.
std::optional<std::string> WaylandSelection::Read() {
  if (source_) return text_;  // ours: asking would wait on ourselves
  if (!selection_) return std::nullopt;
  return Receive(*selection_);
}

bool WaylandSelection::Offer(const std::string& utf8) {
  if (!device_) return false;
  // A compositor takes one selection per input event: a second set within the same
  // one (emptying the clipboard, then filling it) changes what the first offers.
  const uint32_t serial = seat_.LastSerial();
  // Emptying and then filling under serial 41 makes one source: the second call just replaces
  // text_, which Send reads at the moment it is asked. The next press brings a new serial and with
  // it a new source.
  if (source_ && serial == sourceSerial_) {
    text_ = utf8;
    return true;
  }
  wl_proxy* source = wl_.Request(manager_, protocol_.createSource, protocol_.source(wl_), nullptr);
  if (!source) return false;
  Listen(source, protocol_.sourceListener);
  for (const char* type : TextTypes) wl_.Request(source, protocol_.sourceOffer, nullptr, type);
  wl_.Request(device_, protocol_.setSelection, nullptr, source, serial);
  // The old source goes only after the new one was set; destroyed first, it would leave the
  // selection empty in between.
  if (source_) wl_.Destroy(source_, protocol_.sourceDestroy);
  source_ = source;
  sourceSerial_ = serial;
  text_ = utf8;
  wl_.flush(display_);
  return true;
}

// The type asked for does not matter, as each of TextTypes is served with the same UTF-8 bytes.
// The descriptor is ours to close, and closing it is how the reader learns that the text is
// complete.
void WaylandSelection::Send(void* data, wl_data_source*, const char*, int32_t fd) {
  const std::string& text = static_cast<WaylandSelection*>(data)->text_;
  // The reader may be slow; the pipe blocks until it has taken everything. One that
  // goes away early must not end the program: its SIGPIPE is taken here.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  sigset_t brokenPipe, before;
  sigemptyset(&brokenPipe);
  sigaddset(&brokenPipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &brokenPipe, &before);
  for (size_t sent = 0; sent < text.size();) {
    const ssize_t put = write(fd, text.data() + sent, text.size() - sent);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) break;
    sent += size_t(put);
  }
  close(fd);
  const timespec none{};
  // A write to a closed pipe leaves SIGPIPE pending on this thread while it is blocked. The zero
  // wait takes it, or returns at once when there is none; it must come before the old mask is
  // back, which would deliver it.
  sigtimedwait(&brokenPipe, nullptr, &none);
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

// Another client has the selection now. The text is dropped only if the source is the current one,
// and with source_ null Read turns to selection_ again.
void WaylandSelection::Cancelled(void* data, wl_data_source* source) {
  auto* self = static_cast<WaylandSelection*>(data);
  auto* proxy = reinterpret_cast<wl_proxy*>(source);
  self->wl_.Destroy(proxy, self->protocol_.sourceDestroy);
  if (self->source_ == proxy) {
    self->source_ = nullptr;
    self->text_.clear();
  }
}
