// Retrieval order, as a device program expects: posted and input messages first,
// then WM_QUIT, then WM_PAINT for a shown window with an invalid region (parents
// before children), then WM_TIMER for the earliest due timer (a timer that keeps
// being due is fired once per retrieval and rescheduled from the current time).
#include "platform/windows/src/MessageQueue.h"

#include <algorithm>
#include <climits>
#include <deque>
#include <vector>

#include "platform/core/src/Host.h"
#include "platform/core/src/ResourceObjects.h"
#include "platform/DeviceConfig.h"
#include "platform/Window.h"
#include "platform/windows/src/ScreenComposition.h"
#include "platform/windows/src/WindowTree.h"

namespace {

// The shortest timer period; a period of 0 would fire on every retrieval.
constexpr UINT MinTimerMs = 10;

// The control flag travels with its message and becomes the queue's controlDown only when a key
// message is removed, so a key is judged by the state it was queued with, even if more keys wait
// behind it.
struct QueuedMessage {
  MSG msg;
  bool control;
  bool input = false;  // from outside the device (Device.h's input calls)
};

// The pair of window and id identifies a timer. The order number settles which of two timers with
// the same due time fires first.
struct Timer {
  HWND window;
  UINT_PTR id;
  UINT elapse;
  uint64_t due;
  TIMERPROC callback;
  uint64_t order;
};

// Quit, paint and timer messages are not held in the deque; TakeMessage makes them up from these
// fields and the window tree when no queued message matches.
struct QueueState {
  std::deque<QueuedMessage> queue;
  std::vector<Timer> timers;
  uint64_t timerOrder = 0;
  UINT_PTR nextTimerId = 1;
  bool quitPosted = false;
  int quitCode = 0;
  bool controlDown = false;
  POINT lastPoint{0, 0};
  uint64_t beginPaints = 0;
};

QueueState& State() {
  static QueueState state;
  return state;
}

// A window filter also lets through messages for descendants and hides those without a window. Low
// and high both 0 mean no range; otherwise both ends are included.
bool MatchesFilter(const MSG& m, HWND filter, UINT low, UINT high) {
  if (filter && !(m.hwnd && IsDescendant(m.hwnd, filter))) return false;
  if ((low || high) && (m.message < low || m.message > high)) return false;
  return true;
}

// Timers fire in due order; equal due times in the order they were set.
Timer* EarliestTimer() {
  Timer* best = nullptr;
  for (Timer& t : State().timers)
    if (!best || t.due < best->due || (t.due == best->due && t.order < best->order)) best = &t;
  return best;
}

}  // namespace

bool TakeMessage(MSG* msg, HWND filter, UINT low, UINT high, bool remove) {
  QueueState& s = State();
  uint64_t now = CurrentHost().NowMs();
  for (auto it = s.queue.begin(); it != s.queue.end();) {
    // Messages whose window has died are discarded while searching, even on a peek, so no caller
    // receives a dead handle from the queue.
    if (it->msg.hwnd && !IsLiveWindow(it->msg.hwnd)) {
      it = s.queue.erase(it);
      continue;
    }
    if (MatchesFilter(it->msg, filter, low, high)) {
      *msg = it->msg;
      if (remove) {
        if (it->msg.message == WM_KEYDOWN || it->msg.message == WM_KEYUP ||
            it->msg.message == WM_CHAR)
          s.controlDown = it->control;
        s.queue.erase(it);
      }
      return true;
    }
    ++it;
  }
  // The message range does not hold WM_QUIT back, but a window filter does: the flag then stays
  // set for a later unfiltered call.
  if (s.quitPosted && !filter) {
    *msg = MSG{nullptr, WM_QUIT, WPARAM(s.quitCode), 0, DWORD(now), s.lastPoint};
    if (remove) s.quitPosted = false;
    return true;
  }
  if ((!low && !high) || (WM_PAINT >= low && WM_PAINT <= high)) {
    // Nothing is taken off here, whatever remove says: WM_PAINT comes back on each retrieval until
    // the window is no longer invalid.
    if (WindowObject* w = FirstInvalid(); w && (!filter || IsDescendant(w, filter))) {
      *msg = MSG{w, WM_PAINT, 0, 0, DWORD(now), s.lastPoint};
      return true;
    }
  }
  if ((!low && !high) || (WM_TIMER >= low && WM_TIMER <= high)) {
    Timer* t = EarliestTimer();
    if (t && t->due <= now && (!filter || (t->window && IsDescendant(t->window, filter)))) {
      *msg = MSG{t->window,  WM_TIMER,   t->id, reinterpret_cast<LPARAM>(t->callback),
                 DWORD(now), s.lastPoint};
      // Counting from now skips missed periods: a 100 ms timer due at 1000 and retrieved at 1350
      // is next due at 1450, with no burst to catch up.
      if (remove) t->due = now + t->elapse;
      return true;
    }
  }
  return false;
}

