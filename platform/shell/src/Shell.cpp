// The shell's menu bar and pop-up menus. A bar belongs to its owner window and sits
// at the bottom of the screen, one button per pop-up of its menu; the bar owns the
// menu it loaded. Only one pop-up is open at a time: while it is open it takes every
// stylus event (a tap outside closes it and goes no further) and every key: Down, Up,
// Home and End move its highlight over the items that can be chosen, Return or Space
// chooses the highlighted one, Escape closes it, and a letter goes to the items whose
// text begins with it, since they carry no mnemonics: the only one is chosen, among
// several each press highlights the next.
#include <algorithm>
#include <memory>

#include "platform/core/src/DeviceState.h"
#include "platform/core/src/NameFold.h"
#include "platform/core/src/ResourceObjects.h"
#include "platform/Gdi.h"
#include "platform/Resources.h"
#include "platform/Shell.h"
#include "platform/shell/src/ShellParts.h"
#include "platform/Window.h"
#include "platform/windows/src/RuntimeWindows.h"
#include "platform/windows/src/WindowTree.h"

namespace {

constexpr int FirstButtonCommand = 40001;
constexpr COLORREF BarColor = RGB(16, 40, 104);
constexpr COLORREF BarOpenColor = RGB(64, 104, 184);
constexpr COLORREF BarText = RGB(255, 255, 255);
constexpr COLORREF MenuColor = RGB(255, 255, 255);
constexpr COLORREF MenuText = RGB(0, 0, 0);
constexpr COLORREF MenuGreyText = RGB(128, 128, 128);
constexpr COLORREF MenuHighlightColor = RGB(16, 40, 104);
constexpr COLORREF MenuHighlightText = RGB(255, 255, 255);
// The pop-up's frame stands out against a dark face, a light face and the bar alike.
constexpr COLORREF MenuFrame = RGB(128, 136, 152);

// The rect is in the bar's client coordinates and is set by LayoutButtons. A button without a live
// popup is legal: tapping it posts its command instead of opening anything.
struct Button {
  int command = 0;
  std::u16string text;
  HMENU popup = nullptr;
  RECT rect{};
};

// Kept behind a unique_ptr in ShellState, so a MenuBar keeps its address while the vector grows or
// loses other bars; Popup::bar and the address comparison in PaintBar depend on that.
struct MenuBar {
  HWND window = nullptr;
  HWND owner = nullptr;
  HMENU menu = nullptr;  // owned: destroyed with the bar
  std::vector<Button> buttons;
};

// A default-constructed Popup means that none is open. The button is an index into bar->buttons
// and has a meaning only while bar is set.
struct Popup {
  HWND window = nullptr;
  MenuBar* bar = nullptr;
  int button = -1;
  // The item under a stylus that went down on the pop-up, or the one keys moved to.
  int highlighted = -1;
  bool tracking = false;  // the stylus went down on the pop-up and is still down
};

struct ShellState {
  std::vector<std::unique_ptr<MenuBar>> bars;
  Popup popup;
  // Filled only while DeviceRotate sends its WM_SETTINGCHANGE round; SHHandleWMSettingChange
  // resizes no window that is not listed here.
  std::vector<HWND> workArea;
};

ShellState& State() {
  static ShellState state;
  return state;
}

// A bar's window is recorded only after CreateSystemWindow has returned, so messages that arrive
// during creation find no bar here.
MenuBar* BarOfWindow(HWND window) {
  for (auto& bar : State().bars)
    if (bar->window == window) return bar.get();
  return nullptr;
}

MenuBar* BarOfOwner(HWND owner) {
  if (!IsLiveWindow(owner)) return nullptr;
  for (auto& bar : State().bars)
    if (bar->owner == owner && IsLiveWindow(bar->window)) return bar.get();
  return nullptr;
}

// The negative height asks for a character height rather than a cell height. The caller deletes
// the font, and must select it out of its DC first.
HFONT MakeFont(bool bold) {
  LOGFONTW font{};
  font.lfHeight = -DeviceScale(13);
  font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  return CreateFontIndirectW(&font);
}

int TextWidth(const std::u16string& text, bool bold) {
  HDC dc = CreateCompatibleDC(nullptr);
  HFONT font = MakeFont(bold);
  HFONT previous = font ? SelectObject(dc, font) : nullptr;
  SIZE size{0, 0};
  // With no fit pointer the maximum extent of 0 is ignored, so the whole text is measured.
  GetTextExtentExPointW(dc, text.c_str(), int(text.size()), 0, nullptr, nullptr, &size);
  if (font) {
    SelectObject(dc, previous);
    DeleteObject(font);
  }
  DeleteDC(dc);
  return size.cx;
}

}  // namespace

