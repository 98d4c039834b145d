// The headless host: no window and no sound. Its clock is virtual and starts at 0:
// Sleep and every wait advance it at once, so timers fire in due order without real
// time passing. Message boxes are written to standard error and answered with OK;
// the clipboard is a store inside the process.
#include <cstdio>
#include <optional>

#include "platform/core/src/Host.h"
#include "platform/Utf8.h"

namespace {

void (*watchServe)() = nullptr;

class HeadlessHost final : public Host {
 public:
  bool Start(const DeviceConfig&) override { return true; }
  void Present(const ScreenPixels&, const RectRegion&) override {}
  bool ShowsFrames() const override { return false; }
  void WaitForInput(int timeoutMs) override {
    if (watchServe) watchServe();
    if (timeoutMs > 0) now_ += uint64_t(timeoutMs);
  }
  uint64_t NowMs() override { return now_; }
  void Sleep(uint32_t ms) override { now_ += ms; }
  int ShowMessageBox(const std::u16string& text, const std::u16string& caption, UINT) override {
    std::string line = ToUtf8(caption) + ": " + ToUtf8(text) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    return IDOK;
  }
  void PlayBeep() override {}
  // An empty text is no text: EmptyClipboard sets one.
  bool HasClipboardText() override { return clipboard_.has_value(); }
  bool GetClipboardText(std::u16string& text) override {
    if (!clipboard_) return false;
    text = *clipboard_;
    return true;
  }
  bool SetClipboardText(const std::u16string& text) override {
    if (text.empty())
      clipboard_.reset();
    else
      clipboard_ = text;
    return true;
  }
  void ScreenResized(int, int) override {}
  void TitleChanged(const std::u16string&) override {}
  void IconChanged(const uint32_t*, int) override {}

 private:
  uint64_t now_ = 0;
  std::optional<std::u16string> clipboard_;
};

}  // namespace

std::unique_ptr<Host> MakeHeadlessHost() { return std::make_unique<HeadlessHost>(); }

void SetHeadlessWatchServe(void (*serve)()) { watchServe = serve; }
