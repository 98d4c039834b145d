/*
 * Turns the words of the command line into an Options value, and prints the usage text from the
 * table the parser reads. ParseCommandLine walks the words from left to right: a subcommand word
 * takes the rest, while an option goes through TakeOption, whose table row writes straight into
 * the caller's Options. Rules that span several options wait until SettleMode, which runs after
 * the last word unless a subcommand, --help or --version ended the walk sooner. When parsing
 * fails, Options may already hold values from the words before the bad one.
 */
#include "cli/CommandLine.h"

#include "cli/HelpTable.h"
#include "cli/ParseInteger.h"
#include "cli/ScriptRunner.h"
#include "cli/SettingsCommand.h"
#include "cli/SkinCommand.h"
#include "platform/Utf8.h"

namespace {

constexpr int MinScreenSide = 64;
constexpr int MaxScreenSide = 4096;
constexpr int MinDpi = 48;
constexpr int MaxDpi = 960;
constexpr int MaxZoom = 16;

// What the options seen so far asked for, beyond the values they set.
struct Parse {
  // The caller's struct, not owned. The apply functions of the table change it while words are
  // still being read.
  Options* options;
  bool window = false;
  // Kept beside the mode because a later option overwrites the mode: after `--keys 1 --script f`
  // it is just Script, and these two flags still show the clash.
  bool keys = false;
  bool script = false;
  bool done = false;  // --help or --version: nothing after them counts
};

// One row of the table. apply stores the value and returns whether it is acceptable; on false,
// TakeOption builds the message from expects. Being a plain function pointer, apply can capture
// nothing, so its state comes through Parse.
struct Option {
  const char* name;
  const char* alias;     // "" for none
  const char* argument;  // "" for a flag
  const char* expects;   // for the message about a bad value
  const char* meaning;
  bool (*apply)(const std::string& value, Parse& parse);
};

// Splits at the first 'x'; both sides must be whole numbers in range, so "480x640" passes while
// "480x", "480X640" and "32x240" are refused. The sizes are stored once both are good, so a bad
// value leaves the old pair.
bool ParseScreen(const std::string& text, Options* options) {
  size_t x = text.find('x');
  if (x == std::string::npos) return false;
  int width = 0, height = 0;
  if (!ParseInteger(std::string_view(text).substr(0, x), MinScreenSide, MaxScreenSide, &width) ||
      !ParseInteger(std::string_view(text).substr(x + 1), MinScreenSide, MaxScreenSide, &height))
    return false;
  options->width = width;
  options->height = height;
  return true;
}

// The one table of options: the parser takes exactly these, and --help lists them.
const Option Options_[] = {
    {"--headless", "", "", "", "run without a window (needs --keys or --script)",
     [](const std::string&, Parse& p) { return p.options->headless = true; }},
    {"--keys", "", "TEXT", "a text", "type TEXT, print the display as Copy gives it, and exit",
     [](const std::string& v, Parse& p) {
       p.options->keys = v;
       p.options->mode = RunMode::Keys;
       // The assignment is also the result, so this sets the flag and accepts the value, even an
       // empty text.
       return p.keys = true;
     }},
    {"--script", "", "FILE", "a file name or -",
     "run the commands of FILE ('-' reads standard input)",
     [](const std::string& v, Parse& p) {
       p.options->scriptPath = v;
       p.options->mode = RunMode::Script;
       p.script = true;
       return !v.empty();
     }},
    {"--window", "", "", "", "run --keys or --script in the real window instead",
     [](const std::string&, Parse& p) { return p.window = true; }},
    {"--screen", "", "WxH", "WIDTHxHEIGHT (64 to 4096)",
     "the device's screen in pixels (default 240x320)",
     [](const std::string& v, Parse& p) { return ParseScreen(v, p.options); }},
    {"--dpi", "", "N", "a number from 48 to 960",
     "its pixels per inch (default 96; 192 when a side is 480 or more)",
     [](const std::string& v, Parse& p) {
       // ParseInteger writes dpi only for a value in range, so 0 cannot be given and keeps its
       // meaning of "not set".
       return ParseInteger(v, MinDpi, MaxDpi, &p.options->dpi);
     }},
    {"--zoom", "", "N", "a number from 1 to 16",
     "desktop window zoom (default: the largest that fits)",
     [](const std::string& v, Parse& p) { return ParseInteger(v, 1, MaxZoom, &p.options->zoom); }},
    {"--root", "", "DIR", "a folder",
     "the device's file root, instead of the user's and the bundled folders",
     [](const std::string& v, Parse& p) {
       p.options->root = v;
       return !v.empty();
     }},
    {"--registry", "", "FILE", "a file name",
     "the settings store (default $XDG_CONFIG_HOME/vexocalc/registry.sqlite3; headless runs "
     "keep their settings in memory unless given one); also before or after `settings`",
     [](const std::string& v, Parse& p) {
       p.options->registry = v;
       return !v.empty();
     }},
    {"--decimal-separator", "", "C", "'.' or ','", "the decimal separator instead of the locale's",
     [](const std::string& v, Parse& p) {
       p.options->separator = FromUtf8(v);
       return v == "." || v == ",";
     }},
    {"--help", "-h", "", "", "this text",
     [](const std::string&, Parse& p) {
       p.options->mode = RunMode::Help;
       return p.done = true;
     }},
    {"--version", "", "", "", "the program's version and licence",
     [](const std::string&, Parse& p) {
       p.options->mode = RunMode::Version;
       return p.done = true;
     }},
};

const Option* FindOption(const std::string& name) {
  // Names must match exactly. The alias counts only when there is one; otherwise an empty word
  // would equal the "" of the first row and pass for that option.
  for (const Option& option : Options_)
    if (name == option.name || (*option.alias && name == option.alias)) return &option;
  return nullptr;
}

bool IsRegistry(const std::string& arg) {
  return arg == "--registry" || arg.rfind("--registry=", 0) == 0;
}

// The words after `settings` or `skin`. A store named before the word goes first,
// so that one named after it wins, as the last value always does; the skin tools
// read no settings, so for them --registry right after the word is taken and
// dropped.
bool TakeSubcommand(const std::string& word, std::vector<std::string> rest, Options* options,
                    std::string* error) {
  if (word == "settings") {
    options->mode = RunMode::Settings;
    // `--registry a settings list` hands on the words --registry, a, list.
    if (!options->registry.empty()) rest.insert(rest.begin(), {"--registry", options->registry});
  } else {
    options->mode = RunMode::Skin;
    // Stops at the first other word, so a --registry after the skin verb stays among the verb's
    // arguments.
    while (!rest.empty() && IsRegistry(rest[0])) {
      size_t used = rest[0] == "--registry" ? 2 : 1;
      // The value is the text after "=", or the next word, or "" when --registry is the last word.
      // std::size counts the literal's closing zero, hence the minus one: 12 - 1 = 11 characters
      // to skip.
      std::string value = used == 1         ? rest[0].substr(std::size("--registry=") - 1)
                          : rest.size() > 1 ? rest[1]
                                            : "";
      // This also guards the erase below: a lone --registry has used == 2 with one word left, and
      // erasing two would run past the end.
      if (value.empty()) {
        *error = "--registry needs a file name";
        return false;
      }
      options->registry = value;
      rest.erase(rest.begin(), rest.begin() + long(used));
    }
  }
  options->subcommandArgs = std::move(rest);
  return true;
}

// The option at args[*at] with its value, inline ("--dpi=120") or the next word,
// which *at then passes; its name in *name.
bool TakeOption(const std::vector<std::string>& args, size_t* at, Parse& parse, std::string* name,
                std::string* error) {
  const std::string& arg = args[*at];
  std::string value;
  *name = arg;
  bool inlineValue = false;
  // Only words that begin with "--" are split, and at the first '=': "--root=a=b" gives the name
  // --root and the value a=b, while "-h=x" stays whole and is unknown.
  if (size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
    *name = arg.substr(0, eq);
    value = arg.substr(eq + 1);
    inlineValue = true;
  }
  const Option* option = FindOption(*name);
  if (!option) {
    *error = "unknown option '" + arg + "' (try --help)";
    return false;
  }
  bool takesValue = *option->argument != '\0';
  // Tests inlineValue rather than the value, so that "--headless=" is refused too although its
  // value is empty.
  if (!takesValue && inlineValue) {
    *error = *name + " takes no value";
    return false;
  }
  if (takesValue && !inlineValue) {
    if (*at + 1 >= args.size()) {
      *error = *name + " needs " + option->expects;
      return false;
    }
    // The next word is the value whatever it looks like: `--keys --help` types the text "--help".
    // Moving *at keeps the caller's loop from reading it again as an option.
    value = args[++*at];
  }
  if (!option->apply(value, parse)) {
    *error = *name + " needs " + option->expects + ", not '" + value + "'";
    return false;
  }
  return true;
}

// The options that only go together, checked once all are read; a driven run
// without --window is headless.
bool SettleMode(const Parse& parse, std::string* error) {
  Options* options = parse.options;
  if (parse.keys && parse.script) {
    *error = "--keys and --script exclude each other";
    return false;
  }
  bool drives = options->mode == RunMode::Keys || options->mode == RunMode::Script;
  if (parse.window && options->headless) {
    *error = "--window and --headless exclude each other";
    return false;
  }
  if (parse.window && !drives) {
    *error = "--window goes with --keys or --script";
    return false;
  }
  if (options->headless && !drives) {
    *error = "--headless needs --keys or --script";
    return false;
  }
  // From here `--keys 1` and `--headless --keys 1` give the same Options.
  if (drives && !parse.window) options->headless = true;
  return true;
}

}  // namespace

