/*
 * Runs the window's connection to the compositor, from binding its globals to the wait that drives
 * every handler. Connect gathers the globals and builds the seat and the selections; Open then
 * makes the window and waits for its first configure, before which Present draws nothing. From
 * there the host alternates Present with Wait, and Dispatch reads the display, the key repeat's
 * timer and the wake descriptor in one poll. Without a frame from the compositor, the window draws
 * a title bar of its own, and Top tells its height to size, drawing and input alike. A lost
 * connection sets broken_, which ends dispatching for good.
 */
#include "platform/hosts/src/wayland/WaylandWindow.h"

#include <linux/input-event-codes.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/core/src/MonotonicClock.h"
#include "platform/core/src/StderrLine.h"
#include "platform/DeviceConfig.h"
#include "platform/hosts/src/wayland/WaylandFrame.h"

namespace {

// The versions whose requests and events this window uses: the surface's buffer
// scale came with 3, the keyboard's repeat with the seat's 4, the output's scale
// with 2, drops with the data device's 3.
constexpr uint32_t CompositorVersion = 4, SeatVersion = 5, OutputVersion = 2, DataDeviceVersion = 3;
// A compositor places a new window at once; the start does not wait longer on one
// that does not.
constexpr int PlaceMs = 2000;

}  // namespace

const wl_registry_listener WaylandWindow::RegistryListener{Global, WaylandIgnored};
const XdgWmBaseListener WaylandWindow::ShellListener{Ping};
const XdgSurfaceListener WaylandWindow::SurfaceListener{SurfaceConfigure};
const XdgToplevelListener WaylandWindow::ToplevelListener{ToplevelConfigure, ToplevelClose};
const XdgToplevelDecorationListener WaylandWindow::DecorationListener{DecorationConfigure};
// The slots follow the protocol's order of events: geometry, mode, done, scale, name, description.
const wl_output_listener WaylandWindow::OutputListener{
    WaylandIgnored, OutputMode, WaylandIgnored, OutputScale, WaylandIgnored, WaylandIgnored};

// Null on any failure. The half-built window is then destroyed, so the destructor has to cope with
// members that were not set yet.
std::unique_ptr<WaylandWindow> WaylandWindow::Connect() {
  std::unique_ptr<WaylandWindow> window(new WaylandWindow);
  WaylandClient& wl = window->wl_;
  if (!wl.Open()) return nullptr;
  window->display_ = wl.connect(nullptr);
  if (!window->display_) return nullptr;
  window->registry_ = wl.GetRegistry(window->display_);
  if (!window->registry_) return nullptr;
  wl.Listen(window->registry_, RegistryListener, window.get());
  // The globals, then what binding the outputs and the seat told.
  if (wl.roundtrip(window->display_) < 0 || wl.roundtrip(window->display_) < 0) return nullptr;
  // The window cannot do without these four; the clipboard, the primary selection and the
  // compositor's frames are optional and are tested where they are used.
  if (!window->compositor_ || !window->shm_ || !window->seat_ || !window->shell_) return nullptr;
  // Each manager is its selection's from now on.
  using Kind = WaylandSelection::Kind;
  // The member is emptied as the manager is handed over, or the destructor would destroy it a
  // second time.
  if (wl_proxy* manager = std::exchange(window->dataManager_, nullptr))
    window->selection_ = std::make_unique<WaylandSelection>(wl, window->display_, manager,
                                                            *window->seat_, Kind::Clipboard);
  if (wl_proxy* manager = std::exchange(window->primaryManager_, nullptr))
    window->primary_ = std::make_unique<WaylandSelection>(wl, window->display_, manager,
                                                          *window->seat_, Kind::Primary);
  window->wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  return window->wake_ >= 0 ? std::move(window) : nullptr;
}

