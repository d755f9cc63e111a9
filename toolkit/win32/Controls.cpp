#include "toolkit/Controls.h"

#include "toolkit/Forms.h"
#include "toolkit/win32/Accessible.h"
#include "toolkit/win32/Glyphs.h"
#include "toolkit/win32/Native.h"
#include "toolkit/win32/Scale.h"
#include "toolkit/win32/Text.h"

#include <commctrl.h>

#include <algorithm>
#include <unordered_map>

namespace {

const wchar_t* const kShapeClass = L"ControlGruaShape";

// Control ids of our own: 1 and 2 are IDOK and IDCANCEL, which the dialog keys send.
int NextControlId()
{
    static int next = 100;
    return next++;
}

HWND CreateChild(const wchar_t* windowClass, DWORD style, DWORD exStyle, TControl& parent)
{
    HWND hwnd = CreateWindowExW(exStyle, windowClass, L"", WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, HwndOf(parent),
                                reinterpret_cast<HMENU>(INT_PTR(NextControlId())), GetModuleHandleW(nullptr), nullptr);
    if (!hwnd)
        throw Exception("No se puede crear un control de la ventana (error de Windows " +
                        std::to_string(GetLastError()) + ").");
    return hwnd;
}

// The form a control stands on, whose tooltip window shows every control's hint.
TControl& FormOf(TControl& control)
{
    TControl* top = &control;
    while (top->Parent())
        top = top->Parent();
    return *top;
}

std::unique_ptr<TControl::Native> NativeChild(TControl::Native::Kind kind, const wchar_t* windowClass, DWORD style,
                                              DWORD exStyle, TControl& parent)
{
    auto native = std::make_unique<TControl::Native>(kind, CreateChild(windowClass, style, exStyle, parent));
    // A child takes its parent's font and background until it is given its own.
    const TControl::Native& from = parent.GetNative();
    native->font = from.font;
    native->textColor = from.textColor;
    native->color = from.color;
    if (native->font)
        SendMessageW(native->hwnd, WM_SETFONT, WPARAM(native->font), FALSE);
    return native;
}

// Classic subclassing, which every Windows has: the control's window procedure is replaced by
// ours, and the class's own is kept with the control and called for the rest. (comctl32's
// SetWindowSubclass may be exported only by ordinal on Windows XP.)
void Subclass(TControl& control, WNDPROC procedure)
{
    TControl::Native& native = control.GetNative();
    native.procedure = procedure;
    native.classProcedure =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrW(native.hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure)));
}

LRESULT CallClassProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    TControl* control = ControlOf(hwnd);
    const WNDPROC previous = control ? control->GetNative().classProcedure : nullptr;
    return previous ? CallWindowProcW(previous, hwnd, message, wParam, lParam)
                    : DefWindowProcW(hwnd, message, wParam, lParam);
}

// Group boxes parent their controls, but the button class behind them keeps what its children
// report to itself: pass it on to the form, and paint the box's background, which the button
// class leaves undrawn.
LRESULT CALLBACK GroupBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    try {
        switch (message) {
        case WM_COMMAND:
        case WM_DRAWITEM:
        case WM_NOTIFY:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORDLG:
            return SendMessageW(GetAncestor(hwnd, GA_ROOT), message, wParam, lParam);
        case WM_ERASEBKGND: {
            RECT all;
            GetClientRect(hwnd, &all);
            TControl* control = ControlOf(hwnd);
            FillRect(HDC(wParam), &all, BrushOf(control ? control->GetNative().color : clBtnFace));
            return 1;
        }
        default:
            break;
        }
    } catch (...) {
        ShowCaught();
    }
    return CallClassProcedure(hwnd, message, wParam, lParam);
}

// A shape without a name of its own is drawing only (a lamp's circle beside the text that names
// the lamp): assistive tools pass over it.
AccessibleFacts ShapeFacts(HWND hwnd)
{
    AccessibleFacts facts;
    const TControl* shape = ControlOf(hwnd);
    facts.invisible = !shape || shape->GetNative().accessibleName.empty();
    return facts;
}

