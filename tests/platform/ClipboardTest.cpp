/*
 * Checks the clipboard calls on a device started afresh for each test: text goes in and comes out
 * unchanged, and changes are refused unless the clipboard is open. Put and Get open and close it
 * themselves, so a test must not hold it open when calling them, as a second open fails. A block
 * the clipboard accepts belongs to it from then on, while a refused one stays with the caller.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/Clipboard.h"
#include "platform/Device.h"

namespace {

class ClipboardTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(DeviceStart(DeviceConfig{})); }
  void TearDown() override { DeviceStop(); }

  static bool Put(const std::u16string& text) {
    if (!OpenClipboard(nullptr)) return false;
    EmptyClipboard();
    // LMEM_FIXED makes the handle the block's address, so the text can be copied straight in; the
    // extra place is for the closing zero.
    HLOCAL block = LocalAlloc(LMEM_FIXED, (text.size() + 1) * 2);
    std::memcpy(block, text.c_str(), (text.size() + 1) * 2);
    bool ok = SetClipboardData(CF_UNICODETEXT, block) == block;
    CloseClipboard();
    return ok;
  }
  static std::u16string Get() {
    OpenClipboard(nullptr);
    HLOCAL block = GetClipboardData(CF_UNICODETEXT);
    std::u16string text = block ? std::u16string(static_cast<const char16_t*>(block)) : u"";
    CloseClipboard();
    return text;
  }
};

TEST_F(ClipboardTest, TextRoundTripsWithSurrogatePairs) {
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT));
  std::u16string text = u"12,5 \u00e9 \U0001F600";
  ASSERT_TRUE(Put(text));
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
  EXPECT_FALSE(IsClipboardFormatAvailable(1));
  EXPECT_EQ(Get(), text);
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_TRUE(EmptyClipboard());
  CloseClipboard();
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT));
  EXPECT_EQ(Get(), u"");
}

TEST_F(ClipboardTest, OnlyOneOpenAtATimeAndCallsNeedIt) {
  HLOCAL block = LocalAlloc(LMEM_ZEROINIT, 4);
  EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, block), nullptr);
  EXPECT_FALSE(EmptyClipboard());
  EXPECT_FALSE(CloseClipboard());
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_FALSE(OpenClipboard(nullptr));
  EXPECT_EQ(SetClipboardData(1, block), nullptr);
  int notABlock = 0;
  EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, &notABlock), nullptr);
  EXPECT_TRUE(CloseClipboard());
  EXPECT_TRUE(OpenClipboard(nullptr));
  CloseClipboard();
  // Freeing works here, since each SetClipboardData with this block was refused.
  EXPECT_EQ(LocalFree(block), nullptr);
}

TEST_F(ClipboardTest, ATextWithoutItsZeroIsReadOnlyToTheBlocksEnd) {
  // Six bytes hold three characters and leave no place for a zero.
  HLOCAL block = LocalAlloc(LMEM_FIXED, 6);
  std::memcpy(block, u"abc", 6);
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, block), block);
  EXPECT_EQ(LocalFree(block), block);  // the clipboard's now
  CloseClipboard();
  EXPECT_EQ(Get(), u"abc");
}

}  // namespace
