/*
 * Reads and changes values in the calculator's settings key from a command line. The words are
 * first turned into a Request by a chain of checks, each of which can end the run with an exit
 * status; past them, a device is started on the chosen store and a Command does the registry work.
 * Changes by set and reset go through one Write step, while list, get and delete open the key
 * without creating it. The checks must run in their order, since later ones read the verb, name
 * and type that earlier ones filled in.
 */
#include "cli/SettingsCommand.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "cli/DeviceSession.h"
#include "cli/ParseInteger.h"
#include "engine/Text.h"
#include "platform/LittleEndian.h"
#include "platform/Registry.h"
#include "platform/Utf8.h"
#include "settings/RegistryKey.h"
#include "settings/SettingsCatalogue.h"
#include "shell/Application.h"

namespace {

// The verbs with the number of words each takes, itself included; the usage and
// --help are made from this table.
struct Verb {
  // The name in here is also what CheckVerb matches the typed verb against, so changing the help
  // text's first column changes the command.
  HelpEntry help;
  // Both bounds are inclusive: reset has 1 and 2, so it runs bare or with one name, and a third
  // word is refused.
  size_t minWords, maxWords;
};

constexpr Verb Verbs[] = {
    {{"list", "",
      "every value: name, type and value, tab-separated; settings not yet "
      "written show their default, marked"},
     1,
     1},
    {{"get", "NAME", "one value (a missing setting shows its default)"}, 2, 2},
    {{"set", "NAME TEXT", "store a text value (REG_SZ)"}, 3, 3},
    {{"set-dword", "NAME N", "store a 32-bit value (decimal, or hexadecimal after 0x)"}, 3, 3},
    {{"set-binary", "NAME HEX", "store raw bytes given in hexadecimal"}, 3, 3},
    {{"delete", "NAME", "remove a value"}, 2, 2},
    {{"reset", "[NAME]",
      "put one value, or the four settings, back to its first-start value (--state: the saved "
      "display and memory too)"},
     1,
     2},
    {{"path", "", "the file of the store"}, 1, 1},
};

// Only for the help text: ReadOptions compares the flags by itself, so a new one has to be added
// in both places.
constexpr HelpEntry Flags[] = {
    {"--registry", "FILE", "the store, instead of the default one"},
    {"--force", "", "with set: store a name the program does not read"},
    {"--state", "", "with reset: also forget the saved display, flags and memory"},
};

// Keeps just the help part of each row, for the usage text here and for SettingsCommandVerbs.
std::vector<HelpEntry> VerbHelp() {
  std::vector<HelpEntry> help;
  for (const Verb& verb : Verbs) help.push_back(verb.help);
  return help;
}

void PrintSettingsUsage(std::ostream& out) {
  out << "usage: vexocalc settings [--registry FILE] [VERB [ARGUMENT]...]\n";
  PrintHelpTable(out, VerbHelp());
  out << "Options:\n";
  PrintHelpTable(out, Flags);
  out << "Texts are shown as stored; control characters as \\xNN.\n";
}

constexpr const char* Prefix = "vexocalc settings: ";
// Fills a fourth column that only unwritten settings have, so a script can tell a default from a
// stored value.
constexpr const char* NotWrittenMark = "(default, not written yet)";

// The four texts are what a user sets; the rest is the calculator's saved state.
bool IsUserSetting(const SettingEntry& entry) { return entry.type == REG_SZ; }

// A type without a name here still gets a readable one: 7 becomes REG_TYPE_7.
std::string TypeName(DWORD type) {
  switch (type) {
    case REG_NONE: return "REG_NONE";
    case REG_SZ: return "REG_SZ";
    case REG_BINARY: return "REG_BINARY";
    case REG_DWORD: return "REG_DWORD";
    default: return "REG_TYPE_" + std::to_string(type);
  }
}

// Two lower-case digits per byte, high half first: 0x2F gives 2f. No bytes give an empty string.
std::string Hex(const std::vector<BYTE>& bytes) {
  static constexpr char Digits[] = "0123456789abcdef";
  std::string out;
  for (BYTE b : bytes) {
    out += Digits[b >> 4];
    out += Digits[b & 15];
  }
  return out;
}

// std::to_chars gives the shortest decimal that reads back as the same double, whatever the
// locale: 0.1 shows as 0.1.
std::string ShowDouble(double value) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  return ec == std::errc() ? std::string(buf, end) : std::string("?");
}