// The lamp circles and other shapes, drawn from their state alone.
LRESULT CALLBACK ShapeProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    try {
        if (message == WM_PAINT) {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(hwnd, &paint);
            if (auto* shape = dynamic_cast<TShape*>(ControlOf(hwnd))) {
                RECT all;
                GetClientRect(hwnd, &all);
                FillRect(dc, &all, BrushOf(shape->GetNative().color));
                // An inside-frame pen keeps the outline within the figure, so the circle's outer
                // diameter is the box's smaller side, outline included.
                HPEN pen = CreatePen(PS_INSIDEFRAME, Scaled(shape->Pen().Width()), ToColorRef(shape->Pen().Color()));
                HBRUSH brush = CreateSolidBrush(ToColorRef(shape->Brush().Color()));
                HGDIOBJ oldPen = SelectObject(dc, pen);
                HGDIOBJ oldBrush = SelectObject(dc, brush);
                if (shape->Shape() == stCircle) {
                    const int side = std::min(all.right, all.bottom);
                    const int left = (all.right - side) / 2;
                    const int top = (all.bottom - side) / 2;
                    Ellipse(dc, left, top, left + side, top + side);
                } else {
                    Rectangle(dc, 0, 0, all.right, all.bottom);
                }
                SelectObject(dc, oldPen);
                SelectObject(dc, oldBrush);
                DeleteObject(pen);
                DeleteObject(brush);
            }
            EndPaint(hwnd, &paint);
            return 0;
        }
        if (message == WM_ERASEBKGND)
            return 1;
        if (message == WM_GETOBJECT) {
            LRESULT answer = 0;
            if (AnswerGetObject(hwnd, wParam, lParam, ShapeFacts, answer))
                return answer;
        }
    } catch (...) {
        ShowCaught();
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

const wchar_t* ShapeClass()
{
    static const bool registered = [] {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = ShapeProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.lpszClassName = kShapeClass;
        return RegisterClassW(&windowClass) != 0;
    }();
    (void)registered;
    return kShapeClass;
}

// A window off the screen gets its whole picture when it shows: asking for a repaint before
// then only costs requests (under Wine each a round trip to the server), dozens of them while
// the window is being built.
bool Shown(HWND hwnd)
{
    return IsWindowVisible(hwnd);
}

void Repaint(HWND hwnd, BOOL erase)
{
    if (Shown(hwnd))
        InvalidateRect(hwnd, nullptr, erase);
}

// Every control below a form whose font is inherited takes the new one.
void PassFontDown(HWND parent, HFONT font)
{
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        TControl* control = ControlOf(child);
        if (!control || control->GetNative().ownFont)
            continue;
        control->GetNative().font = font;
        SendMessageW(child, WM_SETFONT, WPARAM(font), Shown(child));
        PassFontDown(child, font);
    }
}

} // namespace

TControl::Native::~Native()
{
    for (MaskedImage& image : glyphs)
        DeleteMaskedImage(image);
    if (kind == Kind::Form && hwnd)
        DestroyWindow(hwnd);
}

namespace {

// Every window the toolkit made, with its control. A table of the process rather than a window
// property: under Wine each property read is a request to the server, and every message to a
// control asks for its control.
std::unordered_map<HWND, TControl*>& Controls()
{
    static std::unordered_map<HWND, TControl*> controls;
    return controls;
}

} // namespace

TControl* ControlOf(HWND hwnd)
{
    if (!hwnd)
        return nullptr;
    const auto found = Controls().find(hwnd);
    return found == Controls().end() ? nullptr : found->second;
}

void Attach(HWND hwnd, TControl& control)
{
    Controls()[hwnd] = &control;
}

