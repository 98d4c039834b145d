/*
 * Drives a running calculator from text, either script lines or a string of keys. RunScript passes
 * each line to Runner::Run, which finds the command in a table and calls its method; RunKeys types
 * its text and prints the display. Commands that act do so through the platform's input, menu and
 * clipboard calls, and a Pump afterwards lets the program handle what they caused before the next
 * command reads its state. When a pump reports the end of the program, running_ turns false for
 * good and the loops stop.
 */
#include "cli/ScriptRunner.h"

#include <optional>
#include <sstream>
#include <vector>

#include "cli/ParseInteger.h"
#include "platform/Device.h"
#include "platform/Shell.h"
#include "platform/System.h"
#include "platform/Utf8.h"
#include "platform/Window.h"
#include "shell/ClipboardCommands.h"
#include "shell/Startup.h"

namespace {

// Edit is asked for as button 0 of the menu bar, and Copy and Paste as items 0 and 1 of its menu,
// so these numbers have to follow the menu's order.
constexpr int EditMenuButton = 0;
constexpr int CopyItem = 0;
constexpr int PasteItem = 1;
constexpr WORD QuitKey = 'Q';

// Why a line could not be run; the runner prints it with the line number.
struct ScriptError {
  std::string message;
  // Becomes the result of RunScript: 2 for a line that cannot be run as written, 1 where the
  // clipboard or a screenshot file cannot be written.
  int status = 2;
};

// Runs commands one at a time against one calculator. It keeps references to the calculator and
// the output stream, so both must outlive it.
class Runner {
 public:
  Runner(const CalculatorSession& calculator, std::ostream& out)
      : calculator_(calculator), out_(out) {}

  // False once the program has ended.
  bool Running() const { return running_; }
  int ExitCode() const { return exitCode_; }

  std::optional<ScriptError> Run(const std::string& line);
  static std::vector<HelpEntry> Help();
  void TypeText(const Text& text);
  // Does nothing once the program has ended, so a late call cannot disturb the exit code already
  // received.
  void Pump() {
    if (running_ && !PumpMessages(&exitCode_)) running_ = false;
  }

 private:
  using Command = std::optional<ScriptError> (Runner::*)(const std::string& argument);
  // One command: the texts for --help and the method that runs it. Run and Help read the same
  // rows, so a new row is both runnable and listed.
  struct Entry {
    const char* name;
    const char* arguments;
    const char* meaning;
    Command run;
  };
  static const Entry Commands[];

  std::optional<ScriptError> Type(const std::string& a) {
    TypeText(FromUtf8(a));
    return {};
  }
  std::optional<ScriptError> Tap(const std::string& a);
  std::optional<ScriptError> Down(const std::string& a);
  std::optional<ScriptError> Move(const std::string& a);
  std::optional<ScriptError> Up(const std::string& a);
  std::optional<ScriptError> Hold(const std::string& a);
  std::optional<ScriptError> Wait(const std::string& a);
  std::optional<ScriptError> Paste(const std::string& a);
  std::optional<ScriptError> Clipboard(const std::string& a);
  std::optional<ScriptError> Copy(const std::string& a);
  std::optional<ScriptError> Display(const std::string& a);
  std::optional<ScriptError> Show(const std::string& a);
  std::optional<ScriptError> Memory(const std::string& a);
  std::optional<ScriptError> TooltipText(const std::string& a);
  std::optional<ScriptError> Menu(const std::string& a);
  std::optional<ScriptError> MenuBarTexts(const std::string& a);
  std::optional<ScriptError> Beeps(const std::string& a);
  std::optional<ScriptError> Rotate(const std::string& a);
  std::optional<ScriptError> Separator(const std::string& a);
  std::optional<ScriptError> Screenshot(const std::string& a);
  std::optional<ScriptError> Quit(const std::string& a);