// The font is put back afterwards, but the text colour and the transparent background mode stay
// set on the DC.
void DrawShellText(HDC dc, const std::u16string& text, RECT rect, UINT format, COLORREF color,
                   bool bold) {
  HFONT font = MakeFont(bold);
  HFONT previous = font ? SelectObject(dc, font) : nullptr;
  SetTextColor(dc, color);
  SetBkMode(dc, TRANSPARENT);
  DrawTextW(dc, text.c_str(), int(text.size()), &rect, format);
  if (font) {
    SelectObject(dc, previous);
    DeleteObject(font);
  }
}

// The callback gets the whole client area, not just the invalid part, and does not run at all when
// BeginPaint gives no DC.
void PaintShellWindow(HWND window, const std::function<void(HDC dc, const RECT& client)>& draw) {
  PAINTSTRUCT paint{};
  HDC dc = BeginPaint(window, &paint);
  if (!dc) return;
  RECT client{};
  GetClientRect(window, &client);
  draw(dc, client);
  EndPaint(window, &paint);
}

namespace {

void Fill(HDC dc, RECT rect, COLORREF color) {
  HBRUSH brush = CreateSolidBrush(color);
  FillRect(dc, &rect, brush);
  DeleteObject(brush);
}

// In screen coordinates, with right and bottom exclusive: a 240 by 320 screen with a bar 26 high
// gives {0, 294, 240, 320}.
RECT BarRect() {
  ScreenShape screen = CurrentScreen();
  return RECT{0, screen.height - DeviceBarHeight(), screen.width, screen.height};
}

// Lays the buttons side by side from the left edge and must run again whenever a text or the
// screen changes. If DeviceScale left its argument as it is, a text 30 wide would make a button of
// 30 + 16 = 46, and one 20 wide would be raised from 36 to the minimum of 40. Text is measured in
// bold because PaintBar draws it so.
void LayoutButtons(MenuBar& bar) {
  int x = 0, height = DeviceBarHeight();
  for (Button& b : bar.buttons) {
    int width = std::max(DeviceScale(40), TextWidth(b.text, true) + 2 * DeviceScale(8));
    b.rect = RECT{x, 0, x + width, height};
    x += width;
  }
  InvalidateRect(bar.window, nullptr, FALSE);
}

int ItemHeight() { return DeviceScale(22); }
// The frame drawn inside the pop-up's every edge, so that none of it lies off the
// screen or under the bar it opens from.
int FrameWidth() { return DeviceScale(1); }

// Gives the pop-up's screen rectangle, its bottom edge on the bar's top. The menu is read without
// a check, so the caller must know that it is live.
RECT PopupRect(const MenuBar& bar, int button) {
  HMENU menu = bar.buttons[size_t(button)].popup;
  int width = DeviceScale(80);
  for (const MenuItem& item : menu->items)
    width = std::max(width, TextWidth(item.text, false) + 2 * DeviceScale(10));
  int height = int(menu->items.size()) * ItemHeight() + 2 * FrameWidth();
  width += 2 * FrameWidth();
  RECT barRect = WindowScreenRect(bar.window);
  int left = barRect.left + bar.buttons[size_t(button)].rect.left;
  // Shifts the pop-up left when it would pass the bar's right end: with the bar ending at 240, a
  // button at 200 and a width of 82, left becomes 158. A pop-up wider than the bar starts at 0.
  left = std::max(0, std::min(left, int(barRect.right) - width));
  return RECT{left, barRect.top - height, left + width, barRect.top};
}

// The index of the item under a screen point, or -1; a greyed item counts too, and it is Choose
// that refuses it.
int ItemAt(POINT screenPoint) {
  const Popup& p = State().popup;
  RECT r = WindowScreenRect(p.window);
  if (!PtInRect(&r, screenPoint) || !p.bar) return -1;
  // Division truncates toward zero, so a point on the top frame belongs to the first item. On the
  // bottom frame the index equals the item count, which the check below turns into -1.
  int index = (screenPoint.y - r.top - FrameWidth()) / ItemHeight();
  HMENU menu = p.bar->buttons[size_t(p.button)].popup;
  return IsLiveMenu(menu) && index >= 0 && index < int(menu->items.size()) ? index : -1;
}

// The one test for an open pop-up: a record whose window or menu has been destroyed meanwhile
// counts as closed. ShellMenuIsOpen and the ShellTakes functions all rest on it.
HMENU OpenMenu() {
  const Popup& p = State().popup;
  if (!p.window || !p.bar || !IsLiveWindow(p.window)) return nullptr;
  HMENU menu = p.bar->buttons[size_t(p.button)].popup;
  return IsLiveMenu(menu) ? menu : nullptr;
}

void ClosePopup() {
  Popup& p = State().popup;
  HWND window = p.window;
  if (p.bar && IsLiveWindow(p.bar->window)) InvalidateRect(p.bar->window, nullptr, FALSE);
  // The record is cleared before the window is destroyed, so whatever runs during the destruction
  // already finds no pop-up open. The window handle and the bar have to be used or copied before
  // this line, because p refers to the record itself.
  p = Popup{};
  if (IsLiveWindow(window)) DestroyWindow(window);
}

// Only paints. Stylus and keys are handled by the ShellTakes functions before any window sees
// them.
LRESULT PopupProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_PAINT) return DefWindowProcW(window, message, wParam, lParam);
  PaintShellWindow(window, [window](HDC dc, const RECT& client) {
    const int frame = FrameWidth();
    Fill(dc, client, MenuFrame);
    // The first fill covers everything in the frame colour; this one leaves a border of it
    // showing.
    Fill(dc, RECT{frame, frame, client.right - frame, client.bottom - frame}, MenuColor);
    const Popup& p = State().popup;
    HMENU menu = OpenMenu();
    // The window may be painted while the record does not name it; then only the empty face is
    // drawn.
    if (menu && p.window == window) {
      int y = frame;
      for (size_t i = 0; i < menu->items.size(); ++i, y += ItemHeight()) {
        const MenuItem& item = menu->items[i];
        bool grey = item.state & MFS_GRAYED;
        RECT row{frame, y, client.right - frame, y + ItemHeight()};
        // The stylus can set the highlight to a greyed item, which is still drawn unlit.
        bool lit = int(i) == p.highlighted && !grey;
        if (lit) Fill(dc, row, MenuHighlightColor);
        RECT text{row.left + DeviceScale(10), row.top, row.right - DeviceScale(4), row.bottom};
        DrawShellText(dc, item.text, text, DT_LEFT | DT_VCENTER | DT_SINGLELINE,
                      lit    ? MenuHighlightText
                      : grey ? MenuGreyText
                             : MenuText,
                      false);
      }
    }
  });
  return 0;
}

