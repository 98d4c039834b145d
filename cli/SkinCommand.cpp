#include "cli/SkinCommand.h"

#include <cstdio>
#include <filesystem>

#include "cli/DeviceSession.h"
#include "localization/Dictionary.h"
#include "localization/MessageTexts.h"
#include "platform/Device.h"
#include "platform/Gdi.h"
#include "platform/Image.h"
#include "platform/Utf8.h"
#include "skin/Skin.h"
#include "skin/SkinCheck.h"

namespace {

std::string Hex(uint32_t rgb) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "#%06X", unsigned(rgb & 0xFFFFFF));
  return buffer;
}

std::string CodeName(int index) { return std::string("'") + char(ColorKeyTable[index].code) + "'"; }

// A device of its own whose file root is the skin's folder, so the shell's image
// loader reads the file exactly as the calculator would.
DeviceConfig SkinFolderDevice(const std::filesystem::path& file) {
  std::filesystem::path folder = file.parent_path();
  DeviceConfig config;
  config.userRoot = folder.empty() ? std::string(".") : folder.string();
  return config;
}

// The skin is the session's own: a tool never touches the calculator's.
class SkinSession {
 public:
  explicit SkinSession(const std::string& file)
      : name_(std::filesystem::path(file).filename().string()), device_(SkinFolderDevice(file)) {}
  // The skin as a load leaves it for the face: its image, key rectangles and
  // display font.
  bool Load() {
    if (!Started() || !skin_.LoadSkinImage(DevicePath()) || !skin_.HasImage()) return false;
    skin_.SetDisplayFontFromKeyMap();
    return true;
  }
  // The file decoded again, for the key map's colours the skin keeps as key codes.
  bool Decode(DecodedSkin& file) const {
    ImageFileStamp stamp;
    return Started() && DecodeSkinFile(DevicePath(), file, stamp);
  }
  bool Started() const { return device_.Started() && !name_.empty(); }
  Text DevicePath() const { return u"\\" + FromUtf8(name_); }
  const Skin& skin() const { return skin_; }

 private:
  std::string name_;
  DeviceSession device_;
  // Made after the device and so gone before it, with the bitmaps the device made.
  Skin skin_;
};

void PrintRect(std::ostream& out, const RECT& r) {
  out << '{' << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << '}';
}

// A message the display shows and the language it is in.
struct Message {
  std::string language;
  Text text;
};

// The program's three messages, translated through the dictionary file when one is
// given ("" for English), as the calculator fills them at start-up.
bool AddMessages(const std::string& dictionaryFile, std::vector<Message>& messages,
                 std::ostream& err) {
  // The string table is read through a device too; English needs no file of its own.
  SkinSession session(dictionaryFile.empty() ? std::string("-") : dictionaryFile);
  Dictionary dictionary;
  if (!dictionaryFile.empty() && (!session.Started() || !dictionary.Load(session.DevicePath()))) {
    err << dictionaryFile << ": cannot be read as a dictionary\n";
    return false;
  }
  if (!dictionary.utf8Lookalike.empty())
    err << dictionaryFile
        << ": this file looks like UTF-8; save it as UTF-16 with its byte-order mark\n";
  MessageTexts texts;
  texts.Fill(dictionary, dictionaryFile.empty() ? FALSE : TRUE);
  const std::string language = dictionaryFile.empty() ? "English" : dictionaryFile;
  for (const Text* text : {&texts.bigNumberError, &texts.error, &texts.undefined})
    messages.push_back({language, *text});
  return true;
}