  std::optional<ScriptError> KeyCentre(const std::string& a, POINT* client);
  std::optional<ScriptError> Stylus(UINT message, POINT client);
  std::optional<ScriptError> ChooseEditItem(int position);
  void Print(const Text& text) { out_ << ToUtf8(text) << '\n'; }

  const CalculatorSession& calculator_;
  std::ostream& out_;
  bool running_ = true;
  int exitCode_ = 0;
  // The client point of the last stylus message sent, where `up` lifts the stylus; (0, 0) until
  // there was one.
  POINT lastPoint_{0, 0};
};

const Runner::Entry Runner::Commands[] = {
    {"type", "TEXT", "type each character of TEXT (100 ms per key)", &Runner::Type},
    {"tap", "C", "tap the key of code C", &Runner::Tap},
    {"down", "X Y|C", "stylus down at client point X Y, or at key C", &Runner::Down},
    {"move", "X Y", "stylus moves", &Runner::Move},
    {"up", "", "stylus up", &Runner::Up},
    {"hold", "C MS", "stylus down on key C for MS milliseconds, then up", &Runner::Hold},
    {"wait", "MS", "let MS milliseconds pass", &Runner::Wait},
    {"paste", "TEXT", "put TEXT on the clipboard and choose Edit > Paste", &Runner::Paste},
    {"clipboard", "TEXT", "put TEXT on the clipboard", &Runner::Clipboard},
    {"copy", "", "choose Edit > Copy and print the clipboard text", &Runner::Copy},
    {"display", "", "print the display text as Copy gives it", &Runner::Display},
    {"show", "", "print the text the face shows in the display", &Runner::Show},
    {"memory", "", "print 1 when the memory indicator shows, else 0", &Runner::Memory},
    {"tooltip", "", "print the shown hint, or an empty line", &Runner::TooltipText},
    {"menu", "", "print each Edit menu item as \"TEXT enabled\" or \"TEXT greyed\"", &Runner::Menu},
    {"menubar", "", "print the menu bar's button texts", &Runner::MenuBarTexts},
    {"beeps", "", "print the number of beeps so far", &Runner::Beeps},
    {"rotate", "", "turn the device a quarter turn", &Runner::Rotate},
    {"separator", "C", "change the locale's decimal separator to C", &Runner::Separator},
    {"screenshot", "FILE", "save the device screen as PNG", &Runner::Screenshot},
    {"quit", "", "press Ctrl+Q", &Runner::Quit},
};

std::optional<ScriptError> Fail(std::string message) { return ScriptError{std::move(message)}; }

// What a message shows of a script's text: its first characters (UTF-8 sequences are
// counted once), with "..." when there was more, and no control character that a
// terminal would act on.
std::string Excerpt(const std::string& text, size_t characters) {
  std::string out;
  size_t count = 0;
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    bool continues = (byte & 0xC0) == 0x80;
    // Compares before counting: with a limit of 20, the start of the 21st character ends the text
    // with "...", while a text of exactly 20 is returned whole. Continuation bytes are not
    // counted, so no character is cut in half.
    if (!continues && count++ == characters) return out + "...";
    out += byte < 0x20 || byte == 0x7F ? '?' : c;
  }
  return out;
}

constexpr size_t LineShown = 80;
constexpr size_t WordShown = 20;

std::string Quoted(const std::string& word, size_t characters = WordShown) {
  return "'" + Excerpt(word, characters) + "'";
}

std::optional<ScriptError> NoArgument(const std::string& argument) {
  if (!argument.empty()) return Fail("takes no argument");
  return {};
}

// Splits at white space, where a run of blanks counts as one; a blank text gives no words.
std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

constexpr long MaxCoordinate = 100000;
// One day, 86,400,000 ms, which fits the uint32_t that the pump calls cast it to.
constexpr long MaxWaitMs = 24L * 3600 * 1000;