// An item that leads to a sub-menu cannot be chosen, as there are no nested pop-ups.
bool Choosable(const MenuItem& item) { return !(item.state & MFS_GRAYED) && !item.subMenu; }

// Refuses any position outside the menu, including the -1 that stands for no highlight, and leaves
// the pop-up open when it refuses.
bool Choose(int position) {
  HMENU menu = OpenMenu();
  if (!menu || position < 0 || position >= int(menu->items.size())) return false;
  const MenuItem& item = menu->items[size_t(position)];
  if (!Choosable(item)) return false;
  // Owner and command are copied first because ClosePopup clears the record they are reached
  // through.
  HWND owner = State().popup.bar->owner;
  UINT command = item.id;
  ClosePopup();
  // Posted, not sent: the owner handles the command from its queue, after the input call that
  // chose the item has returned.
  PostMessageW(owner, WM_COMMAND, command, 0);
  return true;
}

// Returns true only when a pop-up was shown. A button without a live menu acts as a plain push
// button: its command is posted and the result is false.
bool OpenPopup(MenuBar& bar, int button) {
  if (button < 0 || button >= int(bar.buttons.size())) return false;
  ClosePopup();
  Button& b = bar.buttons[size_t(button)];
  if (!IsLiveMenu(b.popup)) {
    PostMessageW(bar.owner, WM_COMMAND, WPARAM(b.command), 0);
    return false;
  }
  // Sent, not posted, so that the owner has finished changing the items before PopupRect measures
  // them.
  SendMessageW(bar.owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(b.popup),
               MAKELPARAM(button, 0));
  // The owner may have gone, or changed the bar, while it prepared the menu.
  if (!BarOfOwner(bar.owner) || button >= int(bar.buttons.size()) ||
      !IsLiveMenu(bar.buttons[size_t(button)].popup))
    return false;
  Popup& p = State().popup;
  p.bar = &bar;
  p.button = button;
  p.window = CreateSystemWindow(PopupProc, PopupRect(bar, button), true);
  // Repaints the bar so that PaintBar shows this button in the open colour; ClosePopup does the
  // same to take it away.
  InvalidateRect(bar.window, nullptr, FALSE);
  return true;
}