// Returns -1 when no timer is set and 0 when one is already due; GetMessageW relies on the
// difference to choose between waiting without limit and not waiting.
int64_t MillisecondsToNextTimer() {
  Timer* t = EarliestTimer();
  if (!t) return -1;
  uint64_t now = CurrentHost().NowMs();
  return t->due <= now ? 0 : int64_t(t->due - now);
}

void PostInputMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool control) {
  QueueState& s = State();
  // Mouse positions arrive in client coordinates, so the window must not be null here. The words
  // are read as signed: 0xFFF6 is -10, a point left of or above the client area, as can happen
  // during capture.
  if (message >= WM_MOUSEMOVE && message <= WM_LBUTTONUP) {
    RECT r = WindowScreenRect(window);
    s.lastPoint = POINT{r.left + window->clientOrigin.x + int16_t(LOWORD(uintptr_t(lParam))),
                        r.top + window->clientOrigin.y + int16_t(HIWORD(uintptr_t(lParam)))};
  }
  s.queue.push_back(
      QueuedMessage{MSG{window, message, wParam, lParam, DWORD(CurrentHost().NowMs()), s.lastPoint},
                    control, true});
}

// Looks through the whole queue, not just its head. Messages from PostMessageW do not count, so a
// program's own posts do not cut its Sleep short.
bool InputMessageWaiting() {
  const std::deque<QueuedMessage>& queue = State().queue;
  return std::any_of(queue.begin(), queue.end(), [](const QueuedMessage& q) { return q.input; });
}

POINT LastInputPoint() { return State().lastPoint; }

void DropQueuedKeys() {
  std::erase_if(State().queue, [](const QueuedMessage& queued) {
    UINT message = queued.msg.message;
    return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_CHAR;
  });
}

// Must match by window alone, since one window can own several timers. Passing null would remove
// the timers set without a window.
void KillWindowTimers(HWND window) {
  auto& timers = State().timers;
  timers.erase(std::remove_if(timers.begin(), timers.end(),
                              [&](const Timer& t) { return t.window == window; }),
               timers.end());
}

void NotePaintBegun() { ++State().beginPaints; }

void ResetMessageQueue() { State() = QueueState{}; }

// A null msg returns FALSE, the same value as WM_QUIT, so a usual message loop ends. Before each
// wait the screen is presented, so finished painting is visible while the program idles.
BOOL GetMessageW(MSG* msg, HWND window, UINT low, UINT high) {
  if (!msg) return FALSE;
  for (;;) {
    if (TakeMessage(msg, window, low, high, true)) return msg->message == WM_QUIT ? FALSE : TRUE;
    PresentIfChanged();
    int64_t wait = MillisecondsToNextTimer();
    if (wait < 0 && DeviceConfiguration().host == HostKind::Headless) {
      // Nothing is queued and no timer runs, and a headless device has no input of
      // its own: waiting would never end, so the loop ends as if quit.
      *msg = MSG{nullptr, WM_QUIT, 0, 0, DWORD(CurrentHost().NowMs()), State().lastPoint};
      return FALSE;
    }
    // The wait is capped to fit an int. Waking early does no harm, because the loop looks for a
    // message again and recomputes the wait.
    CurrentHost().WaitForInput(wait < 0 ? -1 : int(std::min<int64_t>(wait, INT_MAX)));
  }
}

// Unlike GetMessageW, this returns TRUE for WM_QUIT, so the caller has to check the message
// itself. Without PM_REMOVE a due timer keeps its due time and a quit stays posted.
BOOL PeekMessageW(MSG* msg, HWND window, UINT low, UINT high, UINT remove) {
  if (!msg) return FALSE;
  return TakeMessage(msg, window, low, high, remove & PM_REMOVE) ? TRUE : FALSE;
}

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (window && !IsLiveWindow(window)) return FALSE;
  QueueState& s = State();
  // A posted message carries the current control state, so retrieving a posted key leaves
  // controlDown as it was at posting.
  s.queue.push_back(
      QueuedMessage{MSG{window, message, wParam, lParam, DWORD(CurrentHost().NowMs()), s.lastPoint},
                    s.controlDown});
  return TRUE;
}