// The third column of a listing: the text; the number in decimal; the bytes in hex,
// an 8-byte value followed by the double it holds, as in 0000000000002840 (12).
std::string ShowValue(DWORD type, const std::vector<BYTE>& bytes) {
  // The bytes are taken as UTF-16, low byte first, up to the first zero unit or the end, so a text
  // stored without a terminator still shows. With an odd count the last byte stands as a unit of
  // its own: 41 00 42 shows as AB.
  if (type == REG_SZ) {
    Text text;
    for (size_t i = 0; i < bytes.size(); i += 2) {
      char16_t unit = char16_t(bytes[i] | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0));
      if (unit == 0) break;
      text.push_back(unit);
    }
    return ToUtf8Escaped(text);
  }
  // A REG_DWORD of another length falls through to the hex form, so the four-byte read cannot run
  // past the data.
  if (type == REG_DWORD && bytes.size() == 4)
    return std::to_string(LittleEndianDword(bytes.data()));
  std::string shown = Hex(bytes);
  if (bytes.size() == sizeof(double)) {
    double value;
    // Copied rather than cast, because a byte buffer may not be read through a double pointer.
    std::memcpy(&value, bytes.data(), sizeof value);
    shown += " (" + ShowDouble(value) + ")";
  }
  return shown;
}

// Takes decimal or 0x hexadecimal with an optional minus in front of either, and returns nothing
// for text that is no number in range. The minus is removed first, so -0x10 is read as hexadecimal
// 10 and then negated to 0xFFFFFFF0.
std::optional<DWORD> ParseDword(const std::string& s) {
  std::string_view v = s;
  bool negative = false;
  int base = 10;
  if (!v.empty() && v[0] == '-') {
    negative = true;
    v.remove_prefix(1);
  }
  if (v.size() > 2 && v[0] == '0' && (v[1] == 'x' || v[1] == 'X')) {
    base = 16;
    v.remove_prefix(2);
  }
  // -1 is 0xFFFFFFFF, as the registry's own tools write it.
  uint64_t n = 0;
  // The limit depends on the sign: up to 4294967295 plain, but only 2147483648 after a minus, the
  // size of the lowest signed 32-bit number.
  if (!ParseInteger<uint64_t>(v, 0, negative ? 0x80000000u : 0xFFFFFFFFu, &n, base))
    return std::nullopt;
  // Negated in 64 bits, where even 2147483648 fits; the cast then keeps the low 32 bits, so
  // -2147483648 becomes 0x80000000.
  return negative ? DWORD(-int64_t(n)) : DWORD(n);
}

// Spaces and colons are dropped before the digits are paired, so "0a:1B" gives two bytes and "1:2"
// gives the single byte 12. An odd number of digits is refused; an empty text gives an empty
// value.
std::optional<std::vector<BYTE>> ParseHex(const std::string& s) {
  std::string digits;
  for (char c : s)
    if (c != ' ' && c != ':') digits += c;
  if (digits.size() % 2) return std::nullopt;
  std::vector<BYTE> bytes;
  for (size_t i = 0; i < digits.size(); i += 2) {
    unsigned value = 0;
    auto [end, ec] = std::from_chars(digits.data() + i, digits.data() + i + 2, value, 16);
    // The end is compared too, because from_chars stops without an error at the first character it
    // cannot use: "1g" would otherwise pass as 1.
    if (ec != std::errc() || end != digits.data() + i + 2) return std::nullopt;
    bytes.push_back(BYTE(value));
  }
  return bytes;
}

// A value's type and raw bytes as Read finds them; the bytes are not decoded until ShowValue.
struct StoredValue {
  DWORD type = 0;
  std::vector<BYTE> bytes;
};

