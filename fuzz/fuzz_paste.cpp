// Arbitrary UTF-16 text pasted into the running calculator.
#include <cstring>

#include "FuzzDevice.h"
#include "engine/CalcEngine.h"
#include "platform/Clipboard.h"
#include "shell/ClipboardCommands.h"

namespace {
constexpr size_t MaxUnits = 4096;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StartFuzzDevice(true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  size_t units = std::min(size / 2, MaxUnits);
  Text text(units, u'\0');
  std::memcpy(text.data(), data, units * 2);
  if (!OpenClipboard(nullptr)) abort();
  EmptyClipboard();
  HLOCAL block = LocalAlloc(LMEM_FIXED, (units + 1) * 2);
  std::memcpy(block, text.c_str(), (units + 1) * 2);
  SetClipboardData(CF_UNICODETEXT, block);
  CloseClipboard();
  Engine.ClearKey();
  PasteText(MainWindow());
  PumpMessages(nullptr);
  return 0;
}