void PaintBar(HWND window, const MenuBar& bar) {
  PaintShellWindow(window, [&bar](HDC dc, const RECT& client) {
    Fill(dc, client, BarColor);
    const Popup& p = State().popup;
    for (size_t i = 0; i < bar.buttons.size(); ++i) {
      const Button& b = bar.buttons[i];
      if (p.bar == &bar && p.button == int(i)) Fill(dc, b.rect, BarOpenColor);
      DrawShellText(dc, b.text, b.rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE, BarText, true);
    }
  });
}

// Reached only with no pop-up open, as ShellTakesStylus takes the event otherwise: a tap on an
// open menu's own button therefore just closes it.
void TapBar(MenuBar& bar, LPARAM lParam) {
  // Both halves are signed 16-bit client coordinates: 0xFFFF is -1, not 65535.
  POINT at{int16_t(LOWORD(uintptr_t(lParam))), int16_t(HIWORD(uintptr_t(lParam)))};
  for (size_t i = 0; i < bar.buttons.size(); ++i)
    if (PtInRect(&bar.buttons[i].rect, at)) {
      OpenPopup(bar, int(i));
      break;
    }
}

// Looks the button up by its zero-based index, whereas ButtonInfo goes by command. The string
// field carries the index, not a text; the text comes from TB_GETBUTTONINFOW.
LRESULT GetButton(const MenuBar& bar, WPARAM index, TBBUTTON* out) {
  if (!out || index >= bar.buttons.size()) return FALSE;
  *out = TBBUTTON{};
  out->iBitmap = I_IMAGENONE;
  out->idCommand = bar.buttons[index].command;
  out->fsState = TBSTATE_ENABLED;
  out->fsStyle = TBSTYLE_DROPDOWN | TBSTYLE_AUTOSIZE;
  out->iString = intptr_t(index);
  return TRUE;
}

