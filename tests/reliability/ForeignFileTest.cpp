// Files another local user left where the calculator reads the user's own: in a
// device root or beside a store in a shared folder (as /tmp is). None of them is
// used; each is named once on standard error and the run goes on without it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "reliability/Program.h"

namespace fs = std::filesystem;

namespace {

constexpr char Probe[] = "menubar\nmenu\ntype 1/0=\nshow\n";
constexpr char English[] = "Edit\nCopy enabled\nPaste greyed\nError\n";
constexpr char Pairs[] = "Edit|Bearbeiten\r\nError|Fehler\r\n";
constexpr char Refused[] = " is not used: it belongs to another user (uid 65534)";

// Short enough to read in a failure: whether the file is there, its size and a hash.
std::string Bytes(const std::string& path) {
  if (!FileExists(path)) return "absent";
  std::string bytes = ReadFile(path);
  return std::to_string(bytes.size()) + " bytes, hash " +
         std::to_string(std::hash<std::string>{}(bytes));
}

class ForeignFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string why = WhyUsersCannotSwitch(); !why.empty()) GTEST_SKIP() << why;
    box_.ShareWithOthers(box_.Windows());
    box_.ShareWithOthers(box_.Path("store"));
  }
  Sandbox box_;
};

TEST_F(ForeignFileTest, AnotherUsersDictionaryIsNotShown) {
  box_.InstallBundledSkin();
  PlantAsNobody(box_.Windows() + "/Calculator_eng.txt", Pairs);
  RunResult r = box_.Headless({"--script", "-"}, Probe);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, English);
  EXPECT_NE(r.err.find(box_.Windows() + "/Calculator_eng.txt" + Refused), std::string::npos)
      << r.err;
}

TEST_F(ForeignFileTest, AnotherUsersSkinOrRootIsAbsent) {
  const std::string skin = box_.Windows() + "/VexoCalc_P.gif";
  PlantAsNobody(skin, ReadFile(BundledWindows() + "/VexoCalc_P.gif"));
  RunResult r = box_.Headless({"--keys", "1+1="});
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find(skin + Refused), std::string::npos) << r.err;

  // A root another user made, with a skin of the user's own copied into it.
  const std::string root = box_.Path("store/root");
  ASSERT_EQ(AsNobody({"mkdir", "-m", "0777", root}), 0);
  fs::copy_file(BundledWindows() + "/VexoCalc_P.gif", root + "/VexoCalc_P.gif");
  RunOptions rooted;
  rooted.args = {"--headless", "--root", root, "--registry", box_.Store(), "--keys", "1"};
  r = box_.Run(rooted);
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_NE(r.err.find(root + Refused), std::string::npos) << r.err;
}

// The store, or its -wal and -shm beside the user's own store, made by another
// user: the run keeps its settings in memory and writes nothing into them.
TEST_F(ForeignFileTest, AnotherUsersStoreFilesAreNeitherReadNorFilled) {
  box_.InstallBundledSkin();
  const std::string store = box_.Store();
  struct Case {
    const char* name;
    std::function<void()> plant;
    std::string named;
  };
  const Case cases[] = {
      {"the store", [&] { PlantAsNobody(store, ""); }, store},
      {"its -wal and -shm",
       [&] {
         box_.Setting({"set", "FileType", "gif"});
         PlantAsNobody(store + "-wal", "");
         PlantAsNobody(store + "-shm", "");
       },
       store + "-wal"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(store + suffix);
    c.plant();
    const std::string before[] = {Bytes(store), Bytes(store + "-wal"), Bytes(store + "-shm")};
    RunResult r = box_.Headless({"--keys", "7"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "7.\n");
    EXPECT_NE(r.err.find("the settings store " + store + " is not used (" + c.named +
                         ": it belongs to another user (uid 65534)); settings are kept in "
                         "memory for this run\n"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(Bytes(store), before[0]);
    EXPECT_EQ(Bytes(store + "-wal"), before[1]);
    EXPECT_EQ(Bytes(store + "-shm"), before[2]);
  }
}

// The user's own files that others may write lose that, and are used; the shared
// folder they sit in (sticky, as /tmp is) is no one's to narrow and stays as it was.
TEST_F(ForeignFileTest, TheUsersOwnLooseDictionaryIsNarrowedAndShown) {
  box_.InstallBundledSkin();
  const std::string dictionary = box_.Windows() + "/Calculator_eng.txt";
  WriteFile(dictionary, Pairs);
  chmod(dictionary.c_str(), 0666);
  RunResult r = box_.Headless({"--script", "-"}, Probe);
  EXPECT_EQ(r.out, "Bearbeiten\nCopy enabled\nPaste greyed\nFehler\n") << r.err;
  struct stat st {};
  ASSERT_EQ(stat(dictionary.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  ASSERT_EQ(stat(box_.Windows().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 01777u);
}

}  // namespace
