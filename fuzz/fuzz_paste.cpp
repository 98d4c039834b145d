// Arbitrary UTF-16 text pasted into the running calculator, up to four times as long
// as a paste replays, so that the cut and what follows it are reached too.
#include <cstring>

#include "engine/CalcEngine.h"
#include "FuzzDevice.h"
#include "shell/ClipboardCommands.h"

namespace {
constexpr size_t MaxUnits = 4 * 4096;  // scripts/test passes -max_len of twice as many bytes
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StartFuzzDevice(true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  size_t units = std::min(size / 2, MaxUnits);
  Text text(units, u'\0');
  std::memcpy(text.data(), data, units * 2);
  if (!PutClipboardText(nullptr, text)) abort();
  Engine.ClearKey();
  PasteText(MainWindow());
  PumpMessages(nullptr);
  return 0;
}