// Negative coordinates are allowed, so a script can also move the stylus outside the client area.
bool ParsePoint(const std::string& x, const std::string& y, POINT* point) {
  long px = 0, py = 0;
  if (!ParseInteger(x, -MaxCoordinate, MaxCoordinate, &px) ||
      !ParseInteger(y, -MaxCoordinate, MaxCoordinate, &py))
    return false;
  *point = POINT{LONG(px), LONG(py)};
  return true;
}

}  // namespace

std::vector<HelpEntry> Runner::Help() {
  std::vector<HelpEntry> help;
  // Copies pointers only; they stay good after the return because the table is static and its
  // texts are literals.
  for (const Entry& entry : Commands) help.push_back({entry.name, entry.arguments, entry.meaning});
  return help;
}

std::vector<HelpEntry> ScriptCommandHelp() { return Runner::Help(); }

// Splits at the first space alone, so "type 1 + 2" gives the argument "1 + 2" with its blanks. A
// line that begins with a space has an empty name and is reported as unknown.
std::optional<ScriptError> Runner::Run(const std::string& line) {
  size_t space = line.find(' ');
  std::string name = line.substr(0, space);
  std::string argument = space == std::string::npos ? "" : line.substr(space + 1);
  for (const Entry& entry : Commands) {
    if (name == entry.name) {
      auto error = (this->*entry.run)(argument);
      // Pumps even when the command failed, and spares the commands a last Pump of their own.
      Pump();
      return error;
    }
  }
  return Fail("unknown command " + Quoted(name));
}

void Runner::TypeText(const Text& text) {
  for (char16_t unit : text) {
    // A key may end the program in the middle of the text; the remaining characters are then
    // dropped.
    if (!running_) return;
    InputChar(unit);
    Pump();
  }
}

std::optional<ScriptError> Runner::KeyCentre(const std::string& argument, POINT* client) {
  Text code = FromUtf8(argument);
  // The argument must be a single ASCII character; a longer text, an empty one or an accented
  // letter is refused before the skin is asked.
  if (code.size() != 1 || code[0] > 0x7F)
    return Fail("needs one key code, not " + Quoted(argument));
  RECT key{};
  // A key whose rectangle has no width or no height counts as missing, since it offers no point to
  // tap.
  if (!calculator_.skin.KeyRect(KeyCode(code[0]), &key) || key.right <= key.left ||
      key.bottom <= key.top)
    return Fail("the skin has no key " + Quoted(argument));
  // The rectangle's right and bottom are its last pixel; the centre of what acts.
  *client = POINT{(key.left + key.right) / 2, (key.top + key.bottom) / 2};
  return {};
}

// Sends one stylus message at a client point and leaves the pumping to the caller. The window's
// corner is read anew each time and added: with the corner at (0, 26), client point (10, 20) goes
// in as (10, 46).
std::optional<ScriptError> Runner::Stylus(UINT message, POINT client) {
  HWND window = MainWindow();
  if (!window) return Fail("the calculator has no window");
  RECT frame{};
  GetWindowRect(window, &frame);
  InputStylus(message, frame.left + client.x, frame.top + client.y);
  lastPoint_ = client;
  return {};
}

std::optional<ScriptError> Runner::Tap(const std::string& a) {
  POINT centre{};
  if (auto error = KeyCentre(a, &centre)) return error;
  Stylus(WM_LBUTTONDOWN, centre);
  // Lets the program handle the press before the release is sent; Run pumps the release.
  Pump();
  return Stylus(WM_LBUTTONUP, centre);
}

std::optional<ScriptError> Runner::Down(const std::string& a) {
  std::vector<std::string> words = Words(a);
  POINT point{};
  // Two words are a point and anything else is a key code, so "down 10 20" is a place and "down 7"
  // a key. KeyCentre gets the whole argument, not a word of it, so a space can be a code too.
  if (words.size() == 2) {
    if (!ParsePoint(words[0], words[1], &point)) return Fail("needs X Y or a key code");
  } else if (auto error = KeyCentre(a, &point)) {
    return error;
  }
  return Stylus(WM_LBUTTONDOWN, point);
}