bool Check(const std::string& file, const std::vector<Message>& messages, std::ostream& out,
           std::ostream& err) {
  SkinSession session(file);
  DecodedSkin decoded;
  if (!session.Load() || !session.Decode(decoded)) {
    err << file << ": cannot be loaded as a skin image\n";
    return false;
  }
  std::vector<Text> texts;
  for (const Message& m : messages) texts.push_back(m.text);
  SkinCheckResult r = CheckSkin(session.skin(), decoded.keyMap, texts);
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
  for (size_t i = 0; i < r.strayColors.size() && i < 12; ++i)
    out << ' ' << Hex(r.strayColors[i].first) << " (" << r.strayColors[i].second << " px)";
  if (r.strayColors.size() > 12) out << " and " << r.strayColors.size() - 12 << " more";
  out << "\n  overlapping keys:";
  if (r.overlaps.empty()) out << " none";
  for (auto [a, b] : r.overlaps) out << ' ' << CodeName(a) << '/' << CodeName(b);
  COLORREF c = r.textColor;
  out << "\n  text colour "
      << Hex(uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c))
      << "\n  display " << r.displayWidth << " px, 12 bold digits " << r.probeWidth
      << " px: " << (r.DigitsFit() ? "fit" : "do not fit") << '\n';
  out << "  " << ToUtf8(NumberProbeText) << " shows as " << ToUtf8(r.number.text) << ", "
      << r.number.width << " px: " << (r.NumberFits() ? "fits" : "does not fit") << '\n';
  // Only the messages that do not fit are named; each needs its width plus the
  // spare columns.
  int tooWide = 0;
  for (size_t i = 0; i < r.messages.size(); ++i) {
    if (r.MessageFits(r.messages[i])) continue;
    ++tooWide;
    out << "  message \"" << ToUtf8(r.messages[i].text) << "\" (" << messages[i].language << ") is "
        << r.messages[i].width << " px, the display " << r.displayWidth << " px less "
        << MessageSpare << ": does not fit\n";
  }
  if (tooWide == 0) out << "  " << r.messages.size() << " messages fit whole\n";
  out << "  " << (r.Passed() ? "ok" : "FAILED") << '\n';
  return r.Passed();
}

// ---------------------------------------------------------------------------
// The image's pixels as the runtime's PNG writer takes them.
bool WritePng(const std::string& path, const SkinBitmap& image) {
  std::vector<uint32_t> pixels;
  pixels.reserve(size_t(image.width) * size_t(image.height));
  for (int y = 0; y < image.height; ++y) {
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
  const Skin& skin = session.skin();
  const int p = skin.PanelWidth(), h = skin.Image().height;
  SkinBitmap canvas;
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc || !canvas.Create(p, h)) {
    if (dc) DeleteDC(dc);
    err << file << ": no room to draw the overlay\n";
    return 1;
  }
  HBITMAP previous = SelectObject(dc, canvas.bitmap);
  skin.Image().BlitTo(dc, 0, 0, 0, 0, p, h);
  PaintKeyOutlines(dc, skin, 0, 0);
  SelectObject(dc, previous);
  DeleteDC(dc);
  if (!WritePng(outPath, canvas)) {
    err << outPath << ": cannot be written\n";
    return 1;
  }
  return 0;
}

}  // namespace

const HelpEntry SkinVerbs[] = {
    {"check", "[--dictionary FILE]... FILE...",
     "what each skin's key map holds, and whether its texts fit"},
    {"overlay", "FILE OUT.png", "the normal face with every key rectangle outlined"},
};

int RunSkinCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h" || args[0] == "help")) {
    PrintSkinUsage(out);
    return 0;
  }
  if (args.size() >= 2 && args[0] == "check") {
    std::vector<std::string> dictionaries{""}, files;
    bool badOption = false;
    for (size_t i = 1; i < args.size(); ++i) {
      if (args[i] == "--dictionary" && i + 1 < args.size())
        dictionaries.push_back(args[++i]);
      else if (args[i].rfind("--", 0) == 0)
        badOption = true;
      else
        files.push_back(args[i]);
    }
    if (files.empty() || badOption) {
      PrintSkinUsage(err);
      return 2;
    }
    std::vector<Message> messages;
    for (const std::string& dictionary : dictionaries)
      if (!AddMessages(dictionary, messages, err)) return 1;
    int status = 0;
    for (const std::string& file : files)
      if (!Check(file, messages, out, err)) status = 1;
    return status;
  }
  if (args.size() == 3 && args[0] == "overlay") return Overlay(args[1], args[2], err);
  PrintSkinUsage(err);
  return 2;
}

void PrintSkinUsage(std::ostream& out) {
  out << "usage: vexocalc skin VERB ...\n";
  PrintHelpTable(out, SkinVerbs);
}

std::span<const HelpEntry> SkinCommandVerbs() { return SkinVerbs; }