// Calls the procedure directly, ahead of everything queued, and returns its result; a window that
// is not alive or has no procedure gives 0.
LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!IsLiveWindow(window) || !window->proc) return 0;
  return window->proc(window, message, wParam, lParam);
}

LRESULT DispatchMessageW(const MSG* msg) {
  if (!msg) return 0;
  // The callback case comes before the window check because such a timer may have no window. With
  // a zero lParam, WM_TIMER goes to the window procedure.
  if (msg->message == WM_TIMER && msg->lParam) {
    reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam,
                                             DWORD(CurrentHost().NowMs()));
    return 0;
  }
  if (!IsLiveWindow(msg->hwnd)) return 0;
  if (msg->message != WM_PAINT)
    return SendMessageW(msg->hwnd, msg->message, msg->wParam, msg->lParam);
  // A window procedure that ignores WM_PAINT must not be asked again and again.
  uint64_t paints = State().beginPaints;
  LRESULT result = SendMessageW(msg->hwnd, WM_PAINT, msg->wParam, msg->lParam);
  // The procedure may have destroyed the window, so it is checked again before being touched. An
  // unchanged count means BeginPaint was not called.
  if (IsLiveWindow(msg->hwnd) && State().beginPaints == paints) msg->hwnd->hasInvalid = false;
  return result;
}

// Characters arrive as WM_CHAR of their own, so no key is ever translated.
BOOL TranslateMessage(const MSG*) { return FALSE; }

// Sets a flag instead of queueing, so messages already waiting are delivered first. A second call
// before retrieval replaces the exit code.
void PostQuitMessage(int exitCode) {
  State().quitPosted = true;
  State().quitCode = exitCode;
}

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapseMs, TIMERPROC callback) {
  QueueState& s = State();
  if (window && !IsLiveWindow(window)) return 0;
  // Zero is the failure result, so it cannot serve as a window timer's identifier.
  if (window && id == 0) return 0;
  if (!window && !callback) return 0;
  elapseMs = std::clamp<UINT>(elapseMs, MinTimerMs, UINT(INT_MAX));
  uint64_t due = CurrentHost().NowMs() + elapseMs;
  for (Timer& t : s.timers)
    if (t.window == window && t.id == id) {
      // Setting an existing timer again restarts it in place with a fresh due time and order. For
      // a timer without a window this works by passing the identifier returned earlier.
      t = Timer{window, id, elapseMs, due, callback, s.timerOrder++};
      return id;
    }
  // Without a window the runtime picks the identifier; the one asked for is a hint.
  if (!window) {
    id = s.nextTimerId++;
    if (s.nextTimerId == 0) s.nextTimerId = 1;
  }
  s.timers.push_back(Timer{window, id, elapseMs, due, callback, s.timerOrder++});
  return id;
}

// Timer messages are made only on retrieval, so a killed timer leaves no WM_TIMER of its own
// behind in the queue.
BOOL KillTimer(HWND window, UINT_PTR id) {
  auto& timers = State().timers;
  auto it = std::find_if(timers.begin(), timers.end(),
                         [&](const Timer& t) { return t.window == window && t.id == id; });
  if (it == timers.end()) return FALSE;
  timers.erase(it);
  return TRUE;
}

int TranslateAcceleratorW(HWND window, HACCEL table, MSG* msg) {
  if (!msg || !IsLiveWindow(window) || !IsLiveAccelerators(table)) return 0;
  bool key = msg->message == WM_KEYDOWN;
  bool character = msg->message == WM_CHAR;
  if (!key && !character) return 0;
  // This is the state of the last key message removed from the queue, so call this right after
  // retrieving msg.
  bool control = State().controlDown;
  for (const ACCEL& a : table->entries) {
    bool virtualKey = a.fVirt & FVIRTKEY;
    if (virtualKey != key || a.key != WORD(msg->wParam)) continue;
    if (virtualKey) {
      // Control must match both ways: an entry with FCONTROL needs it down, and one without is
      // skipped while it is down. Character entries are not tested for it.
      if (bool(a.fVirt & FCONTROL) != control) continue;
      if (a.fVirt & (FSHIFT | FALT)) continue;  // the device's keyboard has neither
    }
    // The 1 in the high word marks the command as coming from an accelerator: command 40 is sent
    // as 0x10028. The result is 1 whatever the window does with it, telling the caller not to
    // dispatch the key as well.
    SendMessageW(window, WM_COMMAND, WPARAM(a.cmd) | (WPARAM(1) << 16), 0);
    return 1;
  }
  return 0;
}