// TB_GETBUTTONINFOW and TB_SETBUTTONINFOW of the button with that command. Success
// is non-zero, also for the first button: the translation skips a button for which
// the call returns 0.
LRESULT ButtonInfo(MenuBar& bar, bool set, WPARAM command, TBBUTTONINFOW* info) {
  if (!info) return 0;
  auto it = std::find_if(bar.buttons.begin(), bar.buttons.end(),
                         [&](const Button& b) { return b.command == int(command); });
  if (it == bar.buttons.end()) return 0;
  if (!set) {
    if (info->dwMask & TBIF_TEXT) {
      if (!info->pszText || info->cchText <= 0) return 0;
      // One unit is kept for the closing zero: with cchText 5, "Options" comes back as "Opti".
      size_t n = std::min(it->text.size(), size_t(info->cchText - 1));
      std::copy_n(it->text.data(), n, info->pszText);
      info->pszText[n] = 0;
    }
    if (info->dwMask & TBIF_LPARAM) info->lParam = reinterpret_cast<LPARAM>(it->popup);
    return TRUE;
  }
  if (info->dwMask & TBIF_TEXT) {
    if (!info->pszText) return 0;
    // The text is copied up to its closing zero, so the caller keeps its buffer; cchText plays no
    // part here.
    it->text = info->pszText;
  }
  if (info->dwMask & TBIF_LPARAM) {
    HMENU menu = reinterpret_cast<HMENU>(info->lParam);
    // A null menu is accepted and turns the button into one that posts its command when tapped.
    if (menu && !IsLiveMenu(menu)) return 0;
    it->popup = menu;
  }
  // A new text changes the button's width and so moves every button after it.
  LayoutButtons(bar);
  return TRUE;
}

// The pop-up goes first, since closing it still reads the bar and its items belong to the bar's
// menu. The erase frees the MenuBar, so the caller must not touch it afterwards.
void ForgetBar(MenuBar* bar) {
  if (State().popup.bar == bar) ClosePopup();
  if (IsLiveMenu(bar->menu)) DestroyMenu(bar->menu);
  auto& bars = State().bars;
  bars.erase(std::remove_if(bars.begin(), bars.end(),
                            [&](const std::unique_ptr<MenuBar>& b) { return b.get() == bar; }),
             bars.end());
}

// Once WM_DESTROY has erased the bar, later messages to the window find none and get the default
// handling.
LRESULT BarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  MenuBar* bar = BarOfWindow(window);
  if (!bar) return DefWindowProcW(window, message, wParam, lParam);
  switch (message) {
    case WM_PAINT: PaintBar(window, *bar); return 0;
    case WM_LBUTTONDOWN: TapBar(*bar, lParam); return 0;
    case TB_BUTTONCOUNT: return LRESULT(bar->buttons.size());
    case TB_GETBUTTON: return GetButton(*bar, wParam, reinterpret_cast<TBBUTTON*>(lParam));
    case TB_GETBUTTONINFOW:
    case TB_SETBUTTONINFOW:
      return ButtonInfo(*bar, message == TB_SETBUTTONINFOW, wParam,
                        reinterpret_cast<TBBUTTONINFOW*>(lParam));
    case WM_DESTROY: ForgetBar(bar); return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
  }
}