// The order is the protocol's: the decoration before its toplevel, that before the xdg surface,
// that before the surface, and the shell after the xdg surfaces made from it. The selections hold
// a reference to the seat and so go before it.
WaylandWindow::~WaylandWindow() {
  pixels_.reset();
  if (decoration_) wl_.Destroy(decoration_, XdgToplevelDecorationDestroy);
  if (toplevel_) wl_.Destroy(toplevel_, XdgToplevelDestroy);
  if (xdgSurface_) wl_.Destroy(xdgSurface_, XdgSurfaceDestroy);
  if (surface_) wl_.Destroy(surface_, WL_SURFACE_DESTROY);
  if (decorations_) wl_.Destroy(decorations_, XdgDecorationManagerDestroy);
  if (shell_) wl_.Destroy(shell_, XdgWmBaseDestroy);
  selection_.reset();
  primary_.reset();
  seat_.reset();
  // The two managers are still here only if Connect gave up before the selections took them.
  if (dataManager_) wl_.destroy(dataManager_);
  if (primaryManager_) wl_.Destroy(primaryManager_, PrimarySelectionManagerDestroy);
  for (const Output& output : outputs_) wl_.destroy(output.proxy);
  if (shm_) wl_.destroy(shm_);
  if (compositor_) wl_.destroy(compositor_);
  if (registry_) wl_.destroy(registry_);
  if (display_) {
    // Sends the destroy requests still in the buffer, as disconnecting does not.
    wl_.flush(display_);
    wl_.disconnect(display_);
  }
  if (wake_ >= 0) close(wake_);
}

void WaylandWindow::Global(void* data, wl_registry*, uint32_t name, const char* interface,
                           uint32_t version) {
  auto* self = static_cast<WaylandWindow*>(data);
  const WaylandClient& wl = self->wl_;
  // Binds the lower of the offered version and the one this code knows: a seat offered at 9 is
  // bound at 5, one at 3 stays at 3. A higher one could bring events the listeners have no slot
  // for.
  auto bind = [&](const wl_interface* type, uint32_t most) {
    return wl.Bind(self->registry_, name, type, std::min(version, most));
  };
  if (!self->compositor_ && std::strcmp(interface, "wl_compositor") == 0) {
    self->compositor_ = bind(wl.compositorInterface, CompositorVersion);
  } else if (!self->shm_ && std::strcmp(interface, "wl_shm") == 0) {
    self->shm_ = bind(wl.shmInterface, 1);
  } else if (!self->seat_ && std::strcmp(interface, "wl_seat") == 0) {
    // Its capabilities follow at once: it listens from the start.
    if (wl_proxy* seat = bind(wl.seatInterface, SeatVersion))
      self->seat_ = std::make_unique<WaylandSeat>(wl, seat);
  } else if (!self->dataManager_ && std::strcmp(interface, "wl_data_device_manager") == 0) {
    self->dataManager_ = bind(wl.dataDeviceManagerInterface, DataDeviceVersion);
  } else if (!self->shell_ && std::strcmp(interface, "xdg_wm_base") == 0) {
    self->shell_ = bind(&XdgWmBaseInterface, XdgWmBaseVersion);
    if (self->shell_) wl.Listen(self->shell_, ShellListener, self);
  } else if (!self->decorations_ && std::strcmp(interface, "zxdg_decoration_manager_v1") == 0) {
    self->decorations_ = bind(&XdgDecorationManagerInterface, XdgDecorationVersion);
  } else if (!self->primaryManager_ &&
             std::strcmp(interface, "zwp_primary_selection_device_manager_v1") == 0) {
    self->primaryManager_ = bind(&PrimarySelectionManagerInterface, 1);
  } else if (std::strcmp(interface, "wl_output") == 0) {
    if (wl_proxy* output = bind(wl.outputInterface, OutputVersion)) {
      self->outputs_.push_back({output});
      // The listener gets the window and not the Output, whose address changes when outputs_
      // grows; FindOutput looks it up by proxy for each event.
      wl.Listen(output, OutputListener, self);
    }
  }
}

WaylandWindow::Output* WaylandWindow::FindOutput(wl_output* output) {
  auto* proxy = reinterpret_cast<wl_proxy*>(output);
  for (Output& known : outputs_)
    if (known.proxy == proxy) return &known;
  return nullptr;
}

void WaylandWindow::OutputMode(void* data, wl_output* output, uint32_t flags, int32_t width,
                               int32_t height, int32_t) {
  Output* known = static_cast<WaylandWindow*>(data)->FindOutput(output);
  // An output may list modes it is not using; the current one alone gives the size.
  if (!known || !(flags & WL_OUTPUT_MODE_CURRENT)) return;
  known->width = width;
  known->height = height;
}

void WaylandWindow::OutputScale(void* data, wl_output* output, int32_t factor) {
  if (Output* known = static_cast<WaylandWindow*>(data)->FindOutput(output))
    known->scale = std::max(1, factor);
}