// Runs a command on a started device; the store is HKEY_CURRENT_USER.
class Command {
 public:
  Command(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}

  // Returns the status it is given, so a caller can report and leave in one statement.
  int Fail(const std::string& message, int code = 1) {
    err_ << Prefix << message << '\n';
    return code;
  }

  // The settings key, opened for reading; null when it does not exist yet.
  LONG OpenForReading(HKEY* key) {
    // Opens but never creates, so looking at a store without the key does not add it. Full access
    // is asked for because Delete removes its value through this handle too.
    return RegOpenKeyExW(HKEY_CURRENT_USER, SettingsKeyPath, 0, KEY_ALL_ACCESS, key);
  }

  // The stored values in the store's order, then each of the user's settings that
  // is not stored yet with the default a start would write, so that a first run
  // already shows what is in force.
  int List() {
    HKEY key = nullptr;
    LONG result = OpenForReading(&key);
    if (result == ERROR_FILE_NOT_FOUND) return ListUnwritten(nullptr);
    if (result != ERROR_SUCCESS) return Fail("the settings store cannot be read");
    for (DWORD index = 0;; ++index) {
      char16_t name[16384];
      // Set again on each turn: RegEnumValueW takes the room in the buffer here and replaces it
      // with the length of the name it found.
      DWORD nameChars = sizeof name / sizeof name[0];
      DWORD type = 0, size = 0;
      result = RegEnumValueW(key, index, name, &nameChars, nullptr, &type, nullptr, &size);
      if (result == ERROR_NO_MORE_ITEMS) break;
      StoredValue value;
      // The enumeration yields only the name, type and size; the data is fetched by name. A failed
      // read becomes an error code so that both failures share the exit below, which closes the
      // key.
      if (result == ERROR_SUCCESS && !Read(key, name, value)) result = ERROR_REGISTRY_IO_FAILED;
      if (result != ERROR_SUCCESS) {
        RegCloseKey(key);
        return Fail("the settings store cannot be read");
      }
      out_ << ToUtf8Escaped(name) << '\t' << TypeName(value.type) << '\t'
           << ShowValue(value.type, value.bytes) << '\n';
    }
    // The key stays open until here because ListUnwritten looks up each user setting in it.
    int status = ListUnwritten(key);
    RegCloseKey(key);
    return status;
  }

  // A null key means that nothing is stored yet, so every user setting is listed with its default.
  int ListUnwritten(HKEY key) {
    for (const SettingEntry& entry : SettingsCatalogue) {
      if (!IsUserSetting(entry)) continue;
      StoredValue ignored;
      if (key && Read(key, entry.name, ignored)) continue;
      out_ << ToUtf8Escaped(entry.name) << '\t' << TypeName(entry.type) << '\t'
           << ToUtf8Escaped(entry.textDefault) << '\t' << NotWrittenMark << '\n';
    }
    return 0;
  }

  int Get(const Text& name, const std::string& shownName) {
    HKEY key = nullptr;
    LONG result = OpenForReading(&key);
    StoredValue value;
    bool found = false;
    if (result == ERROR_SUCCESS) {
      found = Read(key, name.c_str(), value);
      RegCloseKey(key);
    } else if (result != ERROR_FILE_NOT_FOUND) {
      return Fail("the settings store cannot be read");
    }
    if (!found) {
      // What the program would take (and write back) at its next start.
      const SettingEntry* entry = FindSetting(name.c_str());
      // A binary setting has no default to show, so while it is not stored it is reported just
      // like an unknown name.
      if (!entry || entry->type == REG_BINARY) return Fail("no value named " + shownName);
      if (entry->type == REG_SZ) {
        out_ << ToUtf8Escaped(entry->textDefault) << '\n';
      } else {
        out_ << entry->dwordDefault << '\n';
      }
      return 0;
    }
    out_ << ShowValue(value.type, value.bytes) << '\n';
    return 0;
  }

