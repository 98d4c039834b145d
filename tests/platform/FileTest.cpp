/*
 * Checks how device paths are resolved to host files and how the file handles behave afterwards.
 * The tests lay files below the fixture's user and bundled roots with WriteFile, then open them by
 * device path through Open or ReadAll, or ask DeviceHostPath where a path lands. A lookup goes
 * from the user's root to the bundled one and then to the single files listed in the
 * configuration, ignoring case on the way. The last test follows one handle through size, partial
 * reads, end of file and close.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "platform/File.h"
#include "tests/platform/DrawingFixture.h"

namespace {

class FileTest : public DrawingDevice {};

// Failure comes back as INVALID_HANDLE_VALUE, not null, so callers compare with that.
HANDLE Open(const char16_t* path) {
  return CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The whole file read through a handle, in pieces of 3 bytes; "<none>" when it cannot be opened.
std::string ReadAll(const char16_t* path) {
  HANDLE file = Open(path);
  if (file == INVALID_HANDLE_VALUE) return "<none>";
  std::string out;
  // Smaller than the test files on purpose: "dictionary" takes reads of 3, 3, 3 and 1 bytes, then
  // a successful read of 0 ends the loop.
  char piece[3];
  DWORD read = 0;
  while (ReadFile(file, piece, sizeof piece, &read, nullptr) && read > 0) out.append(piece, read);
  EXPECT_TRUE(CloseHandle(file));
  return out;
}

TEST_F(FileTest, PathsMatchWithoutCaseAndSkipEmptyComponents) {
  WriteFile(UserRoot() / "Windows" / "calculator_ENG.txt", "dictionary");
  // Sub is not created on the host, so ".." has to cancel it by name alone. The fourth spelling
  // has no leading separator and still starts at the root.
  const char16_t* spellings[] = {u"\\windows\\Calculator_eng.txt", u"\\WINDOWS\\CALCULATOR_ENG.TXT",
                                 u"\\\\Windows\\\\\\calculator_ENG.txt",
                                 u"Windows/calculator_eng.txt",
                                 u"\\Windows\\.\\Sub\\..\\calculator_eng.txt"};
  for (const char16_t* path : spellings) EXPECT_EQ(ReadAll(path), "dictionary");
  EXPECT_EQ(ReadAll(u"\\Windows\\Calculator_eng"), "<none>");
}

TEST_F(FileTest, NonAsciiNamesMatchWithoutCase) {
  // The bytes are the UTF-8 form of the name, while the path below swaps the case of each accented
  // letter, so folding must work beyond ASCII in both directions.
  WriteFile(UserRoot() / "Skins" / "\xC3\x89t\xC3\xA9.gif", "x");  // "Été.gif"
  EXPECT_EQ(ReadAll(u"\\skins\\\u00E9T\u00C9.GIF"), "x");
}

TEST_F(FileTest, UserRootIsLaidOverTheBundledOne) {
  WriteFile(BundledRoot() / "Windows" / "a.txt", "bundled a");
  WriteFile(BundledRoot() / "Windows" / "b.txt", "bundled b");
  WriteFile(UserRoot() / "windows" / "A.TXT", "user a");
  EXPECT_EQ(ReadAll(u"\\Windows\\a.txt"), "user a");
  EXPECT_EQ(ReadAll(u"\\Windows\\b.txt"), "bundled b");
  EXPECT_EQ(DeviceHostPath(u"\\Windows\\b.txt"), (BundledRoot() / "Windows" / "b.txt").string());
  // The answer takes the folder's spelling from the host, "windows", although the path asked for
  // "Windows".
  EXPECT_EQ(DeviceHostPath(u"\\Windows\\new.txt"), (UserRoot() / "windows" / "new.txt").string())
      << "a missing file is where it would be in the user's root";
}

TEST_F(FileTest, ABundledSingleFileAnswersOnlyWhenNeitherRootHasThePath) {
  WriteFile(BundledRoot().parent_path() / "samples" / "de.txt", "sample");
  // The configuration is copied before the stop, so the restart keeps the same roots and only adds
  // the single files.
  DeviceConfig config = DeviceConfiguration();
  DeviceStop();
  config.bundledFiles = {{u"\\windows\\Calculator_eng.txt",
                          (BundledRoot().parent_path() / "samples" / "de.txt").string()},
                         {u"\\Windows\\gone.txt", "/nonexistent/gone.txt"}};
  ASSERT_TRUE(DeviceStart(config));
  EXPECT_EQ(ReadAll(u"\\WINDOWS\\calculator_eng.TXT"), "sample");
  EXPECT_EQ(ReadAll(u"\\Other\\Calculator_eng.txt"), "<none>");
  EXPECT_EQ(ReadAll(u"\\Windows\\gone.txt"), "<none>");
  // Written while the device runs: the next open must already prefer it to the listed sample.
  WriteFile(UserRoot() / "Windows" / "Calculator_eng.txt", "mine");
  EXPECT_EQ(ReadAll(u"\\windows\\Calculator_eng.txt"), "mine");
}

TEST_F(FileTest, DotDotNeverLeavesTheRoot) {
  // This lies directly beside the user's root, one ".." away from it.
  WriteFile(UserRoot().parent_path() / "secret.txt", "secret");
  WriteFile(UserRoot() / "top.txt", "top");
  EXPECT_EQ(ReadAll(u"\\..\\secret.txt"), "<none>");
  EXPECT_EQ(ReadAll(u"\\Windows\\..\\..\\secret.txt"), "<none>");
  EXPECT_EQ(DeviceHostPath(u"\\..\\secret.txt"), "");
  EXPECT_EQ(ReadAll(u"\\Windows\\..\\top.txt"), "top");
}

TEST_F(FileTest, OnlyReadingRegularFilesThatExist) {
  WriteFile(UserRoot() / "Windows" / "f.txt", "12345");
  std::filesystem::create_directories(UserRoot() / "Windows" / "folder");
  ASSERT_EQ(mkfifo((UserRoot() / "Windows" / "fifo").c_str(), 0600), 0);
  EXPECT_EQ(Open(u"\\Windows\\folder"), INVALID_HANDLE_VALUE);
  EXPECT_EQ(Open(u"\\Windows\\fifo"), INVALID_HANDLE_VALUE) << "and does not wait for a writer";
  EXPECT_EQ(Open(nullptr), INVALID_HANDLE_VALUE);
  // One access bit besides GENERIC_READ is enough for a refusal, and so is a disposition other
  // than OPEN_EXISTING, even though the file exists.
  EXPECT_EQ(CreateFileW(u"\\Windows\\f.txt", GENERIC_READ | 0x40000000, 0, nullptr, OPEN_EXISTING,
                        0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(CreateFileW(u"\\Windows\\f.txt", GENERIC_READ, 0, nullptr, 2, 0, nullptr),
            INVALID_HANDLE_VALUE);

  HANDLE file = Open(u"\\Windows\\F.TXT");
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // Starts at a value the call must overwrite, so a high word left untouched would show.
  DWORD high = 99;
  EXPECT_EQ(GetFileSize(file, &high), 5u);
  EXPECT_EQ(high, 0u);
  char buffer[8] = {};
  DWORD read = 0;
  EXPECT_TRUE(ReadFile(file, buffer, 2, &read, nullptr));
  EXPECT_EQ(std::string(buffer, read), "12");
  // Asks for 8 bytes with 3 left: a short read succeeds and reports the true count.
  EXPECT_TRUE(ReadFile(file, buffer, 8, &read, nullptr));
  EXPECT_EQ(std::string(buffer, read), "345");
  EXPECT_TRUE(ReadFile(file, buffer, 8, &read, nullptr));
  EXPECT_EQ(read, 0u) << "the end of the file reads nothing";
  EXPECT_FALSE(ReadFile(file, nullptr, 8, &read, nullptr));
  EXPECT_TRUE(CloseHandle(file));

  EXPECT_FALSE(CloseHandle(file)) << "a closed handle is refused";
  EXPECT_FALSE(ReadFile(file, buffer, 1, &read, nullptr));
  EXPECT_EQ(GetFileSize(file, nullptr), INVALID_FILE_SIZE);
  EXPECT_FALSE(CloseHandle(INVALID_HANDLE_VALUE));
}

}  // namespace