// The first output's size in points, from its pixels: 3840 x 2160 at scale 2 gives 1920 x 1080.
// None before a mode was told. OutputScale stores no factor below 1, which keeps the division
// sound.
std::optional<SDL_Rect> WaylandWindow::OutputArea() const {
  if (outputs_.empty() || outputs_[0].width <= 0 || outputs_[0].height <= 0) return std::nullopt;
  const Output& first = outputs_[0];
  return SDL_Rect{0, 0, first.width / first.scale, first.height / first.scale};
}

// The largest scale of the outputs, as a window may be shown on any of them.
int WaylandWindow::BufferScale() const {
  // Without outputs the scale is 1. With one output at 1 and one at 2 it is 2, and the compositor
  // scales the picture down on the first.
  int scale = 1;
  for (const Output& output : outputs_) scale = std::max(scale, output.scale);
  return scale;
}

bool WaylandWindow::Open(const std::string& title, const std::string& appId, int width,
                         int height) {
  // A request that fails leaves null for the ones after it, so testing toplevel_ covers all three.
  surface_ = wl_.Request(compositor_, WL_COMPOSITOR_CREATE_SURFACE, wl_.surfaceInterface, nullptr);
  xdgSurface_ = surface_ ? wl_.Request(shell_, XdgWmBaseGetXdgSurface, &XdgSurfaceInterface,
                                       nullptr, surface_)
                         : nullptr;
  toplevel_ = xdgSurface_
                  ? wl_.Request(xdgSurface_, XdgSurfaceGetToplevel, &XdgToplevelInterface, nullptr)
                  : nullptr;
  if (!toplevel_) return false;
  wl_.Listen(xdgSurface_, SurfaceListener, this);
  wl_.Listen(toplevel_, ToplevelListener, this);
  // Where the compositor draws frames it says so before the first configure.
  if (decorations_) {
    decoration_ = wl_.Request(decorations_, XdgDecorationManagerGetToplevelDecoration,
                              &XdgToplevelDecorationInterface, nullptr, toplevel_);
    if (decoration_) {
      wl_.Listen(decoration_, DecorationListener, this);
      wl_.Request(decoration_, XdgToplevelDecorationSetMode, nullptr, XdgDecorationServerSide);
    }
  }
  seat_->Follow(surface_, compositor_, shm_);
  if (selection_) selection_->Follow(surface_);
  pixels_ = std::make_unique<WaylandSurface>(wl_, display_, surface_, shm_);
  // Set before SetSize, which sends them to the compositor.
  width_ = width;
  height_ = height;
  wl_.Request(toplevel_, XdgToplevelSetAppId, nullptr, appId.c_str());
  SetTitle(title);
  SetSize();
  // This commit carries no buffer on purpose: it asks for the first configure, and the protocol
  // forbids a buffer before that.
  wl_.Request(surface_, WL_SURFACE_COMMIT, nullptr);
  const int64_t deadline = int64_t(MonotonicMs()) + PlaceMs;
  while (!configured_ && !broken_) {
    // Dispatch returns after any event, not just the configure, so the time left is worked out
    // anew on each turn: 300 ms in, 1700 remain.
    const int64_t left = deadline - int64_t(MonotonicMs());
    if (left <= 0 || !Dispatch(int(left))) break;
  }
  return configured_;
}

// Null where the compositor lacks the kind's manager; Offer then says false and Read gives none.
WaylandSelection* WaylandWindow::SelectionOf(WaylandSelection::Kind kind) const {
  return kind == WaylandSelection::Kind::Clipboard ? selection_.get() : primary_.get();
}

bool WaylandWindow::Offer(WaylandSelection::Kind kind, const std::string& utf8) {
  WaylandSelection* selection = SelectionOf(kind);
  return selection && selection->Offer(utf8);
}

std::optional<std::string> WaylandWindow::Read(WaylandSelection::Kind kind) {
  WaylandSelection* selection = SelectionOf(kind);
  return selection ? selection->Read() : std::nullopt;
}

// In points, and 0 when the compositor draws the frame. It can change while the window is open, so
// it is asked for at each use.
int WaylandWindow::Top() const { return serverFrame_ ? 0 : WaylandFrame::Height; }

void WaylandWindow::SetTitle(const std::string& title) {
  if (toplevel_) wl_.Request(toplevel_, XdgToplevelSetTitle, nullptr, title.c_str());
}