  // The bytes must already be in stored form, with the terminator for a text; ReadValue prepares
  // them so.
  int Set(const Text& name, DWORD type, const std::vector<BYTE>& bytes) {
    return Write([&](HKEY key) {
      return RegSetValueExW(key, name.c_str(), 0, type, bytes.data(), DWORD(bytes.size()));
    });
  }

  // Does not go through Write, which would create the settings key just to find the value missing.
  int Delete(const Text& name, const std::string& shownName) {
    HKEY key = nullptr;
    LONG result = OpenForReading(&key);
    if (result == ERROR_FILE_NOT_FOUND) return Fail("no value named " + shownName);
    if (result != ERROR_SUCCESS) return Fail("the settings store cannot be read");
    result = RegDeleteValueW(key, name.c_str());
    // Closed before either result is judged, so no return below leaves the key open.
    LONG closed = RegCloseKey(key);
    if (result == ERROR_FILE_NOT_FOUND) return Fail("no value named " + shownName);
    if (result != ERROR_SUCCESS || closed != ERROR_SUCCESS)
      return Fail("the settings store cannot be written");
    return 0;
  }

  // Back to what a first start leaves: the settings to their defaults and, with
  // state, the flags to theirs and the saved values removed. Without it the display
  // and the memory stay as the calculator saved them.
  int Reset(const SettingEntry* only, bool state) {
    return Write([&](HKEY key) {
      for (const SettingEntry& entry : SettingsCatalogue) {
        // With a name, only that entry passes, whatever its type; without one, the texts pass, and
        // the others only with --state. Entries are compared by address, so the pointer must lead
        // into SettingsCatalogue itself.
        if (only ? only != &entry : !state && !IsUserSetting(entry)) continue;
        LONG result = ERROR_SUCCESS;
        if (entry.type == REG_SZ) {
          // The stored size counts the terminator and is in bytes: a default of 3 units is written
          // as 8 bytes.
          size_t length = std::char_traits<char16_t>::length(entry.textDefault);
          result = RegSetValueExW(key, entry.name, 0, REG_SZ,
                                  reinterpret_cast<const BYTE*>(entry.textDefault),
                                  DWORD((length + 1) * sizeof(char16_t)));
        } else if (entry.type == REG_DWORD) {
          const auto bytes = LittleEndianBytes(entry.dwordDefault);
          result = RegSetValueExW(key, entry.name, 0, REG_DWORD, bytes.data(), DWORD(bytes.size()));
        } else {
          result = RegDeleteValueW(key, entry.name);
          // A saved value that is already gone is what the reset wants, so it counts as done.
          if (result == ERROR_FILE_NOT_FOUND) result = ERROR_SUCCESS;
        }
        // The first failure ends the loop; entries handled before it keep their new values.
        if (result != ERROR_SUCCESS) return result;
      }
      // The cast gives both returns of the lambda the same type, which its deduced return type
      // requires.
      return LONG(ERROR_SUCCESS);
    });
  }

 private:
  // Asks for the size first, then for the data. An empty value is complete after the first call,
  // and a size that differs at the second call makes the read fail rather than return part of a
  // value.
  bool Read(HKEY key, LPCWSTR name, StoredValue& value) {
    DWORD size = 0;
    if (RegQueryValueExW(key, name, nullptr, &value.type, nullptr, &size) != ERROR_SUCCESS)
      return false;
    value.bytes.assign(size, 0);
    if (size == 0) return true;
    return RegQueryValueExW(key, name, nullptr, &value.type, value.bytes.data(), &size) ==
               ERROR_SUCCESS &&
           size == value.bytes.size();
  }

  // One change through the settings key, made durable before the command succeeds.
  template <typename Change>
  int Write(Change change) {
    // The change receives the open key and returns a registry error code. The flush runs only
    // after a change that succeeded, but the key is closed either way, and a failure in any of the
    // three steps gives status 1.
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, SettingsKeyPath, 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
      return Fail("the settings store cannot be written");
    LONG result = change(key);
    if (result == ERROR_SUCCESS) result = RegFlushKey(key);
    LONG closed = RegCloseKey(key);
    if (result != ERROR_SUCCESS || closed != ERROR_SUCCESS)
      return Fail("the settings store cannot be written");
    return 0;
  }

