/*
 * Checks skin files and draws key overlays from the command line, without a window. Both
 * subcommands open a SkinSession, which starts a headless device and loads the file into the
 * global TheSkin; Check then prints CheckSkin's findings, while Overlay draws on a memory bitmap
 * and saves it as PNG. Because TheSkin is shared, one session must end before the next begins,
 * which the scope of the local session variable ensures.
 */
#include "shell/SkinCommand.h"

#include <cstdio>
#include <filesystem>

#include "platform/Device.h"
#include "platform/Gdi.h"
#include "platform/Image.h"
#include "platform/Utf8.h"
#include "shell/Globals.h"
#include "skin/Skin.h"
#include "skin/SkinCheck.h"

namespace {

const char* Usage =
    "usage: vexocalc skin check FILE...\n"
    "       vexocalc skin overlay FILE OUT.png\n";

// Eight bytes hold '#', six digits and the terminator; the mask drops the top byte, so a value
// never needs more than six digits.
std::string Hex(uint32_t rgb) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "#%06X", unsigned(rgb & 0xFFFFFF));
  return buffer;
}

std::string CodeName(int index) { return std::string("'") + char(ColorKeyTable[index].code) + "'"; }

// A device of its own whose file root is the skin's folder, so the shell's image
// loader reads the file exactly as the calculator would.
class SkinSession {
 public:
  // faces/blue.png gives the root "faces" and the name "blue.png"; a bare blue.png has no parent,
  // so the root becomes the current folder. Load then asks for \blue.png in both cases.
  explicit SkinSession(const std::string& file) {
    std::filesystem::path path(file);
    std::filesystem::path folder = path.parent_path();
    if (folder.empty()) folder = ".";
    name_ = path.filename().string();
    DeviceConfig config;
    config.host = HostKind::Headless;
    config.userRoot = folder.string();
    started_ = DeviceStart(config);
  }
  // TheSkin outlives the session, so its image is released here, before DeviceStop, while the
  // device it was loaded under still runs.
  ~SkinSession() {
    TheSkin.image.Release();
    TheSkin.panelWidth = 0;
    TheSkin.BuildKeyRects();
    if (started_) DeviceStop();
  }
  bool Load() {
    // A path ending in a slash has no file name and fails here.
    if (!started_ || name_.empty()) return false;
    TheSkin.image.Release();
    TheSkin.panelWidth = 0;
    return TheSkin.LoadSkinImage(u"\\" + FromUtf8(name_)) && TheSkin.HasImage();
  }

 private:
  std::string name_;
  bool started_ = false;
};

void PrintRect(std::ostream& out, const RECT& r) {
  out << '{' << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << '}';
}

bool Check(const std::string& file, std::ostream& out, std::ostream& err) {
  SkinSession session(file);
  if (!session.Load()) {
    err << file << ": cannot be loaded as a skin image\n";
    return false;
  }
  SkinCheckResult r = CheckSkin(TheSkin);
  out << file << "\n  panel " << r.panelWidth << " x " << r.height << '\n';
  for (int i = 0; i < KeyCount; ++i) {
    out << "  " << CodeName(i) << ' ';
    if (r.present[i])
      PrintRect(out, r.rects[i]);
    else
      out << "missing";
    out << '\n';
  }
  out << "  stray key map colours:";
  if (r.strayColors.empty()) out << " none";
  // At most 12 colours are listed; with 15, the line ends in "and 3 more".
  for (size_t i = 0; i < r.strayColors.size() && i < 12; ++i)
    out << ' ' << Hex(r.strayColors[i].first) << " (" << r.strayColors[i].second << " px)";
  if (r.strayColors.size() > 12) out << " and " << r.strayColors.size() - 12 << " more";
  out << "\n  overlapping keys:";
  if (r.overlaps.empty()) out << " none";
  for (auto [a, b] : r.overlaps) out << ' ' << CodeName(a) << '/' << CodeName(b);
  COLORREF c = r.textColor;
  // COLORREF keeps red in its low byte, so the channels are put back in RRGGBB order: 0x000000FF
  // prints as #FF0000.
  out << "\n  text colour "
      << Hex(uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c))
      << "\n  display " << r.displayWidth << " px, 12 bold digits " << r.probeWidth
      << " px: " << (r.DigitsFit() ? "fit" : "do not fit") << '\n';
  out << "  " << (r.Passed() ? "ok" : "FAILED") << '\n';
  return r.Passed();
}

