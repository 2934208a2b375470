// SPDX-License-Identifier: GPL-3.0-or-later
// Modeless dialogs from DIALOG resources: a second native window owned by its parent, with
// static texts and push buttons drawn in the classic style, Enter and clicks on the default
// button, and the dialog's own default handling of what its procedure leaves alone.
#include "platform/window/dialogs.h"

#include <algorithm>
#include <string_view>

#include "platform/resources/resources.h"
#include "platform/window/face.h"
#include "platform/window/templates.h"
#include "platform/window/text.h"
#include "platform/window/window_system.h"

namespace platform {
namespace {

// Dialog units of the UI font (8 x 16 glyphs): x px = du * 8 / 4, y px = du * 16 / 8.
int32_t UnitsToX(int32_t du) {
  // Multiplying before dividing keeps the precision: 7 units give 56 / 4 = 14 pixels, where
  // dividing first would give 1 * 8 = 8.
  return du * 8 / 4;
}
int32_t UnitsToY(int32_t du) {
  return du * 16 / 8;
}

bool IsButton(HWND control) {
  return control->controlKind == DialogControlKind::PushButton ||
         control->controlKind == DialogControlKind::DefaultPushButton;
}

void DrawButton(const pv::RgbImage& image, HWND button, bool focused) {
  const RECT& r = button->controlRect;
  int32_t x = r.left, y = r.top, w = r.right - r.left, h = r.bottom - r.top;
  // The caption's clip rectangle gives up 2 pixels on each side, so a button of 4 pixels or fewer
  // either way would have no room left inside it.
  if (w <= 4 || h <= 4) {
    return;
  }
  // The outline takes one pixel on each side and the rectangle shrinks to match, so the bevel,
  // caption and focus dots below all land inside it: a 100 x 28 button carries on as 98 x 26, one
  // pixel further right and down.
  if (button->controlKind == DialogControlKind::DefaultPushButton) {
    Frame(image, x, y, w, h, kDarkColour, kDarkColour);
    ++x, ++y, w -= 2, h -= 2;
  }
  if (button->pressed) {
    Frame(image, x, y, w, h, kShadowColour, kShadowColour);
  } else {
    Frame(image, x, y, w, h, kHighlightColour, kDarkColour);
    Frame(image, x + 1, y + 1, w - 2, h - 2, kFaceColour, kShadowColour);
  }
  const int32_t shift = button->pressed ? 1 : 0;
  // Measured with the same last argument that DrawText gets below; the centring relies on both
  // treating the caption alike.
  const int32_t textWidth = TextWidth(button->text, true);
  const pv::Rect clip{x + 2, y + 2, w - 4, h - 4};
  // A caption wider than the button makes the offset negative, so it overhangs both sides and the
  // clip cuts it: 60 pixels of text in a width of 40 start 10 pixels left of x.
  DrawText(image, x + (w - textWidth) / 2 + shift, y + (h - kGlyphHeight) / 2 + shift, button->text,
           kTextColour, clip, true);
  if (focused) {
    // The dotted focus rectangle inside the bevel.
    for (int32_t i = x + 3; i < x + w - 3; i += 2) {
      Fill(image, i, y + 3, 1, 1, kDarkColour);
      // The last row is y + h - 1, so y + h - 4 lies as far in from the bottom as y + 3 does from
      // the top.
      Fill(image, i, y + h - 4, 1, 1, kDarkColour);
    }
    for (int32_t j = y + 3; j < y + h - 3; j += 2) {
      Fill(image, x + 3, j, 1, 1, kDarkColour);
      Fill(image, x + w - 4, j, 1, 1, kDarkColour);
    }
  }
}

// The text is wrapped to the control's width and its lines are stacked from the top, one glyph
// height apart. Lines that run past the bottom are still passed on, and the clip rectangle keeps
// them out of the controls below.
void DrawStatic(const pv::RgbImage& image, HWND control) {
  const RECT& r = control->controlRect;
  const int32_t w = r.right - r.left;
  const pv::Rect clip{r.left, r.top, w, r.bottom - r.top};
  const std::vector<std::string> lines = WrapText(control->text, w);
  int32_t y = r.top;
  for (const std::string& line : lines) {
    int32_t x = r.left;
    if (control->controlKind == DialogControlKind::CenteredText) {
      x += (w - TextWidth(line)) / 2;
    }
    DrawText(image, x, y, line, kTextColour, clip);
    y += kGlyphHeight;
  }
}

// Takes client coordinates. Right and bottom edges are exclusive, so two buttons that touch never
// both claim a pixel; where buttons overlap, the earlier one in the template wins. Static texts
// are passed over.
HWND ButtonAt(HWND dialog, int32_t x, int32_t y) {
  for (HWND control : dialog->controls) {
    const RECT& r = control->controlRect;
    if (IsButton(control) && x >= r.left && x < r.right && y >= r.top && y < r.bottom) {
      return control;
    }
  }
  return nullptr;
}

HWND DefaultButton(HWND dialog) {
  for (HWND control : dialog->controls) {
    if (control->controlKind == DialogControlKind::DefaultPushButton) {
      return control;
    }
  }
  return nullptr;
}

// Rendering comes first because it rebuilds the dialog's pixels from the present control state,
// which is then put on the screen.
void Redraw(HWND dialog) {
  RenderDialog(dialog);
  PresentWindow(dialog);
}

// The command is sent, not posted, so the dialog procedure runs before this returns and may
// destroy the dialog. Callers must not touch the dialog or its controls afterwards.
void Click(HWND dialog, HWND button) {
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(button->controlId), BN_CLICKED),
               reinterpret_cast<LPARAM>(button));
}