TControl::TControl(std::string name, TControl* parent, std::unique_ptr<Native> native)
    : name_(std::move(name)), parent_(parent), native_(std::move(native))
{
    Attach(native_->hwnd, *this);
}

TControl::~TControl()
{
    // A window that outlives its control gets its class's own procedure back, and is no longer
    // found as a control.
    if (native_->classProcedure && IsWindow(native_->hwnd) &&
        GetWindowLongPtrW(native_->hwnd, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(native_->procedure))
        SetWindowLongPtrW(native_->hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(native_->classProcedure));
    const auto found = Controls().find(native_->hwnd);
    if (found != Controls().end() && found->second == this)
        Controls().erase(found);
}

namespace {

// An edit control breaks its lines at "\r\n" only; the toolkit's texts end theirs in "\n".
std::wstring WithLineEnds(std::wstring text, const wchar_t* from, const wchar_t* to)
{
    const std::wstring old(from);
    const std::wstring replacement(to);
    for (std::size_t at = text.find(old); at != std::wstring::npos; at = text.find(old, at + replacement.size()))
        text.replace(at, old.size(), replacement);
    return text;
}

} // namespace

void TControl::SetText(const std::string& text)
{
    // The same text again changes nothing: a static control would repaint it at once.
    std::wstring wide = Widen(text);
    if (native_->kind == Native::Kind::Memo)
        wide = WithLineEnds(std::move(wide), L"\n", L"\r\n");
    if (wide == native_->caption)
        return;
    native_->caption = std::move(wide);
    // The window text is what assistive tools read: the caption, unless the control has a name
    // of its own; then the caption is only drawn (ButtonProc, LabelProc).
    if (native_->accessibleName.empty())
        SetWindowTextW(HwndOf(*this), native_->caption.c_str());
    else
        Repaint(HwndOf(*this), TRUE);
}

std::string TControl::Text() const
{
    if (native_->kind == Native::Kind::Memo)
        return Narrow(WithLineEnds(native_->caption, L"\r\n", L"\n"));
    return Narrow(native_->caption);
}

void TControl::SetAccessibleName(const std::string& name)
{
    // The same name again is no change: a reader that speaks every change would speak it.
    std::wstring wide = Widen(name);
    if (wide == native_->accessibleName)
        return;
    native_->accessibleName = std::move(wide);
    HWND hwnd = HwndOf(*this);
    SetWindowTextW(hwnd, (native_->accessibleName.empty() ? native_->caption : native_->accessibleName).c_str());
    // A window text set by hand is announced by the system; said once more for the controls
    // whose text the proxies of assistive tools do not watch.
    NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, hwnd, OBJID_CLIENT, CHILDID_SELF);
}

std::string TControl::AccessibleName() const
{
    return Narrow(native_->accessibleName);
}

void TControl::SetHint(const std::string& hint)
{
    native_->hint = hint;
    TControl& form = FormOf(*this);
    HWND tooltip = form.GetNative().tooltip;
    if (!tooltip || &form == this)
        return;
    // The tool is the control's own window. A button passes its mouse messages on to the
    // tooltip itself (ButtonProc); the tooltip watches any other control's by subclassing it.
    const bool relaysItself = native_->kind == Native::Kind::Button;
    std::wstring text = Widen(hint);
    TOOLINFOW tool{};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    tool.uFlags = TTF_IDISHWND | (relaysItself ? 0 : TTF_SUBCLASS);
    tool.hwnd = GetParent(HwndOf(*this));
    tool.uId = UINT_PTR(HwndOf(*this));
    tool.lpszText = text.data();
    SendMessageW(tooltip, TTM_DELTOOLW, 0, LPARAM(&tool));
    SendMessageW(tooltip, TTM_ADDTOOLW, 0, LPARAM(&tool));
    native_->hintWindow = relaysItself ? tooltip : nullptr;
}

std::string TControl::Hint() const
{
    return native_->hint;
}

void TControl::SetCursor(TCursor cursor)
{
    native_->cursor = cursor;
}

