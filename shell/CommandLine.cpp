/*
 * Turns the argument list into Options and prints the usage text. A first argument naming a
 * subcommand hands the rest over unparsed; otherwise one loop handles the flags itself and finds
 * options with a value in a table, whose functions check and store it. Rules between options are
 * checked after the loop, so their order on the command line does not matter. The first error ends
 * the parse, and Options may by then hold values from earlier arguments.
 */
#include "shell/CommandLine.h"

#include <charconv>

#include "platform/Utf8.h"

namespace {

constexpr int MinScreenSide = 64;
constexpr int MaxScreenSide = 4096;
constexpr int MaxDpi = 960;
constexpr int MaxZoom = 16;

// from_chars skips no spaces and tells where it stopped, so comparing end with the end of the text
// refuses "96x", while an empty text or an overflow comes back in ec. *value is written only on
// success.
bool ParseInt(const std::string& text, int low, int high, int* value) {
  int parsed = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  if (ec != std::errc() || end != text.data() + text.size() || parsed < low || parsed > high)
    return false;
  *value = parsed;
  return true;
}

// Splits at the first 'x': "480x640" gives 480 and 640, while "480x640x2" fails because ParseInt
// is left with "640x2" for the height.
bool ParseScreen(const std::string& text, Options* options) {
  size_t x = text.find('x');
  if (x == std::string::npos) return false;
  return ParseInt(text.substr(0, x), MinScreenSide, MaxScreenSide, &options->width) &&
         ParseInt(text.substr(x + 1), MinScreenSide, MaxScreenSide, &options->height);
}

// An option that takes a value: apply stores it and returns false when it is refused, and expects
// completes the message "NAME needs ...".
struct ValueOption {
  const char* name;
  const char* expects;
  bool (*apply)(const std::string& value, Options* options);
};

const ValueOption ValueOptions[] = {
    {"--keys", "a text",
     [](const std::string& v, Options* o) {
       o->keys = v;
       // Both --keys and --script set the mode, so when both are given the later one decides what
       // runs. An empty text is accepted here, unlike an empty script name.
       o->mode = RunMode::Keys;
       return true;
     }},
    {"--script", "a file name or -",
     [](const std::string& v, Options* o) {
       o->scriptPath = v;
       o->mode = RunMode::Script;
       return !v.empty();
     }},
    {"--screen", "WIDTHxHEIGHT (64 to 4096)",
     [](const std::string& v, Options* o) { return ParseScreen(v, o); }},
    {"--dpi", "a number from 48 to 960",
     [](const std::string& v, Options* o) { return ParseInt(v, 48, MaxDpi, &o->dpi); }},
    {"--zoom", "a number from 1 to 16",
     [](const std::string& v, Options* o) { return ParseInt(v, 1, MaxZoom, &o->zoom); }},
    {"--root", "a folder",
     [](const std::string& v, Options* o) {
       o->root = v;
       return !v.empty();
     }},
    {"--registry", "a file name",
     [](const std::string& v, Options* o) {
       o->registry = v;
       return !v.empty();
     }},
    {"--decimal-separator", "one character",
     [](const std::string& v, Options* o) {
       // The size is taken after the conversion from UTF-8, so a separator of several bytes passes
       // when it makes a single char16_t.
       o->separator = FromUtf8(v);
       return o->separator.size() == 1;
     }},
};

const ValueOption* FindValueOption(const std::string& name) {
  for (const ValueOption& option : ValueOptions)
    if (name == option.name) return &option;
  return nullptr;
}

}  // namespace