// What the dialog does with keys and clicks whatever its procedure answered: Enter presses the
// default button, Escape asks to cancel, a click on a button presses it.
void ControlsFollow(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // The SHORT casts keep the sign, as a position left of or above the client area is negative: a
  // low word of 0xFFFF is -1, not 65535.
  const int32_t x = static_cast<SHORT>(LOWORD(lParam));
  const int32_t y = static_cast<SHORT>(HIWORD(lParam));
  switch (message) {
    case WM_KEYDOWN:
      if (wParam == VK_RETURN) {
        HWND button = DefaultButton(dialog);
        // The focused button answers Enter only in a dialog without a default button; otherwise
        // the default one is pressed wherever the focus is. Space, below, goes to the focused
        // button.
        if (button == nullptr && dialog->focusControl != nullptr &&
            IsButton(dialog->focusControl)) {
          button = dialog->focusControl;
        }
        if (button != nullptr) {
          Click(dialog, button);
        }
      } else if (wParam == VK_SPACE && dialog->focusControl != nullptr &&
                 IsButton(dialog->focusControl)) {
        Click(dialog, dialog->focusControl);
      } else if (wParam == VK_ESCAPE) {
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
      }
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (HWND button = ButtonAt(dialog, x, y)) {
        // Clearing the others first leaves one tracked button at most, which the mouse-up loop
        // counts on when it stops at the first it finds.
        for (HWND control : dialog->controls) {
          control->tracking = false;
        }
        button->tracking = true;
        button->pressed = true;
        dialog->focusControl = button;
        Redraw(dialog);
      }
      break;
    case WM_MOUSEMOVE:
      for (HWND control : dialog->controls) {
        if (control->tracking) {
          // Compared with the tracked button itself, so dragging onto another button does not
          // press that one. Sliding off lets the button up, and coming back presses it again.
          const bool inside = ButtonAt(dialog, x, y) == control;
          if (inside != control->pressed) {
            control->pressed = inside;
            Redraw(dialog);
          }
        }
      }
      break;
    case WM_LBUTTONUP:
      for (HWND control : dialog->controls) {
        if (control->tracking) {
          control->tracking = false;
          const bool inside = ButtonAt(dialog, x, y) == control;
          // The button is let up and redrawn before the click is sent, since the dialog may be
          // gone once the procedure has run.
          control->pressed = false;
          Redraw(dialog);
          if (inside) {
            Click(dialog, control);
          }
          // The loop has to end here: the click may have destroyed the dialog along with the list
          // being walked.
          break;
        }
      }
      break;
    default:
      break;
  }
}

}  // namespace

void RenderDialog(HWND dialog) {
  if (!IsLiveWindow(dialog) || !dialog->isDialog) {
    return;
  }
  const int32_t w = dialog->clientWidth, h = dialog->clientHeight;
  // Negative sizes count as 0, and the cast makes the product size_t rather than 32-bit. Filling
  // everything with the face colour wipes the previous drawing, so each rendering starts afresh.
  dialog->dialogPixels.assign(static_cast<size_t>(std::max(0, w)) * std::max(0, h), kFaceColour);
  ++dialog->dialogVersion;
  const pv::RgbImage image{dialog->dialogPixels.data(), w, h, w};
  for (HWND control : dialog->controls) {
    if (IsButton(control)) {
      DrawButton(image, control, control == dialog->focusControl);
    } else {
      DrawStatic(image, control);
    }
  }
}

