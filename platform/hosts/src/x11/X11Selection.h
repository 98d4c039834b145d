// The X selections of the desktop host, the clipboard and the primary selection, on
// SDL's own display connection but through a window of their own that SDL does not
// know: SDL never takes a selection, answers for one or waits for one. Offered text
// goes as UTF8_STRING, STRING (Latin-1) and TEXT, with TARGETS and MULTIPLE; a read
// waits a bounded time for an owner that does not answer and then has no text,
// leaving the selection to its owner; at quit the clipboard is handed to a clipboard
// manager (the CLIPBOARD_MANAGER / SAVE_TARGETS handover), so that what was copied
// outlives the program without anything of it left on the root window.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

union _XEvent;

class X11Selection {
 public:
  enum class Which { Clipboard, Primary };
  // Runs while a read or the hand-over waits for the server: it pumps SDL's events,
  // which hands this class its own through Handle, and dispatches nothing.
  using Pump = std::function<void()>;

  static constexpr int ReadTimeoutMs = 200;
  static constexpr int HandOverTimeoutMs = 1000;

  X11Selection();
  ~X11Selection();
  X11Selection(const X11Selection&) = delete;
  X11Selection& operator=(const X11Selection&) = delete;

  // On the display connection (an Xlib Display); false when Xlib cannot be had.
  bool Open(void* display);
  bool IsOpen() const;
  // Hands the clipboard to a clipboard manager when this program owns it, then
  // gives up both selections.
  void Close(const Pump& pump);

  // True when the event was the selections' own: nothing else needs to see it.
  bool Handle(const _XEvent& event);

  // Owns the selection with the text (UTF-8).
  void Offer(Which which, const std::string& text);
  // The selection's text as UTF-8; nothing when there is no owner, it offers no
  // text or it did not answer within ReadTimeoutMs.
  std::optional<std::string> Read(Which which, const Pump& pump);

 private:
  struct State;
  std::unique_ptr<State> state_;
};
