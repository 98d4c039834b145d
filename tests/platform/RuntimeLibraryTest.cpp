// Libraries opened at run time: typed pointers to what they define, and nothing
// (never a stale pointer) when the library or the name is missing.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "platform/core/src/RuntimeLibrary.h"

namespace {

TEST(RuntimeLibrary, FindsTypedFunctionsAndDataOrNothing) {
  const RuntimeLibrary libc("libc.so.6", RuntimeLibrary::Load::Now);
  ASSERT_TRUE(libc.Loaded());
  size_t (*length)(const char*) = nullptr;
  ASSERT_TRUE(libc.Find(length, "strlen"));
  EXPECT_EQ(length("four"), 4u);
  char*** environment = nullptr;
  EXPECT_TRUE(libc.Find(environment, "environ"));
  EXPECT_NE(environment, nullptr);
  void (*missing)() = &std::abort;
  EXPECT_FALSE(libc.Find(missing, "no_such_function_anywhere"));
  EXPECT_EQ(missing, nullptr);
}

TEST(RuntimeLibrary, AMissingLibraryFindsNothing) {
  for (RuntimeLibrary::Load load : {RuntimeLibrary::Load::Now, RuntimeLibrary::Load::Lazily,
                                    RuntimeLibrary::Load::OnlyIfLoaded}) {
    const RuntimeLibrary none("libno-such-library.so.9", load);
    EXPECT_FALSE(none.Loaded());
    size_t (*length)(const char*) = &std::strlen;
    EXPECT_FALSE(none.Find(length, "strlen"));
    EXPECT_EQ(length, nullptr);
  }
}

// Only a reference to a copy already there: a library this process never linked
// is not loaded for it, and is found while another reference holds it.
TEST(RuntimeLibrary, OnlyIfLoadedNeverLoads) {
  const char* unlinked = "libbz2.so.1";  // dpkg's own: on every Debian system
  EXPECT_FALSE(RuntimeLibrary(unlinked, RuntimeLibrary::Load::OnlyIfLoaded).Loaded());
  const RuntimeLibrary held(unlinked, RuntimeLibrary::Load::Lazily);
  if (!held.Loaded()) GTEST_SKIP() << unlinked << " is not installed";
  EXPECT_TRUE(RuntimeLibrary(unlinked, RuntimeLibrary::Load::OnlyIfLoaded).Loaded());
}

}  // namespace
