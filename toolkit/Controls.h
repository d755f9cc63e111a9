#pragma once

#include "toolkit/EmbeddedFile.h"
#include "toolkit/Graphics.h"

#include <functional>
#include <memory>
#include <string>

using TNotifyEvent = std::function<void()>;

// A control of a form. The native widget behind it belongs to the backend and stays hidden from
// callers; the control's parent owns both.
class TControl {
public:
    struct Native; // defined by the backend

    virtual ~TControl();
    TControl(const TControl&) = delete;
    TControl& operator=(const TControl&) = delete;

    const std::string& Name() const { return name_; }
    TControl* Parent() const { return parent_; }

    // The caption of a button, group box or window, or the text of a label.
    void SetText(const std::string& text);
    std::string Text() const;

    void SetHint(const std::string& hint);
    std::string Hint() const;

    // What assistive tools (a screen reader) call the control where its text does not say
    // enough: a glyph-only button, an abbreviated caption, a lamp's "ON". The screen keeps
    // showing the text; every change is told to the tools, and the same name again is none.
    // Empty: the text is the name. A shape without one is drawing only, and assistive tools pass
    // over it.
    void SetAccessibleName(const std::string& name);
    std::string AccessibleName() const;

    void SetCursor(TCursor cursor);
    TCursor Cursor() const;

    void SetFont(const TFont& font);
    void SetColor(TColor color);

    // Position relative to the parent's client area; for a window, its outer frame on the screen.
    virtual void SetBounds(int left, int top, int width, int height);
    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;

    void SetEnabled(bool enabled);
    bool Enabled() const;
    bool Focused() const;
    // Moves the keyboard focus to this control.
    void SetFocus();

    Native& GetNative() const { return *native_; }

protected:
    TControl(std::string name, TControl* parent, std::unique_ptr<Native> native);

private:
    std::string name_;
    TControl* parent_;
    std::unique_ptr<Native> native_;
};

class TGroupBox : public TControl {
public:
    TGroupBox(std::string name, TControl& parent);
};

class TLabel : public TControl {
public:
    TLabel(std::string name, TControl& parent);
};

// Text of many lines that the user can read, scroll, select and copy, but not change.
class TMemo : public TControl {
public:
    TMemo(std::string name, TControl& parent);
};

enum TShapeType { stRectangle, stCircle };

// A filled figure drawn from its shape, pen and brush. A circle is centred in the control and
// sized by its smaller side, so its outer diameter, outline included, equals that side.
class TShape : public TControl {
public:
    TShape(std::string name, TControl& parent);

    void SetShape(TShapeType shape);
    TShapeType Shape() const { return shape_; }
    TPen& Pen() { return pen_; }
    const TPen& Pen() const { return pen_; }
    TBrush& Brush() { return brush_; }
    const TBrush& Brush() const { return brush_; }

private:
    TShapeType shape_ = stRectangle;
    TPen pen_;
    TBrush brush_;
};

enum TBitBtnKind { bkCustom, bkRetry, bkAbort };

// A push button with a glyph left of its caption (centred when there is no caption). A click,
// Space or Enter on it runs its click handler through the application's handler boundary: once
// released over the button, so that sliding off cancels, or, for a button that acts on press,
// as soon as it is pressed, so that nothing can cancel it.
class TBitBtn : public TControl {
public:
    TBitBtn(std::string name, TControl& parent);

    // A stock kind brings the toolkit's own glyph of that kind.
    void SetKind(TBitBtnKind kind);
    TBitBtnKind Kind() const { return kind_; }

    // A bitmap of `numGlyphs` square images side by side: the first for the enabled button, the
    // second for the disabled one. The colour of the bottom-left pixel is drawn transparent.
    void SetGlyph(const EmbeddedFile& bitmap, int numGlyphs);

    void SetActsOnPress(bool actsOnPress) { actsOnPress_ = actsOnPress; }
    bool ActsOnPress() const { return actsOnPress_; }

    // A button that starts something (a motion): a click whose event waited more than a second for
    // its turn is not run, and the operator is told once. Stops never drop a click.
    void SetDropsWhenLate(bool drops) { dropsWhenLate_ = drops; }
    bool DropsWhenLate() const { return dropsWhenLate_; }

    // A button that makes the machine safe (a stop) stays usable while the console's last
    // message before the end is open; that message says so in `stillWorks`, and once the
    // button's handler has gone through, `done` replaces it. Empty: the button goes out of use
    // then.
    void SetWhileEnding(std::string done, std::string stillWorks = {})
    {
        whileEnding_ = std::move(done);
        stillWorksWhileEnding_ = std::move(stillWorks);
    }
    const std::string& WhileEnding() const { return whileEnding_; }
    const std::string& StillWorksWhileEnding() const { return stillWorksWhileEnding_; }

    void SetOnClick(TNotifyEvent handler) { onClick_ = std::move(handler); }
    const TNotifyEvent& OnClick() const { return onClick_; }

    // What a click of the operator does.
    void Click();

private:
    void Fire();

    TBitBtnKind kind_ = bkCustom;
    bool actsOnPress_ = false;
    bool dropsWhenLate_ = false;
    std::string whileEnding_;
    std::string stillWorksWhileEnding_;
    TNotifyEvent onClick_;
};