// The window is as large as the screen and its bar, and no larger or smaller.
void WaylandWindow::SetSize() {
  const int height = height_ + Top();
  wl_.Request(toplevel_, XdgToplevelSetMinSize, nullptr, int32_t(width_), int32_t(height));
  wl_.Request(toplevel_, XdgToplevelSetMaxSize, nullptr, int32_t(width_), int32_t(height));
  // The geometry includes our bar, as the compositor places and measures the window by it.
  wl_.Request(xdgSurface_, XdgSurfaceSetWindowGeometry, nullptr, 0, 0, int32_t(width_),
              int32_t(height));
  // Given anew with each size, because the bar may have come or gone since. The function holds
  // this window, which the seat does not outlive.
  seat_->UseFrame(Top(), [this](int x, uint32_t button, bool pressed, uint32_t serial) {
    FramePress(x, button, pressed, serial);
  });
}

void WaylandWindow::Resize(int width, int height) {
  if (!toplevel_ || (width == width_ && height == height_)) return;
  width_ = width;
  height_ = height;
  // Otherwise the next configure would redraw the old screen at the new size.
  shown_ = nullptr;  // of the other shape
  // The new size holds with the next frame's commit.
  SetSize();
}

void WaylandWindow::Present(const ScreenPixels& screen) {
  if (!configured_ || broken_ || screen.width <= 0) return;
  // A pointer, not a copy: SurfaceConfigure may draw from it later, so the host must keep the
  // screen alive until the next Present or Resize.
  shown_ = &screen;
  // A window 480 wide with a screen of 160 gives zoom 3. One narrower than the screen would give
  // 0, which is raised to 1.
  pixels_->Present(screen, std::max(1, width_ / screen.width), BufferScale(), Top(), active_);
}

void WaylandWindow::Ping(void* data, wl_proxy*, uint32_t serial) {
  auto* self = static_cast<WaylandWindow*>(data);
  // A compositor takes a window that leaves its pings unanswered for hung. The answer is sent only
  // while events are dispatched, so a host that stays away from Wait too long looks just like
  // that.
  self->wl_.Request(self->shell_, XdgWmBasePong, nullptr, serial);
}

// The window keeps its size whatever the compositor suggests: the device's screen
// has one. A frame of our own shows whether the window is active.
void WaylandWindow::ToplevelConfigure(void* data, wl_proxy*, int32_t, int32_t, wl_array* states) {
  auto* self = static_cast<WaylandWindow*>(data);
  bool active = false;
  // The array's size is in bytes: 8 bytes are two states. The result is only stored here; the
  // surface's configure, which closes the sequence, draws it.
  const auto* state = static_cast<const uint32_t*>(states->data);
  for (size_t i = 0; i < states->size / sizeof(uint32_t); ++i)
    active = active || state[i] == XdgToplevelStateActivated;
  self->active_ = active;
}

void WaylandWindow::SurfaceConfigure(void* data, wl_proxy*, uint32_t serial) {
  auto* self = static_cast<WaylandWindow*>(data);
  // The acknowledgement must precede the commit that answers the configure, and Present below
  // makes one.
  self->wl_.Request(self->xdgSurface_, XdgSurfaceAckConfigure, nullptr, serial);
  const bool first = !self->configured_;
  self->configured_ = true;
  // The bar drawn anew for the state; the first frame comes from the host.
  if (!first && self->shown_ && self->Top() > 0) self->Present(*self->shown_);
}

// Only a wish: the window stays until the host acts on the event.
void WaylandWindow::ToplevelClose(void*, wl_proxy*) { PushWindowEvent(SDL_WINDOWEVENT_CLOSE); }

void WaylandWindow::DecorationConfigure(void* data, wl_proxy*, uint32_t mode) {
  auto* self = static_cast<WaylandWindow*>(data);
  const bool server = mode == XdgDecorationServerSide;
  // Once the mode differs, Top differs too, and the size limits, the geometry and the seat's title
  // bar all depend on it.
  if (server == self->serverFrame_) return;
  self->serverFrame_ = server;
  self->SetSize();
}

