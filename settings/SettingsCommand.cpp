/*
 * Carries out one settings verb on the store and gives its exit code: 0 for success, 1 when the
 * store or the named value fails, 2 for a bad command line. RunSettingsCommand sorts the store's
 * file out of the words, checks verb, count, name and value, and only then starts a DeviceSession
 * for a Command to work in. Values travel as a type with raw bytes, which ShowValue turns into
 * text. Set and reset go through Write, which creates the key when needed and flushes it; list,
 * get and delete open an existing key only.
 */
#include "settings/SettingsCommand.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "engine/Text.h"
#include "platform/Device.h"
#include "platform/Registry.h"
#include "platform/Utf8.h"
#include "settings/RegistryKey.h"
#include "settings/SettingsCatalogue.h"

namespace {

constexpr const char* Usage =
    "usage: vexocalc settings [--registry FILE] [COMMAND]\n"
    "  list                  every value: name, type and value, tab-separated (the default)\n"
    "  get NAME              one value (a missing setting shows its default)\n"
    "  set NAME TEXT         store a text value (REG_SZ)\n"
    "  set-dword NAME N      store a 32-bit value (decimal, or hexadecimal after 0x)\n"
    "  set-binary NAME HEX   store raw bytes given in hexadecimal\n"
    "  delete NAME           remove a value\n"
    "  reset [NAME]          put one setting, or all of them, back to its first-start value\n"
    "  path                  the file of the store\n"
    "Texts are shown as stored; control characters as \\xNN.\n";

constexpr const char* Prefix = "vexocalc settings: ";

std::string TypeName(DWORD type) {
  switch (type) {
    case REG_NONE: return "REG_NONE";
    case REG_SZ: return "REG_SZ";
    case REG_BINARY: return "REG_BINARY";
    case REG_DWORD: return "REG_DWORD";
    // A type without a case keeps its number, so type 7 is listed as REG_TYPE_7.
    default: return "REG_TYPE_" + std::to_string(type);
  }
}

std::string Hex(const std::vector<BYTE>& bytes) {
  static constexpr char Digits[] = "0123456789abcdef";
  std::string out;
  for (BYTE b : bytes) {
    out += Digits[b >> 4];
    out += Digits[b & 15];
  }
  return out;
}

std::string ShowDouble(double value) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  return ec == std::errc() ? std::string(buf, end) : std::string("?");
}

// The third column of a listing: the text; the number in decimal; the bytes in hex,
// an 8-byte value followed by the double it holds, as in 0000000000002840 (12).
std::string ShowValue(DWORD type, const std::vector<BYTE>& bytes) {
  // Decodes the units low byte first, 67 00 giving the letter g, and stops at the first NUL, so a
  // stored terminator is not shown. An odd last byte counts as the low half of a unit whose high
  // half is 0.
  if (type == REG_SZ) {
    Text text;
    for (size_t i = 0; i < bytes.size(); i += 2) {
      char16_t unit = char16_t(bytes[i] | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0));
      if (unit == 0) break;
      text.push_back(unit);
    }
    return ToUtf8Escaped(text);
  }
  // Low byte first: 2A 00 00 00 gives 42. A REG_DWORD whose size is not 4 falls through to the hex
  // form.
  if (type == REG_DWORD && bytes.size() == 4)
    return std::to_string(DWORD(bytes[0]) | DWORD(bytes[1]) << 8 | DWORD(bytes[2]) << 16 |
                          DWORD(bytes[3]) << 24);
  std::string shown = Hex(bytes);
  if (bytes.size() == sizeof(double)) {
    double value;
    std::memcpy(&value, bytes.data(), sizeof value);
    shown += " (" + ShowDouble(value) + ")";
  }
  return shown;
}

// Takes decimal or 0x hexadecimal with an optional minus sign and gives nothing for other text.
// The result is the 32-bit pattern, so -1 gives 4294967295 and -0x10 gives 4294967280.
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
  if (v.empty()) return std::nullopt;
  uint64_t n = 0;
  auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n, base);
  if (ec != std::errc() || end != v.data() + v.size()) return std::nullopt;
  if (negative) {
    // The lowest signed 32-bit value is the limit: -2147483648 gives 0x80000000, -2147483649 is
    // refused.
    if (n > 0x80000000u) return std::nullopt;
    return DWORD(-int64_t(n));
  }
  if (n > 0xFFFFFFFFu) return std::nullopt;
  return DWORD(n);
}