TCursor TControl::Cursor() const
{
    return native_->cursor;
}

void TControl::SetFont(const TFont& font)
{
    native_->font = FontOf(font);
    native_->ownFont = true;
    native_->textColor = font.color;
    SendMessageW(HwndOf(*this), WM_SETFONT, WPARAM(native_->font), Shown(HwndOf(*this)));
    PassFontDown(HwndOf(*this), native_->font);
    // A form's hints are in its font: the tooltip's own default may measure its text in a
    // font it then does not draw with.
    if (native_->tooltip)
        SendMessageW(native_->tooltip, WM_SETFONT, WPARAM(native_->font), TRUE);
}

void TControl::SetColor(TColor color)
{
    native_->color = color;
    Repaint(HwndOf(*this), TRUE);
}

void TControl::SetBounds(int left, int top, int width, int height)
{
    MoveWindow(HwndOf(*this), Scaled(left), Scaled(top), Scaled(width), Scaled(height), Shown(HwndOf(*this)));
}

namespace {

RECT BoundsInParent(const TControl& control)
{
    RECT bounds;
    GetWindowRect(HwndOf(control), &bounds);
    if (control.Parent())
        MapWindowPoints(HWND_DESKTOP, HwndOf(*control.Parent()), reinterpret_cast<POINT*>(&bounds), 2);
    return bounds;
}

} // namespace

// In the layout's pixels, as they were given.
int TControl::Left() const { return Unscaled(BoundsInParent(*this).left); }
int TControl::Top() const { return Unscaled(BoundsInParent(*this).top); }
int TControl::Width() const
{
    const RECT bounds = BoundsInParent(*this);
    return Unscaled(bounds.right - bounds.left);
}
int TControl::Height() const
{
    const RECT bounds = BoundsInParent(*this);
    return Unscaled(bounds.bottom - bounds.top);
}

void TControl::SetEnabled(bool enabled)
{
    EnableWindow(HwndOf(*this), enabled);
}

bool TControl::Enabled() const
{
    return IsWindowEnabled(HwndOf(*this));
}

bool TControl::Focused() const
{
    return GetFocus() == HwndOf(*this);
}

void TControl::SetFocus()
{
    ::SetFocus(HwndOf(*this));
}

TGroupBox::TGroupBox(std::string name, TControl& parent)
    : TControl(std::move(name), &parent,
               NativeChild(Native::Kind::GroupBox, L"BUTTON", BS_GROUPBOX | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, parent))
{
    Subclass(*this, GroupBoxProc);
}

namespace {

// A label whose window text is its name for assistive tools draws its caption itself, as the
// static class would draw its window text.
LRESULT CALLBACK LabelProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    try {
        TControl* label = ControlOf(hwnd);
        // The static class draws a new window text at once, outside any paint: a name only
        // changes the text, and the caption stays on the screen.
        if (message == WM_SETTEXT && label && !label->GetNative().accessibleName.empty())
            return DefWindowProcW(hwnd, message, wParam, lParam);
        if (message == WM_PAINT && label && !label->GetNative().accessibleName.empty()) {
            const TControl::Native& native = label->GetNative();
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(hwnd, &paint);
            RECT all;
            GetClientRect(hwnd, &all);
            // The colours the static class would ask its parent for.
            auto brush = HBRUSH(SendMessageW(GetParent(hwnd), WM_CTLCOLORSTATIC, WPARAM(dc), LPARAM(hwnd)));
            FillRect(dc, &all, brush ? brush : BrushOf(native.color));
            HGDIOBJ oldFont = SelectObject(dc, native.font ? native.font : GetStockObject(DEFAULT_GUI_FONT));
            SetBkMode(dc, TRANSPARENT);
            DrawTextW(dc, native.caption.c_str(), int(native.caption.size()), &all,
                      DT_LEFT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
            SelectObject(dc, oldFont);
            EndPaint(hwnd, &paint);
            return 0;
        }
    } catch (...) {
        ShowCaught();
    }
    return CallClassProcedure(hwnd, message, wParam, lParam);
}

} // namespace