std::optional<ScriptError> Runner::Move(const std::string& a) {
  std::vector<std::string> words = Words(a);
  POINT point{};
  if (words.size() != 2 || !ParsePoint(words[0], words[1], &point)) return Fail("needs X Y");
  return Stylus(WM_MOUSEMOVE, point);
}

std::optional<ScriptError> Runner::Up(const std::string& a) {
  if (auto error = NoArgument(a)) return error;
  return Stylus(WM_LBUTTONUP, lastPoint_);
}

std::optional<ScriptError> Runner::Hold(const std::string& a) {
  std::vector<std::string> words = Words(a);
  long ms = 0;
  if (words.size() != 2 || !ParseInteger(words[1], 0, MaxWaitMs, &ms)) return Fail("needs C MS");
  POINT centre{};
  if (auto error = KeyCentre(words[0], &centre)) return error;
  Stylus(WM_LBUTTONDOWN, centre);
  Pump();
  // Lets the time pass with the key still down; skipped if the press has already ended the
  // program.
  if (running_ && !DevicePump(uint32_t(ms), &exitCode_)) running_ = false;
  Pump();
  return Stylus(WM_LBUTTONUP, centre);
}

std::optional<ScriptError> Runner::Wait(const std::string& a) {
  long ms = 0;
  if (!ParseInteger(a, 0, MaxWaitMs, &ms)) return Fail("needs milliseconds, not " + Quoted(a));
  // Needs no test of running_ first, because RunScript runs a line only while the program is
  // running.
  if (!DevicePump(uint32_t(ms), &exitCode_)) running_ = false;
  return {};
}

// Chooses an item of the Edit menu by position. It does not pump after the choice, so a caller
// that needs the effect at once has to do so itself.
std::optional<ScriptError> Runner::ChooseEditItem(int position) {
  HWND window = MainWindow();
  if (!window || !ShellOpenMenu(window, EditMenuButton)) return Fail("there is no Edit menu");
  Pump();
  // A greyed item cannot be chosen, as with the stylus: the menu just closes.
  if (!ShellChooseMenuItem(position)) ShellCloseMenu();
  return {};
}

std::optional<ScriptError> Runner::Paste(const std::string& a) {
  // Written before the menu opens, so that Paste finds this text; it replaces what the clipboard
  // held.
  if (!PutClipboardText(nullptr, FromUtf8(a)))
    return ScriptError{"the clipboard cannot be written", 1};
  return ChooseEditItem(PasteItem);
}

std::optional<ScriptError> Runner::Clipboard(const std::string& a) {
  if (!PutClipboardText(nullptr, FromUtf8(a)))
    return ScriptError{"the clipboard cannot be written", 1};
  return {};
}

std::optional<ScriptError> Runner::Copy(const std::string& a) {
  if (auto error = NoArgument(a)) return error;
  if (auto error = ChooseEditItem(CopyItem)) return error;
  // The chosen item has to be handled before the clipboard is read, or the old text could be
  // printed.
  Pump();
  Print(ReadClipboardText(nullptr));
  return {};
}

std::optional<ScriptError> Runner::Display(const std::string& a) {
  if (auto error = NoArgument(a)) return error;
  // Asks the engine directly, so unlike `copy` it goes through neither the menu nor the clipboard.
  Print(calculator_.engine.PrepareDisplayText());
  return {};
}

std::optional<ScriptError> Runner::Show(const std::string& a) {
  if (auto error = NoArgument(a)) return error;
  Print(FaceDisplayText(calculator_.engine, calculator_.messages, calculator_.skin));
  return {};
}

std::optional<ScriptError> Runner::Memory(const std::string& a) {
  if (auto error = NoArgument(a)) return error;
  out_ << (calculator_.engine.IsMemoryHeld() ? 1 : 0) << '\n';
  return {};
}