// Spaces and colons are dropped wherever they stand, so de:ad and "de ad" both give the bytes DE
// AD. An empty text gives no bytes, which is a valid value of size 0.
std::optional<std::vector<BYTE>> ParseHex(const std::string& s) {
  std::string digits;
  for (char c : s)
    if (c != ' ' && c != ':') digits += c;
  if (digits.size() % 2) return std::nullopt;
  std::vector<BYTE> bytes;
  for (size_t i = 0; i < digits.size(); i += 2) {
    unsigned value = 0;
    auto [end, ec] = std::from_chars(digits.data() + i, digits.data() + i + 2, value, 16);
    // Both digits must be used up: for 1g the parse succeeds with 1 but ends one character early.
    if (ec != std::errc() || end != digits.data() + i + 2) return std::nullopt;
    bytes.push_back(BYTE(value));
  }
  return bytes;
}

struct StoredValue {
  DWORD type = 0;
  std::vector<BYTE> bytes;
};

// Runs a command on a started device; the store is HKEY_CURRENT_USER.
class Command {
 public:
  Command(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}

  int Fail(const std::string& message, int code = 1) {
    err_ << Prefix << message << '\n';
    return code;
  }

  // The settings key, opened for reading; null when it does not exist yet.
  LONG OpenForReading(HKEY* key) {
    // Opens without creating, so looking at a store that has no settings key does not add one.
    return RegOpenKeyExW(HKEY_CURRENT_USER, SettingsKeyPath, 0, KEY_ALL_ACCESS, key);
  }