TLabel::TLabel(std::string name, TControl& parent)
    : TControl(std::move(name), &parent, NativeChild(Native::Kind::Label, L"STATIC", SS_LEFT | SS_NOPREFIX, 0, parent))
{
    Subclass(*this, LabelProc);
}

TMemo::TMemo(std::string name, TControl& parent)
    : TControl(std::move(name), &parent,
               NativeChild(Native::Kind::Memo, L"EDIT",
                           ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | WS_BORDER, 0, parent))
{
    // Drawn on the colour of text to read, not on the form's: a read-only edit asks its
    // colours as a static control does.
    GetNative().color = clWindow;
}

TShape::TShape(std::string name, TControl& parent)
    : TControl(std::move(name), &parent, NativeChild(Native::Kind::Shape, ShapeClass(), 0, 0, parent))
{
    HWND hwnd = HwndOf(*this);
    pen_.OnChange([hwnd] { Repaint(hwnd, FALSE); });
    brush_.OnChange([hwnd] { Repaint(hwnd, FALSE); });
}

void TShape::SetShape(TShapeType shape)
{
    shape_ = shape;
    Repaint(HwndOf(*this), FALSE);
}

namespace {

// A button that acts on press does so the moment the mouse button or Space goes down, before the
// button class takes the focus, the mouse and draws the button pressed (each of those costs
// messages and, under Wine, server requests); its release then does nothing more.
// What the tooltip would see through a subclass of its own: the mouse messages that show, move
// and hide a hint. (Its subclass would ask the system for its data at every message.)
void RelayToHint(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        break;
    default:
        return;
    }
    TControl* control = ControlOf(hwnd);
    HWND tooltip = control ? control->GetNative().hintWindow : nullptr;
    if (!tooltip)
        return;
    const DWORD position = GetMessagePos();
    MSG relayed{hwnd, message, wParam, lParam, DWORD(GetMessageTime()),
                POINT{short(LOWORD(position)), short(HIWORD(position))}};
    SendMessageW(tooltip, TTM_RELAYEVENT, 0, LPARAM(&relayed));
}

LRESULT CALLBACK ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    try {
        RelayToHint(hwnd, message, wParam, lParam);
        // The button class turns the second press of a double click on an owner-drawn button
        // into a notification of its own and no click: here it is a press like the first, so
        // that two quick clicks are two clicks, as everywhere else.
        if (message == WM_LBUTTONDBLCLK)
            message = WM_LBUTTONDOWN;
        const bool mouse = message == WM_LBUTTONDOWN;
        const bool space = message == WM_KEYDOWN && wParam == VK_SPACE && !(lParam & (1 << 30));
        if (mouse || space) {
            auto* button = dynamic_cast<TBitBtn*>(ControlOf(hwnd));
            if (button && button->ActsOnPress() && IsWindowEnabled(hwnd)) {
                button->Click();
                // The action may have taken the button away: nothing is left to press then.
                if (!IsWindow(hwnd))
                    return 0;
            }
            return CallClassProcedure(hwnd, message, wParam, lParam);
        }
    } catch (...) {
        ShowCaught();
    }
    return CallClassProcedure(hwnd, message, wParam, lParam);
}

} // namespace

TBitBtn::TBitBtn(std::string name, TControl& parent)
    : TControl(std::move(name), &parent,
               NativeChild(Native::Kind::Button, L"BUTTON", BS_OWNERDRAW | WS_TABSTOP, 0, parent))
{
    Subclass(*this, ButtonProc);
}