// The dialog procedure sees the message first, then ControlsFollow acts on it whatever the answer
// was, and only an answer of 0 goes on to the defaults below. Either of the first two steps can
// destroy the dialog, hence a liveness check after each.
LRESULT DialogWindowProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  const INT_PTR handled =
      dialog->dialogProc != nullptr ? dialog->dialogProc(dialog, message, wParam, lParam) : 0;
  if (!IsLiveWindow(dialog)) {
    return handled;
  }
  ControlsFollow(dialog, message, wParam, lParam);
  if (handled != 0 || !IsLiveWindow(dialog)) {
    return handled;
  }
  switch (message) {
    case WM_CLOSE:
      // A dialog's close box means Cancel unless its procedure handles WM_CLOSE itself.
      SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
      return 0;
    case WM_INITDIALOG:
      return TRUE;
    case WM_COMMAND:
    case WM_KEYDOWN:
    case WM_KEYUP:
      return 0;
    default:
      return DefWindowProcA(dialog, message, wParam, lParam);
  }
}

HWND CreateDialogParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC procedure,
                        LPARAM initParam) {
  if (owner != nullptr && !IsLiveWindow(owner)) {
    return nullptr;
  }
  HRSRC resource = FindResourceA(instance, templateName, RT_DIALOG);
  if (resource == nullptr) {
    return nullptr;
  }
  const auto* data = static_cast<const char*>(LockResource(LoadResource(instance, resource)));
  DialogTemplate dialogTemplate;
  if (data == nullptr ||
      !ParseDialogTemplate(std::string_view(data, SizeofResource(instance, resource)),
                           &dialogTemplate) ||
      dialogTemplate.width <= 0 || dialogTemplate.height <= 0) {
    return nullptr;
  }
  auto owned = NewWindow();
  // The plain handle is taken before ownership moves into OpenNativeWindow, as `owned` is empty
  // after that.
  HWND dialog = owned.get();
  dialog->className = "#32770";
  dialog->isDialog = true;
  dialog->dialogProc = procedure;
  dialog->style = dialogTemplate.style;
  dialog->text = dialogTemplate.caption;
  dialog->owner = owner;
  dialog->background = kFaceColour;
  dialog->clientWidth = UnitsToX(dialogTemplate.width);
  dialog->clientHeight = UnitsToY(dialogTemplate.height);
  // The template's position counts from the owner's client area.
  dialog->x = UnitsToX(dialogTemplate.x) + (owner != nullptr ? owner->x : 0);
  dialog->y = UnitsToY(dialogTemplate.y) + (owner != nullptr ? owner->y + MenuBarHeight(owner) : 0);

  // A fixed frame: the dialog keeps its template's size.
  if (OpenNativeWindow(std::move(owned), NativeFrame{}) == nullptr) {
    return nullptr;
  }

  for (const DialogTemplateControl& t : dialogTemplate.controls) {
    auto control = std::make_unique<HWND__>();
    control->isControl = true;
    control->owner = dialog;
    control->controlId = t.id;
    control->controlKind = t.kind;
    control->text = t.text;
    // Right and bottom are scaled from the sums: x 7 with width 50 gives left 14 and right 114.
    control->controlRect = {UnitsToX(t.x), UnitsToY(t.y), UnitsToX(t.x + t.width),
                            UnitsToY(t.y + t.height)};
    // AdoptWindow takes the ownership; the dialog's list holds plain handles, in template order,
    // which decides every first-match search here.
    dialog->controls.push_back(AdoptWindow(std::move(control)));
  }
  // Without a default button the first push button gets the focus, and with no button at all it
  // stays null, which the key handling allows for.
  dialog->focusControl = DefaultButton(dialog);
  if (dialog->focusControl == nullptr) {
    for (HWND control : dialog->controls) {
      if (IsButton(control)) {
        dialog->focusControl = control;
        break;
      }
    }
  }
  RenderDialog(dialog);
  SendMessageA(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(dialog->focusControl), initParam);
  // The procedure may have destroyed the dialog while handling WM_INITDIALOG, so the handle is
  // checked before it is shown or returned.
  if (!IsLiveWindow(dialog)) {
    return nullptr;
  }
  if ((dialogTemplate.style & WS_VISIBLE) != 0) {
    ShowWindow(dialog, SW_SHOW);
  }
  return dialog;
}

BOOL EndDialog(HWND dialog, INT_PTR result) {
  if (!IsLiveWindow(dialog) || !dialog->isDialog) {
    return FALSE;
  }
  dialog->dialogResult = result;
  dialog->dialogEnded = true;
  ShowWindow(dialog, SW_HIDE);
  return TRUE;
}

// Searches static texts as well as buttons; when controls share an id, the first in the template
// is returned.
HWND GetDlgItem(HWND dialog, int id) {
  if (!IsLiveWindow(dialog) || !dialog->isDialog) {
    return nullptr;
  }
  for (HWND control : dialog->controls) {
    if (control->controlId == id) {
      return control;
    }
  }
  return nullptr;
}

}  // namespace platform
