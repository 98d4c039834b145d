// The headless host: no window and no sound. Its clock is virtual and starts at 0:
// Sleep and every wait advance it at once, so timers fire in due order without real
// time passing. Message boxes are written to standard error and answered with OK;
// the clipboard is a store inside the process.
#include <cstdio>
#include <optional>

#include "platform/src/Host.h"

namespace {

std::string Utf8(const std::u16string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += char(0xE0 | (c >> 12));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xF0 | (c >> 18));
      out += char(0x80 | ((c >> 12) & 0x3F));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

class HeadlessHost final : public Host {
 public:
  bool Start(const DeviceConfig&) override { return true; }
  void Present(const uint32_t*, int, int) override {}
  void WaitForInput(int timeoutMs) override {
    if (timeoutMs > 0) now_ += uint64_t(timeoutMs);
  }
  uint64_t NowMs() override { return now_; }
  void Sleep(uint32_t ms) override { now_ += ms; }
  int ShowMessageBox(const std::u16string& text, const std::u16string& caption, UINT) override {
    std::string line = Utf8(caption) + ": " + Utf8(text) + "\n";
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
    if (text.empty()) clipboard_.reset();
    else clipboard_ = text;
    return true;
  }
  void ScreenResized(int, int) override {}
  void TitleChanged(const std::u16string&) override {}

 private:
  uint64_t now_ = 0;
  std::optional<std::u16string> clipboard_;
};

}  // namespace

std::unique_ptr<Host> MakeHeadlessHost() { return std::make_unique<HeadlessHost>(); }