std::optional<ScriptError> Runner::TooltipText(const std::string& a) {
  if (auto error = NoArgument(a)) return error;
  Print(calculator_.tooltip.ShownText());
  return {};
}

std::optional<ScriptError> Runner::Menu(const std::string& a) {
  if (auto error = NoArgument(a)) return error;
  HWND window = MainWindow();
  if (!window || !ShellOpenMenu(window, EditMenuButton)) return Fail("there is no Edit menu");
  Pump();
  // The items are read while the menu is open, and it is then closed with nothing chosen.
  for (const auto& [text, enabled] : ShellOpenMenuItems())
    out_ << ToUtf8(text) << (enabled ? " enabled" : " greyed") << '\n';
  ShellCloseMenu();
  return {};
}

std::optional<ScriptError> Runner::MenuBarTexts(const std::string& a) {
  if (auto error = NoArgument(a)) return error;
  HWND window = MainWindow();
  std::string line;
  // Without a window the line stays empty and is still printed, so this command does not fail for
  // that reason.
  if (window) {
    for (const Text& text : ShellMenuBarTexts(window)) {
      if (!line.empty()) line += ' ';
      line += ToUtf8(text);
    }
  }
  out_ << line << '\n';
  return {};
}

std::optional<ScriptError> Runner::Beeps(const std::string& a) {
  if (auto error = NoArgument(a)) return error;
  out_ << DeviceBeepCount() << '\n';
  return {};
}

std::optional<ScriptError> Runner::Rotate(const std::string& a) {
  if (auto error = NoArgument(a)) return error;
  DeviceRotate();
  return {};
}

std::optional<ScriptError> Runner::Separator(const std::string& a) {
  Text separator = FromUtf8(a);
  // Takes any single UTF-16 unit, where the option --decimal-separator takes only '.' or ','.
  if (separator.size() != 1) return Fail("needs one character, not " + Quoted(a));
  DeviceSetDecimalSeparator(separator);
  return {};
}

std::optional<ScriptError> Runner::Screenshot(const std::string& a) {
  if (a.empty()) return Fail("needs a file name");
  // Handles waiting messages first, since the Pump in Run comes after the picture is taken.
  Pump();
  if (!DeviceScreenshot(a))
    return ScriptError{"cannot write the screenshot " + Quoted(a, LineShown), 1};
  return {};
}

std::optional<ScriptError> Runner::Quit(const std::string& a) {
  if (auto error = NoArgument(a)) return error;
  // Only sends the key. The Pump in Run handles it, and if the program ends there, RunScript reads
  // no further line.
  InputKeyDown(QuitKey, true);
  return {};
}

int RunScript(const CalculatorSession& calculator, std::istream& script, std::ostream& out,
              std::ostream& err) {
  Runner runner(calculator, out);
  runner.Pump();
  std::string line;
  // Counts blank and comment lines too, so the number in a message is the line's place in the
  // script.
  for (int number = 1; runner.Running() && std::getline(script, line); ++number) {
    // Drops the carriage return of a script with CRLF line ends; it would otherwise become part of
    // the name or argument.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    if (auto error = runner.Run(line)) {
      // Puts the output of earlier commands out before the message. The first error ends the run
      // with its own status instead of the program's exit code.
      out.flush();
      err << "vexocalc: script line " << number << ": " << Excerpt(line, LineShown) << ": "
          << error->message << '\n';
      return error->status;
    }
  }
  out.flush();
  return runner.ExitCode();
}

int RunKeys(const CalculatorSession& calculator, const std::string& keys, std::ostream& out,
            std::ostream&) {
  Runner runner(calculator, out);
  runner.Pump();
  runner.TypeText(FromUtf8(keys));
  // Keys that end the program leave nothing to print; the exit code is returned either way.
  if (runner.Running()) out << ToUtf8(calculator.engine.PrepareDisplayText()) << '\n';
  return runner.ExitCode();
}