// Buttons from the menu-bar description: the menu id, the button count, then seven
// words a button (image, command, state, style, text string, 0, pop-up index).
bool ButtonsFromDescription(MenuBar& bar, HINSTANCE instance, int id) {
  std::vector<uint16_t> words = MenuBarWords(id);
  if (words.size() < 2) return false;
  // Stored in the bar before the length check, so that SHCreateMenuBar can destroy the menu when
  // this function fails.
  bar.menu = LoadMenuW(instance, words[0]);
  size_t count = words[1];
  // Three buttons need 2 + 7 * 3 = 23 words; a shorter description is refused before any button is
  // read.
  if (words.size() < 2 + 7 * count) return false;
  for (size_t i = 0; i < count; ++i) {
    // Of the seven words only the command, the text string and the pop-up index are used;
    // GetButton reports the same state and style for each button.
    const uint16_t* w = &words[2 + 7 * i];
    Button b;
    b.command = w[1];
    char16_t text[256];
    // A string that cannot be loaded leaves the button with an empty text, not without a button.
    if (LoadStringW(instance, w[4], text, 256) > 0) b.text = text;
    b.popup = GetSubMenu(bar.menu, w[6]);
    bar.buttons.push_back(std::move(b));
  }
  return true;
}

}  // namespace

// The new bar is read completely before the owner's old one is destroyed, so a failure leaves the
// old bar working and hwndMB null.
BOOL SHCreateMenuBar(SHMENUBARINFO* info) {
  if (!info || !IsLiveWindow(info->hwndParent)) return FALSE;
  info->hwndMB = nullptr;
  auto bar = std::make_unique<MenuBar>();
  bar->owner = info->hwndParent;
  if (info->dwFlags & SHCMBF_HMENU) {
    bar->menu = LoadMenuW(info->hInstRes, int(info->nToolBarId));
    if (!bar->menu) return FALSE;
    for (size_t i = 0; i < bar->menu->items.size(); ++i) {
      const MenuItem& item = bar->menu->items[i];
      // An item without a sub-menu gets no button and uses up no number: a menu of pop-up, plain
      // item, pop-up gives the commands 40001 and 40002.
      if (!item.subMenu) continue;
      bar->buttons.push_back(
          Button{FirstButtonCommand + int(bar->buttons.size()), item.text, item.subMenu, RECT{}});
    }
  } else if (!ButtonsFromDescription(*bar, info->hInstRes, int(info->nToolBarId))) {
    if (bar->menu) DestroyMenu(bar->menu);
    return FALSE;
  }
  // Destroying the window sends WM_DESTROY, through which ForgetBar removes the old bar and its
  // menu.
  if (MenuBar* old = BarOfOwner(info->hwndParent)) DestroyWindow(old->window);
  // Moving the unique_ptr does not move the bar, so this reference holds after the push.
  MenuBar& made = *bar;
  State().bars.push_back(std::move(bar));
  made.window = CreateSystemWindow(BarProc, BarRect(), true);
  LayoutButtons(made);
  info->hwndMB = made.window;
  return TRUE;
}

HWND SHFindMenuBar(HWND owner) {
  MenuBar* bar = BarOfOwner(owner);
  return bar ? bar->window : nullptr;
}

BOOL SHHandleWMActivate(HWND window, WPARAM wParam, LPARAM, SHACTIVATEINFO* info, DWORD) {
  if (!info || !IsLiveWindow(window)) return FALSE;
  // The low word alone tells the activation; the high word of WM_ACTIVATE carries the minimized
  // state.
  info->fActive = LOWORD(wParam) != WA_INACTIVE ? 1 : 0;
  if (!info->fActive && State().popup.bar && State().popup.bar->owner == window) ClosePopup();
  return TRUE;
}

// TRUE does not mean that the window was moved, only that it is live.
BOOL SHHandleWMSettingChange(HWND window, WPARAM wParam, LPARAM, SHACTIVATEINFO*) {
  if (!IsLiveWindow(window)) return FALSE;
  if (wParam != SETTINGCHANGE_RESET) return TRUE;
  const auto& covering = State().workArea;
  if (std::find(covering.begin(), covering.end(), window) == covering.end()) return TRUE;
  // A window that covered the work area covers the new one: the screen below the
  // top bar, less its menu bar when it has one.
  ScreenShape screen = CurrentScreen();
  // On a 320 by 240 screen with bars 26 high, a window with a menu bar gets top 26 and height 188,
  // one without gets height 214.
  int top = DeviceBarHeight();
  int bottom = screen.height - (SHFindMenuBar(window) ? DeviceBarHeight() : 0);
  MoveWindow(window, 0, top, screen.width, std::max(0, bottom - top), TRUE);
  return TRUE;
}

