#include "platform/drawing/src/FreeType.h"

#include "platform/core/src/RuntimeLibrary.h"

const FreeTypeCalls* FreeType() {
  static const FreeTypeCalls* loaded = []() -> const FreeTypeCalls* {
    static RuntimeLibrary library("libfreetype.so.6", RuntimeLibrary::Load::Lazily,
                                  RuntimeLibrary::Keep::ForTheProcess);
    static FreeTypeCalls calls;
    auto find = [](auto& pointer, const char* name) { return library.Find(pointer, name); };
    const bool complete =
        find(calls.init, "FT_Init_FreeType") && find(calls.done, "FT_Done_FreeType") &&
        find(calls.openFace, "FT_Open_Face") && find(calls.doneFace, "FT_Done_Face") &&
        find(calls.setCharSize, "FT_Set_Char_Size") && find(calls.selectSize, "FT_Select_Size") &&
        find(calls.charIndex, "FT_Get_Char_Index") && find(calls.loadGlyph, "FT_Load_Glyph") &&
        find(calls.renderGlyph, "FT_Render_Glyph") && find(calls.mulFix, "FT_MulFix");
    return complete ? &calls : nullptr;
  }();
  return loaded;
}