// With no words this succeeds and leaves the mode as the caller set it. --help and --version
// return before SettleMode, so `--window --help` is accepted, but a bad word before them still
// fails first.
bool ParseCommandLine(const std::vector<std::string>& args, Options* options, std::string* error) {
  Parse parse{options};
  std::string notForSubcommand;  // the first option other than --registry
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Reached only for words in an option's place: in `--keys settings` TakeOption has already
    // passed the second word as a value.
    if (arg == "settings" || arg == "skin") {
      if (!notForSubcommand.empty()) {
        *error = notForSubcommand + " does not go with '" + arg + "'";
        return false;
      }
      return TakeSubcommand(arg, {args.begin() + long(i) + 1, args.end()}, options, error);
    }
    std::string name;
    if (!TakeOption(args, &i, parse, &name, error)) return false;
    if (parse.done) return true;
    // Just the first such option is kept, to be named in the message if a subcommand follows.
    if (name != "--registry" && notForSubcommand.empty()) notForSubcommand = name;
  }
  return SettleMode(parse, error);
}

void PrintUsage(std::ostream& out) {
  out << "Usage: vexocalc [OPTION]...\n"
         "       vexocalc --headless --keys TEXT\n"
         "       vexocalc --headless --script FILE\n"
         "       vexocalc [--registry FILE] settings [VERB [ARGUMENT]...]\n"
         "       vexocalc skin VERB FILE...\n"
         "\n"
         "Vexo Calculator, a skinnable desk calculator.\n"
         "\n"
         "Options:\n";
  std::vector<HelpEntry> options;
  std::vector<std::string> names;
  // The entries below point into these strings. Without the reserve, a growing vector would move
  // them, and the c_str() of a short string can change with its object.
  names.reserve(std::size(Options_));
  for (const Option& o : Options_) {
    names.push_back(*o.alias ? std::string(o.name) + ", " + o.alias : std::string(o.name));
    options.push_back({names.back().c_str(), o.argument, o.meaning});
  }
  PrintHelpTable(out, options);
  out << "\nScript commands, one per line ('#' starts a comment line):\n";
  PrintHelpTable(out, ScriptCommandHelp());
  out << "\nvexocalc settings [--force | --state] VERB: the settings store (default: list)\n";
  PrintHelpTable(out, SettingsCommandVerbs());
  out << "\nvexocalc skin VERB: tools for skin authors\n";
  PrintHelpTable(out, SkinCommandVerbs());
  out << "\nIn the window: click the keys or type them (digits, + - * / = % . and the\n"
         "letters of the skin's keys; Enter is =, Backspace deletes). Keys of the window:\n"
         "  Ctrl+C, Ctrl+Insert   copy the display (also as the primary selection)\n"
         "  Ctrl+V, Shift+Insert  paste (nothing while Edit > Paste is greyed)\n"
         "  middle click          paste the primary selection\n"
         "  Escape                close the open menu, else clear\n"
         "  F10                   open the Edit menu\n"
         "  Ctrl+Q quit, F11 turn the device, F2 outline the keys\n";
}