// The bar moves the window, a right click opens the compositor's window menu, and
// the close button closes it once released over it.
void WaylandWindow::FramePress(int x, uint32_t button, bool pressed, uint32_t serial) {
  const WaylandFrame::Part part = WaylandFrame::PartAt(x, width_);
  if (button == BTN_LEFT && part == WaylandFrame::Part::Close) {
    // Both ends of the click must be on the button. A press on it released elsewhere is cleared
    // further down, and a release over it that began elsewhere finds closePressed_ false.
    if (pressed) closePressed_ = true;
    if (!pressed && closePressed_) PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    if (!pressed) closePressed_ = false;
    return;
  }
  closePressed_ = false;
  if (!pressed) return;
  if (button == BTN_LEFT)
    wl_.Request(toplevel_, XdgToplevelMove, nullptr, seat_->Seat(), serial);
  else if (button == BTN_RIGHT)
    wl_.Request(toplevel_, XdgToplevelShowWindowMenu, nullptr, seat_->Seat(), serial, int32_t(x),
                int32_t(0));
}

// The host hears of the lost connection as a single close event, however often this is called. The
// false is for Dispatch to return directly.
bool WaylandWindow::Broke() {
  if (!broken_) PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
  broken_ = true;
  return false;
}

void WaylandWindow::Wait(int timeoutMs) {
  // SIGTERM and SIGINT reach SDL's handlers only during the wait itself, so one that
  // came just before it is not slept through: SDL queues its quit at the next pump.
  sigset_t endings, before;
  sigemptyset(&endings);
  sigaddset(&endings, SIGTERM);
  sigaddset(&endings, SIGINT);
  pthread_sigmask(SIG_BLOCK, &endings, &before);
  SDL_PumpEvents();
  // With an event already queued the wait becomes a mere look: a timeout of 0 still reads what the
  // compositor has sent, without delaying the host.
  const bool waiting = SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0;
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  Dispatch(waiting ? 0 : timeoutMs);
}

bool WaylandWindow::Dispatch(int timeoutMs) {
  if (broken_) return false;
  // Preparing fails while events are queued, so they are handled first. Going on to the poll with
  // them would sleep on events that were read already and no longer make the descriptor readable.
  while (wl_.prepareRead(display_) != 0)
    if (wl_.dispatchPending(display_) < 0) return Broke();
  // EAGAIN means the socket is full, not lost: the rest stays in the buffer for a later flush.
  if (wl_.flush(display_) < 0 && errno != EAGAIN) {
    wl_.cancelRead(display_);
    return Broke();
  }
  // A negative descriptor is skipped by the poll and its revents stay 0, so a seat that is not
  // there needs no case of its own.
  pollfd ready[] = {{wl_.getFd(display_), POLLIN, 0},
                    {seat_ ? seat_->RepeatFd() : -1, POLLIN, 0},
                    {wake_, POLLIN, 0}};
  // 1500 ms becomes 1 s and 500000000 ns. A negative timeout passes no limit below and waits until
  // something happens.
  timespec limit{timeoutMs / 1000, long(timeoutMs % 1000) * 1000000L};
  sigset_t during;
  // With no new set this only reads the current mask. ppoll puts the changed copy in place and
  // takes it back as one step with the wait, so a signal blocked until then ends the wait instead
  // of slipping in before it.
  pthread_sigmask(SIG_SETMASK, nullptr, &during);
  sigdelset(&during, SIGTERM);
  sigdelset(&during, SIGINT);
  const int polled = ppoll(ready, 3, timeoutMs < 0 ? nullptr : &limit, &during);
  // A hang-up or an error goes to the read as well, where it shows as a failure and so as a lost
  // connection.
  if (polled > 0 && (ready[0].revents & (POLLIN | POLLHUP | POLLERR))) {
    if (wl_.readEvents(display_) < 0) return Broke();
  } else {
    // A prepared read must be either done or cancelled. A timeout, a signal and the other two
    // descriptors all come through here.
    wl_.cancelRead(display_);
  }
  // Reading only queues the events; the handlers run here.
  if (wl_.dispatchPending(display_) < 0) return Broke();
  // After the dispatch, so that a key's release that came in the same wait is handled before its
  // repeat.
  if (polled > 0 && (ready[1].revents & POLLIN)) seat_->Repeat();
  if (polled > 0 && (ready[2].revents & POLLIN)) {
    // Reading sets the eventfd's counter back to 0, so several wakes before this point count as
    // one. Left unread, it would end each later wait at once.
    uint64_t count = 0;
    [[maybe_unused]] ssize_t drained = read(wake_, &count, sizeof count);
  }
  // What the handlers asked for, such as the answer to a ping, leaves now and not at the next
  // wait.
  wl_.flush(display_);
  return true;
}
