// A skin file from a stranger: decoded, its key map read and the face painted.
#include "engine/CalcEngine.h"
#include "FuzzDevice.h"
#include "platform/Gdi.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StartFuzzDevice(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WriteFuzzFile("fuzz_skin.img", data, size);
  // A refused image is an ordinary outcome for arbitrary bytes, so the input ends without an abort
  // and nothing is painted.
  if (!TheSkin.LoadSkinImage(u"\\Windows\\fuzz_skin.img")) return 0;
  TheSkin.SetDisplayFontFromKeyMap();
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP face = CreateCompatibleBitmap(dc, TheSkin.PanelWidth(), TheSkin.Image().height);
  HBITMAP previous = SelectObject(dc, face);
  TheSkin.separator = u',';
  Engine.memoryHeld = 1;
  TheSkin.PaintFace(dc, '.', FitToDisplay(TheSkin, u"1234567.89e+100"), 1);
  // GDI does not delete a bitmap still selected into a device context, so the previous one goes
  // back first; leaks are checked after each input.
  SelectObject(dc, previous);
  DeleteObject(face);
  DeleteDC(dc);
  return 0;
}
