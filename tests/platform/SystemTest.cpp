/*
 * Checks the runtime's Windows-style system calls against what they do on the host: locale text,
 * message boxes and beeps, starting programs, and looking up windows. Each test starts the device
 * itself, because the separator and the root folder are part of the configuration, and TearDown
 * stops it. The process tests write a shell script below a "Windows" folder in that root and start
 * it by its backslash path. Started programs are not waited for by the call, so a marker file they
 * write shows whether they ran and what they were given.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/Device.h"
#include "platform/System.h"
#include "platform/Window.h"
#include "support/TempFolder.h"

namespace {

class SystemTest : public ::testing::Test {
 protected:
  // A helper and not SetUp, so that a test can prepare its files first, choose its configuration,
  // or start a second time after DeviceStop.
  void Start(const std::u16string& separator = u"", const std::string& root = "") {
    DeviceConfig config;
    config.decimalSeparator = separator;
    config.bundledRoot = root;
    config.names.program = "vexocalc";  // begins the lines the runtime says
    ASSERT_TRUE(DeviceStart(config));
  }
  void TearDown() override { DeviceStop(); }

  // A private folder of this test, removed after it.
  std::string Folder() const { return folder_.Path(); }
  TempFolder folder_{"vexo-system"};
};

// The capacity may be smaller than the buffer but never larger than its 10 units. The buffer
// begins as "?", so a call that reports success without writing shows up in the result.
std::u16string Separator(int capacity = 10) {
  char16_t buffer[10] = {u'?', 0};
  int n = GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, buffer, capacity);
  return n ? std::u16string(buffer) : u"<failed>";
}

TEST_F(SystemTest, DecimalSeparatorFromTheConfigurationOrTheLocale) {
  Start(u",");
  EXPECT_EQ(Separator(), u",");
  // With no buffer and size 0 the call returns the size needed: one unit for the comma and one for
  // the terminating zero.
  EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, nullptr, 0), 2);
  EXPECT_EQ(Separator(1), u"<failed>");  // no room for the terminating zero
  // The separator changes while the device runs, without a new start.
  DeviceSetDecimalSeparator(u"::");
  EXPECT_EQ(Separator(), u"::");
  // An unknown kind of locale data gives 0, the same as any failure.
  EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, 0x1234, nullptr, 0), 0);
  DeviceStop();
  // Without a setting, LC_NUMERIC decides; the C locale's point is ".".
  std::string saved = getenv("LC_ALL") ? getenv("LC_ALL") : "";
  // LC_ALL overrides LC_NUMERIC, so setting it fixes the outcome whatever the user's environment
  // says. It must be set before Start.
  setenv("LC_ALL", "C", 1);
  Start();
  EXPECT_EQ(Separator(), u".");
  if (saved.empty())
    unsetenv("LC_ALL");
  else
    setenv("LC_ALL", saved.c_str(), 1);
}

TEST_F(SystemTest, MessageBoxGoesToStandardErrorAndBeepsAreCounted) {
  Start();
  ::testing::internal::CaptureStderr();
  // The box does not wait for anyone: caption, colon, text and a line end go to standard error,
  // and the answer is IDOK.
  EXPECT_EQ(MessageBoxW(nullptr, u"Error. Cannot load the skin file:\nx.gif", u"Calculator",
                        MB_OK | MB_ICONERROR),
            IDOK);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Calculator: Error. Cannot load the skin file:\nx.gif\n");
  EXPECT_EQ(DeviceBeepCount(), 0u);
  MessageBeep(0);
  MessageBeep(MB_ICONERROR);  // not the default beep
  MessageBeep(0);
  // Three calls were made, and only the two with type 0 count.
  EXPECT_EQ(DeviceBeepCount(), 2u);
}

TEST_F(SystemTest, CreateProcessStartsTheMappedFileDetached) {
  std::string root = Folder();
  std::string windows = root + "/Windows";
  mkdir(windows.c_str(), 0700);
  std::string marker = root + "/started";
  std::string script = windows + "/calc.sh";
  {
    std::ofstream out(script);
    // The script leaves without a marker when its standard input is a terminal, so the marker also
    // proves that the program was detached from it.
    out << "#!/bin/sh\n[ -t 0 ] && exit 1\necho \"$1\" > '" << marker << "'\n";
  }
  chmod(script.c_str(), 0700);
  std::string plain = windows + "/plain.txt";
  std::ofstream(plain) << "not a program\n";
  Start(u"", root);

  // Three ways to fail: no such file, a file without execute permission, and no program name at
  // all.
  EXPECT_FALSE(CreateProcessW(u"\\Windows\\missing.exe", nullptr, nullptr, nullptr, FALSE,
                              CREATE_NEW_CONSOLE, nullptr, nullptr, nullptr, nullptr));
  EXPECT_FALSE(CreateProcessW(u"\\Windows\\plain.txt", nullptr, nullptr, nullptr, FALSE, 0, nullptr,
                              nullptr, nullptr, nullptr));
  EXPECT_FALSE(CreateProcessW(nullptr, nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                              nullptr, nullptr));
  char16_t args[] = u"hello";
  // The path differs in case from Windows/calc.sh on disk, so the lookup has to ignore case.
  ASSERT_TRUE(CreateProcessW(u"\\windows\\CALC.sh", args, nullptr, nullptr, FALSE,
                             CREATE_NEW_CONSOLE, nullptr, nullptr, nullptr, nullptr));
  std::string seen;
  // Waits up to 500 times 10 ms, 5 seconds in all. A marker that is missing or still empty leaves
  // seen empty, and the loop tries again.
  for (int i = 0; i < 500 && seen.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(marker);
    std::getline(in, seen);
  }
  EXPECT_EQ(seen, "hello");
}

// A fallback program another user put in the device root is not started: it would
// run as this user.
TEST_F(SystemTest, CreateProcessRefusesAnotherUsersProgram) {
  if (getuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
  std::string windows = Folder() + "/Windows";
  mkdir(windows.c_str(), 0700);
  std::string marker = Folder() + "/started";
  std::string program = windows + "/calc.exe";
  std::ofstream(program) << "#!/bin/sh\ntouch '" << marker << "'\n";
  // Everyone may run the file, so its owner is the only ground for refusing it.
  chmod(program.c_str(), 0755);
  ASSERT_EQ(chown(program.c_str(), 65534, 65534), 0);
  Start(u"", Folder());
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(CreateProcessW(u"\\Windows\\calc.exe", nullptr, nullptr, nullptr, FALSE, 0, nullptr,
                              nullptr, nullptr, nullptr));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "vexocalc: " + program + " is not used: it belongs to another user (uid 65534)\n");
  // Gives a program started by mistake time to leave its marker before the check.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(std::filesystem::exists(marker));
}

// The command line is split into words, quotes grouping, and each word reaches the
// program as UTF-8: a character beyond U+FFFF as one four-byte sequence.
TEST_F(SystemTest, CreateProcessPassesTheWordsAsUtf8) {
  std::string root = ::testing::TempDir() + "vexo-words-" + std::to_string(getpid());
  std::string windows = root + "/Windows";
  mkdir(root.c_str(), 0700);
  mkdir(windows.c_str(), 0700);
  std::string marker = root + "/words";
  std::string script = windows + "/words.sh";
  {
    std::ofstream out(script);
    // The words go to a ".part" file that is then renamed, so the loop below sees either no marker
    // or a whole one. printf repeats its format for each argument, which ends every word with a
    // bar.
    out << "#!/bin/sh\nprintf '%s|' \"$@\" > '" << marker << ".part'\nmv '" << marker << ".part' '"
        << marker << "'\n";
  }
  chmod(script.c_str(), 0700);
  Start(u"", root);

  // Four words: the quotes keep the euro sign and the 5 together and are dropped. U+1F600 is two
  // UTF-16 units here and must arrive as the four bytes F0 9F 98 80, not as two sequences of
  // three.
  char16_t args[] = u"plain caf\u00E9 \"\u20AC 5\" \U0001F600";
  ASSERT_TRUE(CreateProcessW(u"\\Windows\\words.sh", args, nullptr, nullptr, FALSE, 0, nullptr,
                             nullptr, nullptr, nullptr));
  std::string seen;
  for (int i = 0; i < 500 && seen.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(marker, std::ios::binary);
    std::getline(in, seen);
  }
  EXPECT_EQ(seen, "plain|caf\xC3\xA9|\xE2\x82\xAC 5|\xF0\x9F\x98\x80|");
  // Files go before their folders, since rmdir removes only empty ones.
  std::remove(marker.c_str());
  std::remove(script.c_str());
  rmdir(windows.c_str());
  rmdir(root.c_str());
}

TEST_F(SystemTest, FindWindowSeesOnlyThisDevicesWindowsHeadless) {
  Start();
  EXPECT_EQ(FindWindowW(u"CALC", u"Calculator"), nullptr);
  EXPECT_FALSE(SetForegroundWindow(nullptr));
  // The value 1 is no window of this device; the call must answer false instead of using it as a
  // pointer.
  EXPECT_FALSE(SetForegroundWindow(reinterpret_cast<HWND>(uintptr_t(1))));
}

}  // namespace