// ---------------------------------------------------------------------------
// The image's pixels as the runtime's PNG writer takes them.
bool WritePng(const std::string& path, const SkinBitmap& image) {
  std::vector<uint32_t> pixels;
  pixels.reserve(size_t(image.width) * size_t(image.height));
  for (int y = 0; y < image.height; ++y) {
    // Rows are stepped by stride, which may exceed width * 3. Each pixel is stored blue, green,
    // red: bytes 10, 20, 30 hex become 0x302010.
    const BYTE* row = image.pixels + size_t(y) * size_t(image.stride);
    for (int x = 0; x < image.width; ++x)
      pixels.push_back(uint32_t(row[x * 3 + 2]) << 16 | uint32_t(row[x * 3 + 1]) << 8 | row[x * 3]);
  }
  return SavePngFile(path, pixels.data(), image.width, image.height);
}

int Overlay(const std::string& file, const std::string& outPath, std::ostream& err) {
  SkinSession session(file);
  if (!session.Load()) {
    err << file << ": cannot be loaded as a skin image\n";
    return 1;
  }
  const int p = TheSkin.panelWidth, h = TheSkin.image.height;
  // Declared after session, so it is destroyed before the device stops.
  SkinBitmap canvas;
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc || !canvas.Create(p, h)) {
    if (dc) DeleteDC(dc);
    err << file << ": no room to draw the overlay\n";
    return 1;
  }
  HBITMAP previous = SelectObject(dc, canvas.bitmap);
  TheSkin.image.BlitTo(dc, 0, 0, 0, 0, p, h);
  PaintKeyOutlines(dc, TheSkin, 0, 0);

  LOGFONTW font{};
  font.lfHeight = p >= 480 ? -16 : -10;
  font.lfWeight = FW_BOLD;
  HFONT label = CreateFontIndirectW(&font);
  HFONT previousFont = label ? SelectObject(dc, label) : nullptr;
  SetBkMode(dc, TRANSPARENT);
  // Outlines in the key's own colour, labels in white: dark key colours still read.
  for (int i = 0; i < KeyCount; ++i) {
    RECT r = TheSkin.keyRects[i];
    if (r.right <= r.left || r.bottom <= r.top) continue;
    const ColorKeyEntry& e = ColorKeyTable[i];
    SetTextColor(dc, RGB(255, 255, 255));
    const char16_t code[2] = {char16_t(e.code), 0};
    // Same font size and offset as the white labels of PaintKeyOutlines, so the two coincide; this
    // loop also labels keys too small to get one there.
    RECT inside{r.left + 2, r.top + 1, r.right, r.bottom};
    DrawTextW(dc, code, 1, &inside, DT_LEFT | DT_SINGLELINE);
  }
  if (label) {
    SelectObject(dc, previousFont);
    DeleteObject(label);
  }
  SelectObject(dc, previous);
  DeleteDC(dc);
  if (!WritePng(outPath, canvas)) {
    err << outPath << ": cannot be written\n";
    return 1;
  }
  return 0;
}

}  // namespace

int RunSkinCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() >= 2 && args[0] == "check") {
    int status = 0;
    // The loop goes on after a failure, so each file gets its report, and a single failure makes
    // the status 1. "check" without a file falls through to the usage text and status 2.
    for (size_t i = 1; i < args.size(); ++i)
      if (!Check(args[i], out, err)) status = 1;
    return status;
  }
  if (args.size() == 3 && args[0] == "overlay") return Overlay(args[1], args[2], err);
  err << Usage;
  return 2;
}