  std::ostream& out_;
  std::ostream& err_;
};

// What a `settings` command line asks for, read and checked before the store is
// touched.
struct Request {
  std::string registry;
  bool force = false, state = false;
  std::vector<std::string> words;  // the verb and its arguments; none is "list"
  std::string verb;
  Text name;
  // The name as typed, for messages; the registry calls use the UTF-16 form in name.
  std::string shownName;
  DWORD type = REG_NONE;  // with the bytes: what a set verb stores
  std::vector<BYTE> bytes;
  // Null means that reset was given no name and goes through the catalogue.
  const SettingEntry* resetOnly = nullptr;
};

// The exit status when the command ends before it reaches the store.
using Ending = std::optional<int>;

// Splits the words into options and the rest; the known options may stand before or after the
// verb. An engaged result ends the run, with 0 after the help.
Ending ReadOptions(const std::vector<std::string>& args, Request& request, std::ostream& out,
                   std::ostream& err) {
  bool registryGiven = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--registry" || arg.rfind("--registry=", 0) == 0) {
      if (arg == "--registry") {
        // The comma operator writes the message and then yields 2 as the status; the other checks
        // return the same way.
        if (i + 1 >= args.size()) return err << Prefix << "--registry needs a file name\n", 2;
        request.registry = args[++i];
      } else {
        request.registry = arg.substr(std::strlen("--registry="));
      }
      if (request.registry.empty()) return err << Prefix << "--registry needs a file name\n", 2;
      registryGiven = true;
    } else if (arg == "--force") {
      request.force = true;
    } else if (arg == "--state") {
      request.state = true;
    } else if (arg == "--help" || arg == "-h" || arg == "help") {
      PrintSettingsUsage(out);
      return 0;
    } else if (arg.rfind("--", 0) == 0 && request.words.empty()) {
      return err << Prefix << "unknown option '" << arg << "' (try --help)\n", 2;
    } else {
      // Once the verb has been read, an unknown word that begins with two dashes lands here as an
      // argument, so "set NAME --x" can store the text --x.
      request.words.push_back(arg);
    }
  }
  // The default is looked up only when no file was named, so --registry also works where no
  // default can be found.
  if (!registryGiven) request.registry = DefaultRegistryFile();
  if (request.registry.empty())
    return err << Prefix << "no settings store: set HOME or use --registry FILE\n", 1;
  return std::nullopt;
}

Ending CheckVerb(Request& request, std::ostream& err) {
  const std::vector<std::string>& words = request.words;
  const std::string& verb = request.verb = words.empty() ? "list" : words[0];
  const Verb* shape = nullptr;
  for (const Verb& v : Verbs)
    if (verb == v.help.name) shape = &v;
  // No words at all count as one, the implied list, so that the bounds in the table fit.
  size_t count = words.empty() ? 1 : words.size();
  if (!shape) return err << Prefix << "unknown command '" << verb << "' (try --help)\n", 2;
  if (count < shape->minWords || count > shape->maxWords)
    return err << Prefix << "wrong number of arguments for '" << verb << "' (try --help)\n", 2;
  // Matches set, set-dword and set-binary by their common beginning; reset does not begin with it.
  if (request.force && verb.rfind("set", 0) != 0)
    return err << Prefix << "--force goes with set, set-dword and set-binary\n", 2;
  if (request.state && (verb != "reset" || count > 1))
    return err << Prefix << "--state goes with reset alone\n", 2;
  return std::nullopt;
}

Ending ReadName(Request& request, std::ostream& err) {
  const std::vector<std::string>& words = request.words;
  // list, path and a bare reset have no name; the name then stays empty.
  if (words.size() < 2) return std::nullopt;
  request.shownName = words[1];
  auto converted = FromUtf8Strict(words[1]);
  if (!converted || converted->empty())
    return err << Prefix << "'" << words[1] << "' is not a value name\n", 2;
  request.name = *converted;
  return std::nullopt;
}