bool ParseCommandLine(const std::vector<std::string>& args, Options* options, std::string* error) {
  size_t i = 0;
  // Only the first argument can name a subcommand: "settings get NAME" leaves "get" and "NAME" for
  // it, but "--dpi 96 settings" fails with an unknown option.
  if (!args.empty() && (args[0] == "settings" || args[0] == "skin")) {
    options->mode = args[0] == "settings" ? RunMode::Settings : RunMode::Skin;
    options->subcommandArgs.assign(args.begin() + 1, args.end());
    return true;
  }
  // Kept apart from RunMode::Window, which is also the mode when nothing was asked for; the checks
  // below must know that --window itself was given.
  bool window = false;
  for (; i < args.size(); ++i) {
    const std::string& arg = args[i];
    std::string name = arg, value;
    bool inlineValue = false;
    // Cuts at the first '=' so that the value may contain more of them: "--keys=1+2=" gives
    // "--keys" and "1+2=".
    if (size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
      inlineValue = true;
    }
    // Help and version end the parse at once, skipping later arguments and the checks after the
    // loop; an error in an earlier argument is still reported first.
    if (name == "--help" || name == "-h") {
      options->mode = RunMode::Help;
      return true;
    }
    if (name == "--version") {
      options->mode = RunMode::Version;
      return true;
    }
    if (name == "--headless") {
      options->headless = true;
      continue;
    }
    if (name == "--window") {
      window = true;
      continue;
    }
    const ValueOption* option = FindValueOption(name);
    if (!option) {
      *error = "unknown option '" + arg + "' (try --help)";
      return false;
    }
    if (!inlineValue) {
      if (i + 1 >= args.size()) {
        *error = name + " needs " + option->expects;
        return false;
      }
      // The next argument is taken whatever it looks like, so "--keys --help" stores "--help" as
      // the text.
      value = args[++i];
    }
    if (!option->apply(value, options)) {
      *error = name + " needs " + option->expects + ", not '" + value + "'";
      return false;
    }
  }
  bool drives = options->mode == RunMode::Keys || options->mode == RunMode::Script;
  if (window && options->headless) {
    *error = "--window and --headless exclude each other";
    return false;
  }
  if (window && !drives) {
    *error = "--window goes with --keys or --script";
    return false;
  }
  if (options->headless && !drives) {
    *error = "--headless needs --keys or --script";
    return false;
  }
  if (drives && !window) options->headless = true;
  return true;
}

// The text is one literal that takes nothing from ValueOptions, so a new option or a changed
// default needs an edit here too; the limits are also spelled out in the expects texts.
void PrintUsage(std::ostream& out) {
  out << R"(Usage: vexocalc [OPTION]...
       vexocalc --headless --keys TEXT
       vexocalc --headless --script FILE
       vexocalc settings [list | get NAME | set NAME VALUE | reset] ...
       vexocalc skin ...

Vexo Calculator, a skinnable desk calculator.

  --headless              run without a window (needs --keys or --script)
  --keys TEXT             type TEXT, print the display text as Copy gives it, exit
  --script FILE           run the commands of FILE ('-' reads standard input)
  --window                run --keys or --script in the real window instead
  --screen WxH            the device's screen in pixels (default 240x320)
  --dpi N                 its pixels per inch (default 96; 192 when a side is 480+)
  --zoom N                desktop window zoom (default: the largest that fits)
  --root DIR              the device's file root, instead of the user's and the
                          bundled folders
  --registry FILE         the settings store (default
                          $XDG_CONFIG_HOME/vexocalc/registry.sqlite3; headless
                          runs keep their settings in memory unless given)
  --decimal-separator C   the locale's decimal separator ('.' or ',')
  --help                  this text
  --version               the program's version

Script commands, one per line ('#' starts a comment line):
  type TEXT        type each character of TEXT (100 ms per key)
  tap C            tap the key of code C
  down X Y|C       stylus down at client point X Y, or at key C
  move X Y         stylus moves
  up               stylus up
  hold C MS        stylus down on key C for MS milliseconds, then up
  wait MS          let MS milliseconds pass
  paste TEXT       put TEXT on the clipboard and choose Edit > Paste
  clipboard TEXT   put TEXT on the clipboard
  copy             choose Edit > Copy and print the clipboard text
  display          print the display text as Copy gives it
  show             print the text the face shows in the display
  memory           print 1 when the memory indicator shows, else 0
  tooltip          print the shown hint, or an empty line
  menu             print each Edit menu item as "TEXT enabled" or "TEXT greyed"
  menubar          print the menu bar's button texts
  beeps            print the number of beeps so far
  rotate           turn the device a quarter turn
  separator C      change the locale's decimal separator to C
  screenshot FILE  save the device screen as PNG
  quit             press Ctrl+Q

In the window: click the keys or type them (digits, + - * / = % . and the letters
of the skin's keys; Enter is =, Backspace deletes), Edit > Copy and Paste, Ctrl+Q
quits, F11 rotates the device, F2 outlines the keys.
)";
}