namespace {

void SetButtonGlyph(TControl& button, const Glyph& glyph)
{
    TControl::Native& native = button.GetNative();
    for (MaskedImage& image : native.glyphs)
        DeleteMaskedImage(image);
    native.glyphSide = 0;
    // The images are masked once here, not at every paint; the glyph's own bitmaps then go.
    try {
        for (int i = 0; i < 2; ++i)
            if (glyph.images[i])
                native.glyphs[i] = MaskImage(glyph.images[i], glyph.side, glyph.key);
    } catch (...) {
        for (HBITMAP image : glyph.images)
            if (image)
                DeleteObject(image);
        throw;
    }
    for (HBITMAP image : glyph.images)
        if (image)
            DeleteObject(image);
    if (native.glyphs[0].mask)
        native.glyphSide = glyph.side;
    Repaint(HwndOf(button), TRUE);
}

} // namespace

void TBitBtn::SetKind(TBitBtnKind kind)
{
    kind_ = kind;
    SetButtonGlyph(*this, StockGlyph(kind));
}

void TBitBtn::SetGlyph(const EmbeddedFile& bitmap, int numGlyphs)
{
    SetButtonGlyph(*this, GlyphFromBitmap(bitmap, numGlyphs));
}

void TBitBtn::Click()
{
    if (Enabled())
        Fire();
}

void TBitBtn::Fire()
{
    if (Application)
        Application->RunClick(*this);
}

void DrawButton(const DRAWITEMSTRUCT& item)
{
    auto* button = dynamic_cast<TBitBtn*>(ControlOf(item.hwndItem));
    if (!button)
        return;
    const TControl::Native& native = button->GetNative();
    HDC dc = item.hDC;
    RECT face = item.rcItem;
    const bool pressed = item.itemState & ODS_SELECTED;
    const bool disabled = item.itemState & ODS_DISABLED;
    DrawFrameControl(dc, &face, DFC_BUTTON, DFCS_BUTTONPUSH | (pressed ? DFCS_PUSHED : 0));

    // The glyph left of the caption, the two centred together; a pressed button's face moves
    // down and right by a pixel.
    const std::wstring& caption = native.caption;
    HGDIOBJ oldFont = SelectObject(dc, native.font ? native.font : GetStockObject(DEFAULT_GUI_FONT));
    SIZE text{0, 0};
    if (!caption.empty())
        GetTextExtentPoint32W(dc, caption.c_str(), int(caption.size()), &text);
    const int kSpacing = Scaled(4);
    const int side = native.glyphs[0].mask ? Scaled(native.glyphSide) : 0;
    const int total = side + (side && text.cx ? kSpacing : 0) + text.cx;
    const int shift = pressed ? 1 : 0;
    int x = (face.right - face.left - total) / 2 + shift;
    const int middle = (face.bottom - face.top) / 2 + shift;
    if (side) {
        const MaskedImage& image = disabled && native.glyphs[1].mask ? native.glyphs[1] : native.glyphs[0];
        DrawMaskedImage(dc, x, middle - side / 2, native.glyphSide, side, image);
        x += side + (text.cx ? kSpacing : 0);
    }
    if (!caption.empty()) {
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, disabled ? GetSysColor(COLOR_GRAYTEXT) : ToColorRef(native.textColor));
        RECT textBox{x, face.top + shift, x + text.cx, face.bottom + shift};
        DrawTextW(dc, caption.c_str(), int(caption.size()), &textBox, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    SelectObject(dc, oldFont);
    // The focus is always shown, not only once the keyboard has been used, by a ring that can be
    // seen: 2 pixels wide, 3 inside the edge, in the button's text colour (the system's dotted
    // focus rectangle is a single line of every other pixel).
    if (item.itemState & ODS_FOCUS) {
        RECT focus = item.rcItem;
        InflateRect(&focus, -Scaled(3), -Scaled(3));
        HBRUSH ring = GetSysColorBrush(COLOR_BTNTEXT);
        for (int line = 0; line < Scaled(2); ++line) {
            FrameRect(dc, &focus, ring);
            InflateRect(&focus, -1, -1);
        }
    }
}