// The value a set verb stores, as the store holds it.
Ending ReadValue(Request& request, std::ostream& err) {
  const std::vector<std::string>& words = request.words;
  const std::string& verb = request.verb;
  DWORD& type = request.type;
  std::vector<BYTE>& bytes = request.bytes;
  if (verb == "set") {
    auto text = FromUtf8Strict(words[2]);
    if (!text) return err << Prefix << "the text is not valid UTF-8\n", 2;
    type = REG_SZ;
    // Each unit goes low byte first and a zero unit closes the text: "A" is stored as 41 00 00 00,
    // an empty text as 00 00.
    for (char16_t unit : *text) {
      bytes.push_back(BYTE(unit));
      bytes.push_back(BYTE(unit >> 8));
    }
    bytes.push_back(0);
    bytes.push_back(0);
  } else if (verb == "set-dword") {
    auto value = ParseDword(words[2]);
    if (!value) return err << Prefix << "'" << words[2] << "' is not a 32-bit number\n", 2;
    type = REG_DWORD;
    const auto stored = LittleEndianBytes(*value);
    bytes.assign(stored.begin(), stored.end());
  } else if (verb == "set-binary") {
    auto parsed = ParseHex(words[2]);
    if (!parsed) return err << Prefix << "'" << words[2] << "' is not hexadecimal bytes\n", 2;
    type = REG_BINARY;
    bytes = *parsed;
  }
  return std::nullopt;
}

// The name a set or a reset of one value names must be one the program reads.
Ending CheckName(Request& request, std::ostream& err) {
  const std::string& shownName = request.shownName;
  if (request.verb.rfind("set", 0) == 0) {
    // A misspelt name would be stored and then never read: refused unless forced.
    const SettingEntry* entry = FindSetting(request.name.c_str());
    if (!entry && !request.force)
      return err << Prefix << shownName
                 << " is not a value this program reads (--force stores it anyway)\n",
             2;
    // Not lifted by --force, which only admits unknown names: a setting the program reads keeps
    // its type.
    if (entry && entry->type != request.type)
      return err << Prefix << shownName << " holds a " << TypeName(entry->type) << " value\n", 2;
  }
  if (request.verb == "reset" && request.words.size() > 1) {
    // There is no forcing here, since a name outside the catalogue has no first-start value to go
    // back to.
    request.resetOnly = FindSetting(request.name.c_str());
    if (!request.resetOnly)
      return err << Prefix << shownName << " is not a value this program reads\n", 2;
  }
  return std::nullopt;
}

int RunOnStore(const Request& request, std::ostream& out, std::ostream& err) {
  DeviceConfig config;
  config.registryFile = request.registry;
  // Must outlive the command below, whose registry calls work on the store this device was given.
  DeviceSession session(config);
  if (!session.Started()) return err << Prefix << "the device runtime cannot start\n", 1;
  Command command(out, err);
  const std::string& verb = request.verb;
  if (verb == "list") return command.List();
  if (verb == "get") return command.Get(request.name, request.shownName);
  if (verb == "delete") return command.Delete(request.name, request.shownName);
  if (verb == "reset") return command.Reset(request.resetOnly, request.state);
  // The three set verbs share this line and differ only in the type and bytes. A new verb needs
  // its own test above, or it would end up here.
  return command.Set(request.name, request.type, request.bytes);
}

}  // namespace

int RunSettingsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Request request;
  // Tests whether a status is present, not its value, so the 0 after --help ends the run as well.
  if (Ending end = ReadOptions(args, request, out, err)) return *end;
  if (Ending end = CheckVerb(request, err)) return *end;
  // Answered before a device is started, so the path can be printed without opening the store.
  if (request.verb == "path") {
    out << request.registry << '\n';
    return 0;
  }
  // The arguments are checked before the store is touched.
  for (auto check : {ReadName, ReadValue, CheckName})
    if (Ending end = check(request, err)) return *end;
  return RunOnStore(request, out, err);
}

std::vector<HelpEntry> SettingsCommandVerbs() { return VerbHelp(); }