// False also when the button has no live menu, although its command has then been posted.
bool ShellOpenMenu(HWND owner, int button) {
  MenuBar* bar = BarOfOwner(owner);
  return bar && OpenPopup(*bar, button);
}

// In menu order, so an entry's index is the position ShellChooseMenuItem takes; empty when no
// pop-up is open.
std::vector<std::pair<std::u16string, bool>> ShellOpenMenuItems() {
  std::vector<std::pair<std::u16string, bool>> items;
  if (HMENU menu = OpenMenu())
    for (const MenuItem& item : menu->items)
      items.emplace_back(item.text, !(item.state & MFS_GRAYED));
  return items;
}

bool ShellChooseMenuItem(int position) { return Choose(position); }

void ShellCloseMenu() { ClosePopup(); }

std::vector<std::u16string> ShellMenuBarTexts(HWND owner) {
  std::vector<std::u16string> texts;
  if (MenuBar* bar = BarOfOwner(owner))
    for (const Button& b : bar->buttons) texts.push_back(b.text);
  return texts;
}

bool ShellMenuIsOpen() { return OpenMenu() != nullptr; }

// Runs a command without showing its pop-up. The first button whose pop-up offers it decides: if
// the item is greyed or gone after the preparation, later buttons are not tried.
bool ShellRunMenuCommand(HWND owner, UINT command) {
  auto itemOf = [command](HMENU popup) -> const MenuItem* {
    if (!IsLiveMenu(popup)) return nullptr;
    for (const MenuItem& item : popup->items)
      if (!item.subMenu && item.id == command) return &item;
    return nullptr;
  };
  MenuBar* bar = BarOfOwner(owner);
  if (!bar) return false;
  for (size_t i = 0; i < bar->buttons.size(); ++i) {
    HMENU popup = bar->buttons[i].popup;
    if (!itemOf(popup)) continue;
    // The owner may replace the bar while it handles this, so from here on the bar is not read
    // again and the item is looked up afresh.
    SendMessageW(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), MAKELPARAM(i, 0));
    // The owner prepared the pop-up as it would before showing it; it may have gone.
    const MenuItem* item = IsLiveWindow(owner) ? itemOf(popup) : nullptr;
    if (!item || (item->state & MFS_GRAYED)) return false;
    SendMessageW(owner, WM_COMMAND, command, 0);
    return true;
  }
  return false;
}

namespace {

// Needs an open pop-up. An unchanged item returns early, which spares a repaint for each stylus
// move within one row.
void Highlight(int item) {
  Popup& p = State().popup;
  if (p.highlighted == item) return;
  p.highlighted = item;
  InvalidateRect(p.window, nullptr, FALSE);
}

// The first item that can be chosen after `from`, going by `step` round the menu;
// -1 when there is none. From -1 going down or from the count going up, the search
// starts at the first or the last item.
int NextChoosable(const MenuObject& menu, int from, int step) {
  const int count = int(menu.items.size());
  // Going up to count inclusive comes back to the starting item last, so a single choosable item
  // stays highlighted. An empty menu never enters the loop, which keeps the remainder from
  // dividing by zero.
  for (int i = 1; i <= count; ++i) {
    // The added count makes a negative remainder positive: from 0 going up in a menu of 4, -1
    // becomes 3.
    int at = ((from + step * i) % count + count) % count;
    if (Choosable(menu.items[size_t(at)])) return at;
  }
  return -1;
}

void GoToLetter(const MenuObject& menu, char16_t letter) {
  std::vector<int> matches;
  for (size_t i = 0; i < menu.items.size(); ++i) {
    const MenuItem& item = menu.items[i];
    if (Choosable(item) && !item.text.empty() && FoldNameUnit(item.text[0]) == FoldNameUnit(letter))
      matches.push_back(int(i));
  }
  if (matches.size() == 1) {
    Choose(matches[0]);
  } else if (!matches.empty()) {
    // The matches are in ascending order, so this finds the first one below the highlight: with
    // matches 1, 4 and 6, a highlight on 4 goes to 6, and one on 6 wraps to 1. With no highlight,
    // -1 leads to the first.
    auto next = std::upper_bound(matches.begin(), matches.end(), State().popup.highlighted);
    Highlight(next == matches.end() ? matches.front() : *next);
  }
}

}  // namespace

