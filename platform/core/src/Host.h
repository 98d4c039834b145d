// The host under the device: where the composed screen is shown, where input comes
// from, what time it is, and the desktop services behind the message box, the beep
// and the clipboard. The runtime owns exactly one host, chosen by DeviceConfig::host;
// both hosts run the same runtime code above this interface.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/src/RectRegion.h"
#include "platform/DeviceConfig.h"
#include "platform/Types.h"

// The device screen as the host reads it, composed on request from the windows'
// surfaces: the runtime keeps no picture of the whole screen beside them.
class ScreenPixels {
 public:
  int width = 0, height = 0;
  // The screen's pixels inside area, 0x00RRGGBB, written to out: out is the area's
  // top left pixel and its rows are stride pixels apart. Nothing is written for the
  // part of area outside the screen.
  virtual void Compose(const RECT& area, uint32_t* out, size_t stride) const = 0;

 protected:
  ~ScreenPixels() = default;
};

class Host {
 public:
  virtual ~Host() = default;

  // Called once by DeviceStart; false (with a line on stderr) when the host cannot run.
  virtual bool Start(const DeviceConfig& config) = 0;

  // The device screen, after each UpdateWindow that painted and when the queue goes
  // idle. Only the changed parts (screen pixels) differ from the last present: the
  // whole screen for the first and after a change of shape. The host shows them
  // without waiting for a display refresh. The screen is the runtime's and can be
  // read until the device stops; until the next Present or ScreenResized it has this
  // shape, and the host may read it again (after an exposure), which shows the
  // windows as they are then. The host keeps no copy.
  virtual void Present(const ScreenPixels& screen, const RectRegion& changed) = 0;
  // False for a host with no screen to show: nothing is composed for it, and
  // DeviceScreen composes on request.
  virtual bool ShowsFrames() const = 0;

  // Waits at most timeoutMs (-1: until input arrives) and turns what arrived into
  // device input through the calls of platform/DeviceControls.h. Headless: returns
  // at once.
  virtual void WaitForInput(int timeoutMs) = 0;

  virtual uint64_t NowMs() = 0;  // headless: the virtual clock
  // Waits ms, or less once input arrives, which waits for the next WaitForInput.
  // Headless: advances the virtual clock (nothing arrives meanwhile).
  virtual void Sleep(uint32_t ms) = 0;

  virtual int ShowMessageBox(const std::u16string& text, const std::u16string& caption,
                             UINT type) = 0;  // modal; headless: "CAPTION: TEXT" on stderr
  virtual void PlayBeep() = 0;                // the sound only; the runtime counts beeps

  virtual bool HasClipboardText() = 0;
  virtual bool GetClipboardText(std::u16string& text) = 0;
  virtual bool SetClipboardText(const std::u16string& text) = 0;

  virtual void ScreenResized(int width, int height) = 0;       // after a rotation
  virtual void TitleChanged(const std::u16string& title) = 0;  // the foreground window's
  // The icon of the foreground window's class: size × size pixels, 0x00RRGGBB, rows
  // top first; valid only during the call.
  virtual void IconChanged(const uint32_t* pixels, int size) = 0;
};

std::unique_ptr<Host> MakeHeadlessHost();
Host& CurrentHost();

// The headless host serves the file watch whenever the device pumps, so a save is
// seen without anything waiting for one. The watch lives in a room above and hands
// its step in when it first watches a file; until then there is nothing to serve.
void SetHeadlessWatchServe(void (*serve)());