  int List() {
    HKEY key = nullptr;
    LONG result = OpenForReading(&key);
    if (result == ERROR_FILE_NOT_FOUND) return 0;
    if (result != ERROR_SUCCESS) return Fail("the settings store cannot be read");
    for (DWORD index = 0;; ++index) {
      char16_t name[16384];
      // Set anew on each turn, because the call replaces the buffer's size with the length of the
      // name it found.
      DWORD nameChars = sizeof name / sizeof name[0];
      DWORD type = 0, size = 0;
      result = RegEnumValueW(key, index, name, &nameChars, nullptr, &type, nullptr, &size);
      if (result == ERROR_NO_MORE_ITEMS) break;
      StoredValue value;
      if (result == ERROR_SUCCESS && !Read(key, name, value)) result = ERROR_REGISTRY_IO_FAILED;
      if (result != ERROR_SUCCESS) {
        RegCloseKey(key);
        return Fail("the settings store cannot be read");
      }
      out_ << ToUtf8Escaped(name) << '\t' << TypeName(value.type) << '\t'
           << ShowValue(value.type, value.bytes) << '\n';
    }
    RegCloseKey(key);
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
      // A binary setting has no default to show, so when it is not stored it fails like an unknown
      // name.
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

  int Set(const Text& name, const std::string& shownName, DWORD type,
          const std::vector<BYTE>& bytes) {
    // The name is matched without case, so storing a text under cur is refused too, because Cur is
    // REG_BINARY.
    const SettingEntry* entry = FindSetting(name.c_str());
    if (entry && entry->type != type)
      return Fail(shownName + " holds a " + TypeName(entry->type) + " value", 2);
    // A name outside the catalogue is stored all the same; the note goes to err and the exit code
    // stays that of the write.
    if (!entry) err_ << Prefix << "note: " << shownName << " is not a value this program reads\n";
    return Write([&](HKEY key) {
      return RegSetValueExW(key, name.c_str(), 0, type, bytes.data(), DWORD(bytes.size()));
    });
  }

  int Delete(const Text& name, const std::string& shownName) {
    HKEY key = nullptr;
    LONG result = OpenForReading(&key);
    if (result == ERROR_FILE_NOT_FOUND) return Fail("no value named " + shownName);
    if (result != ERROR_SUCCESS) return Fail("the settings store cannot be read");
    result = RegDeleteValueW(key, name.c_str());
    LONG closed = RegCloseKey(key);
    if (result == ERROR_FILE_NOT_FOUND) return Fail("no value named " + shownName);
    if (result != ERROR_SUCCESS || closed != ERROR_SUCCESS)
      return Fail("the settings store cannot be written");
    return 0;
  }

  // Back to what a first start leaves: texts and flags to their defaults, the saved
  // values removed.
  int Reset(const SettingEntry* only) {
    return Write([&](HKEY key) {
      for (const SettingEntry& entry : SettingsCatalogue) {
        // Compares addresses, so a non-null only must point into SettingsCatalogue, as the result
        // of FindSetting does; null resets every entry.
        if (only && only != &entry) continue;
        LONG result = ERROR_SUCCESS;
        if (entry.type == REG_SZ) {
          // The size counts the closing NUL: gif is 3 units, stored as 4 units in 8 bytes.
          size_t length = std::char_traits<char16_t>::length(entry.textDefault);
          result = RegSetValueExW(key, entry.name, 0, REG_SZ,
                                  reinterpret_cast<const BYTE*>(entry.textDefault),
                                  DWORD((length + 1) * sizeof(char16_t)));
        } else if (entry.type == REG_DWORD) {
          const BYTE bytes[4] = {BYTE(entry.dwordDefault), BYTE(entry.dwordDefault >> 8),
                                 BYTE(entry.dwordDefault >> 16), BYTE(entry.dwordDefault >> 24)};
          result = RegSetValueExW(key, entry.name, 0, REG_DWORD, bytes, 4);
        } else {
          result = RegDeleteValueW(key, entry.name);
          // A saved value that is not there is already in its first-start state, so a second reset
          // succeeds as well.
          if (result == ERROR_FILE_NOT_FOUND) result = ERROR_SUCCESS;
        }
        if (result != ERROR_SUCCESS) return result;
      }
      return LONG(ERROR_SUCCESS);
    });
  }

 private:
  // Asks twice, first for the size and then for the data. False when either call fails or when the
  // second reports another size, as a value replaced in between would.
  bool Read(HKEY key, LPCWSTR name, StoredValue& value) {
    DWORD size = 0;
    if (RegQueryValueExW(key, name, nullptr, &value.type, nullptr, &size) != ERROR_SUCCESS)
      return false;
    value.bytes.assign(size, 0);
    // An empty vector may have a null data pointer, and a null buffer asks for the size only, so
    // there is nothing to fetch here.
    if (size == 0) return true;
    return RegQueryValueExW(key, name, nullptr, &value.type, value.bytes.data(), &size) ==
               ERROR_SUCCESS &&
           size == value.bytes.size();
  }

  // One change through the settings key, made durable before the command succeeds.
  template <typename Change>
  int Write(Change change) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, SettingsKeyPath, 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
      return Fail("the settings store cannot be written");
    LONG result = change(key);
    // Flushed only after a change that worked; the key is closed either way, and a failure of any
    // of the three steps makes the command fail.
    if (result == ERROR_SUCCESS) result = RegFlushKey(key);
    LONG closed = RegCloseKey(key);
    if (result != ERROR_SUCCESS || closed != ERROR_SUCCESS)
      return Fail("the settings store cannot be written");
    return 0;
  }

  std::ostream& out_;
  std::ostream& err_;
};

// Starts the headless device on the store for the command's run only.
class DeviceSession {
 public:
  explicit DeviceSession(const std::string& registryFile) {
    DeviceConfig config;
    config.host = HostKind::Headless;
    config.registryFile = registryFile;
    started_ = DeviceStart(config);
  }
  ~DeviceSession() {
    if (started_) DeviceStop();
  }
  // A copy would stop the same device a second time.
  DeviceSession(const DeviceSession&) = delete;
  DeviceSession& operator=(const DeviceSession&) = delete;
  bool Started() const { return started_; }

 private:
  bool started_ = false;
};

}  // namespace

int RunSettingsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::string registry;
  bool registryGiven = false;
  std::vector<std::string> words;
  // --registry and help are picked out wherever they stand; the other words keep their order as
  // verb and arguments. A later --registry replaces an earlier one.
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--registry" || arg.rfind("--registry=", 0) == 0) {
      if (arg == "--registry") {
        // The comma operator prints first and then returns the 2, here and in the error returns
        // below.
        if (i + 1 >= args.size()) return err << Prefix << "--registry needs a file name\n", 2;
        registry = args[++i];
      } else {
        registry = arg.substr(std::strlen("--registry="));
      }
      if (registry.empty()) return err << Prefix << "--registry needs a file name\n", 2;
      registryGiven = true;
    } else if (arg == "--help" || arg == "-h" || arg == "help") {
      out << Usage;
      return 0;
    } else {
      words.push_back(arg);
    }
  }
  if (!registryGiven) registry = DefaultRegistryFile();
  if (registry.empty())
    return err << Prefix << "no settings store: set HOME or use --registry FILE\n", 1;

  std::string verb = words.empty() ? "list" : words[0];
  struct Shape {
    const char* verb;
    size_t minWords, maxWords;
  };
  // The counts include the verb itself, so set with 3 takes a name and a text, and reset may stand
  // alone.
  static constexpr Shape Shapes[] = {
      {"list", 1, 1},       {"get", 2, 2},    {"set", 3, 3},   {"set-dword", 3, 3},
      {"set-binary", 3, 3}, {"delete", 2, 2}, {"reset", 1, 2}, {"path", 1, 1},
  };
  const Shape* shape = nullptr;
  for (const Shape& s : Shapes)
    if (verb == s.verb) shape = &s;
  size_t count = words.empty() ? 1 : words.size();
  if (!shape) return err << Prefix << "unknown command '" << verb << "'\n" << Usage, 2;
  if (count < shape->minWords || count > shape->maxWords)
    return err << Prefix << "wrong number of arguments for '" << verb << "'\n" << Usage, 2;

  // Answered before the device is started, so asking for the path does not open the store.
  if (verb == "path") {
    out << registry << '\n';
    return 0;
  }

  Text name;
  const std::string shownName = words.size() > 1 ? words[1] : std::string();
  if (words.size() > 1) {
    auto converted = FromUtf8Strict(words[1]);
    if (!converted || converted->empty())
      return err << Prefix << "'" << words[1] << "' is not a value name\n", 2;
    name = *converted;
  }

  // The arguments are checked before the store is touched.
  DWORD type = REG_NONE;
  std::vector<BYTE> bytes;
  if (verb == "set") {
    auto text = FromUtf8Strict(words[2]);
    if (!text) return err << Prefix << "the text is not valid UTF-8\n", 2;
    type = REG_SZ;
    // Each unit goes in low byte first and a NUL unit closes the text, so gif becomes 67 00 69 00
    // 66 00 00 00.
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
    bytes = {BYTE(*value), BYTE(*value >> 8), BYTE(*value >> 16), BYTE(*value >> 24)};
  } else if (verb == "set-binary") {
    auto parsed = ParseHex(words[2]);
    if (!parsed) return err << Prefix << "'" << words[2] << "' is not hexadecimal bytes\n", 2;
    type = REG_BINARY;
    bytes = *parsed;
  }
  const SettingEntry* resetOnly = nullptr;
  if (verb == "reset" && words.size() > 1) {
    // Null means every setting to Reset, so an unknown name has to stop here or a misspelt one
    // would reset them all.
    resetOnly = FindSetting(name.c_str());
    if (!resetOnly) return err << Prefix << shownName << " is not a value this program reads\n", 2;
  }

  // Declared before command, so the device outlives it and is stopped on each return below.
  DeviceSession session(registry);
  if (!session.Started()) return err << Prefix << "the device runtime cannot start\n", 1;
  Command command(out, err);
  if (verb == "list") return command.List();
  if (verb == "get") return command.Get(name, shownName);
  if (verb == "delete") return command.Delete(name, shownName);
  if (verb == "reset") return command.Reset(resetOnly);
  return command.Set(name, shownName, type, bytes);
}