// True means that the event is used up and InputStylus passes it to no window; that holds for each
// event while a pop-up is open.
bool ShellTakesStylus(UINT message, POINT p) {
  Popup& popup = State().popup;
  if (!OpenMenu()) return false;
  int item = ItemAt(p);
  RECT r = WindowScreenRect(popup.window);
  if (!PtInRect(&r, p)) {
    if (message == WM_LBUTTONDOWN) ClosePopup();
    return true;
  }
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE:
      // Moves highlight only after a press on the pop-up itself, so the tap on the bar that opened
      // it cannot drag on into an item.
      if (message == WM_LBUTTONDOWN) popup.tracking = true;
      if (popup.tracking) Highlight(item);
      return true;
    case WM_LBUTTONUP:
      // A release chooses only the item that is highlighted under it. When Choose succeeds the
      // record is already cleared, hence the immediate return; a greyed item falls through, which
      // removes the highlight and keeps the pop-up open.
      if (popup.tracking && item >= 0 && item == popup.highlighted && Choose(item)) return true;
      popup.tracking = false;
      Highlight(-1);
      return true;
    default: return true;
  }
}

// Takes each key while a pop-up is open, also those without an effect here. Return, Space and
// letters act when they arrive as characters, in ShellTakesChar.
bool ShellTakesKey(WORD virtualKey) {
  HMENU menu = OpenMenu();
  if (!menu) return false;
  const int count = int(menu->items.size());
  const int from = State().popup.highlighted;
  switch (virtualKey) {
    case VK_ESCAPE: ClosePopup(); break;
    case VK_DOWN: Highlight(NextChoosable(*menu, from, 1)); break;
    // With no highlight the search must start from the count: in a menu of 4, starting from -1
    // would reach item 2 first and pass over the last one.
    case VK_UP: Highlight(NextChoosable(*menu, from < 0 ? count : from, -1)); break;
    case VK_HOME: Highlight(NextChoosable(*menu, -1, 1)); break;
    case VK_END: Highlight(NextChoosable(*menu, count, -1)); break;
    default: break;
  }
  return true;
}

bool ShellTakesChar(char16_t unit) {
  HMENU menu = OpenMenu();
  if (!menu) return false;
  switch (unit) {
    case 0x1B: ClosePopup(); break;
    case u'\r':
    // With nothing highlighted this passes -1, which Choose refuses, so the pop-up stays open.
    case u' ': Choose(State().popup.highlighted); break;
    default: GoToLetter(*menu, unit); break;
  }
  return true;
}

// Replaces the whole list; DeviceRotate passes an empty one when its messages are done.
void ShellNoteWorkAreaWindows(std::vector<HWND> windows) { State().workArea = std::move(windows); }

// Must run after the screen's sides have been swapped, since BarRect reads the current screen. An
// open pop-up is closed because its place was worked out from the bar's old one.
void ShellLayoutBars() {
  ClosePopup();
  for (auto& bar : State().bars) {
    SetWindowRectQuiet(bar->window, BarRect());
    LayoutButtons(*bar);
  }
}

// Drops the records alone; no window or menu is destroyed here.
void ResetShell() { State() = ShellState{}; }
