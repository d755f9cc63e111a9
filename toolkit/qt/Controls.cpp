/*
 * Puts toolkit controls over Qt widgets. A derived constructor builds its widget as a child of the
 * parent's widget and hands it to TControl inside a Native; later calls reach it through
 * WidgetOf(). The widget itself holds text, bounds, font and colours, so the getters read them
 * back from it rather than from a copy. Button presses travel the other way: BitBtnWidget reports
 * a moment, TBitBtn decides whether that is the one to act on, and Fire() hands the click to the
 * application.
 */
#include "toolkit/Controls.h"

#include "toolkit/Forms.h"
#include "toolkit/qt/Accessibility.h"
#include "toolkit/qt/Glyphs.h"
#include "toolkit/qt/Native.h"
#include "toolkit/qt/Widgets.h"

#include <QFont>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

QWidget* ParentWidget(TControl& parent)
{
    return WidgetOf(parent);
}

// The layouts name the fonts of the console's original platform. Where they are missing, the
// closest metric match of this system stands in, so texts keep the width they were laid out for.
void RegisterFontSubstitutes()
{
    // The initializer of a local static runs once, so later SetFont() calls skip the registration.
    static const bool registered = [] {
        QFont::insertSubstitutions("MS Sans Serif",
                                   {"Microsoft Sans Serif", "Liberation Sans", "Arial", "DejaVu Sans"});
        return true;
    }();
    (void)registered;
}

} // namespace

TControl::TControl(std::string name, TControl* parent, std::unique_ptr<Native> native)
    : name_(std::move(name)), parent_(parent), native_(std::move(native))
{
}

// Defined where Native is a complete type, which its unique_ptr needs in order to delete it.
TControl::~TControl() = default;

// Chooses the setter by the widget's actual class, with the same cases as Text(). A new kind of
// text widget needs a case in both, or the comparison below would look at the wrong text. A widget
// of no listed kind that is not a window ignores the call.
void TControl::SetText(const std::string& text)
{
    // The same text again changes nothing: no relayout, no repaint.
    if (text == Text())
        return;
    QWidget* widget = WidgetOf(*this);
    const QString value = QString::fromStdString(text);
    if (auto* button = qobject_cast<QPushButton*>(widget))
        button->setText(value);
    else if (auto* label = qobject_cast<QLabel*>(widget))
        label->setText(value);
    else if (auto* memo = qobject_cast<QPlainTextEdit*>(widget))
        memo->setPlainText(value);
    else if (auto* box = dynamic_cast<GroupBoxWidget*>(widget))
        box->SetTitle(value);
    else if (widget->isWindow())
        widget->setWindowTitle(value);
}

std::string TControl::Text() const
{
    QWidget* widget = WidgetOf(*this);
    if (auto* button = qobject_cast<QPushButton*>(widget))
        return button->text().toStdString();
    if (auto* label = qobject_cast<QLabel*>(widget))
        return label->text().toStdString();
    if (auto* memo = qobject_cast<QPlainTextEdit*>(widget))
        return memo->toPlainText().toStdString();
    if (auto* box = dynamic_cast<GroupBoxWidget*>(widget))
        return box->Title().toStdString();
    return widget->windowTitle().toStdString();
}

void TControl::SetHint(const std::string& hint)
{
    WidgetOf(*this)->setToolTip(QString::fromStdString(hint));
}

std::string TControl::Hint() const
{
    return WidgetOf(*this)->toolTip().toStdString();
}

void TControl::SetAccessibleName(const std::string& name)
{
    // Qt tells the tools of the change itself, and of the same name set again too: that is no
    // change, and a reader that speaks changes would speak it.
    QWidget* widget = WidgetOf(*this);
    const QString wanted = QString::fromStdString(name);
    if (widget->accessibleName() != wanted)
        widget->setAccessibleName(wanted);
}

std::string TControl::AccessibleName() const
{
    return WidgetOf(*this)->accessibleName().toStdString();
}

void TControl::SetCursor(TCursor cursor)
{
    QWidget* widget = WidgetOf(*this);
    // Any cursor but the hand clears the widget's own, and the parent's shows through again.
    if (cursor == crHandPoint)
        widget->setCursor(Qt::PointingHandCursor);
    else
        widget->unsetCursor();
}

TCursor TControl::Cursor() const
{
    QWidget* widget = WidgetOf(*this);
    // QWidget::cursor() also returns a cursor inherited from the parent; WA_SetCursor is set only
    // for the widget's own, so a plain control inside a hand-cursor parent still reads as
    // crDefault.
    return widget->testAttribute(Qt::WA_SetCursor) && widget->cursor().shape() == Qt::PointingHandCursor
               ? crHandPoint
               : crDefault;
}

void TControl::SetFont(const TFont& font)
{
    RegisterFontSubstitutes();
    QFont qfont(QString::fromStdString(font.name));
    // The sign selects the unit: -11 gives 11 pixels, 11 gives 11 points, and 0 leaves QFont's
    // default size.
    if (font.height < 0)
        qfont.setPixelSize(-font.height);
    else if (font.height > 0)
        qfont.setPointSize(font.height);
    QWidget* widget = WidgetOf(*this);
    widget->setFont(qfont);
    // Starting from the current palette keeps a background that SetColor() has set; SetColor()
    // keeps the text colours likewise.
    QPalette palette = widget->palette();
    // The font's colour for enabled text only: a disabled control keeps the style's greyed text.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::WindowText, ToQColor(font.color));
        // Push buttons draw their text in ButtonText, labels in WindowText, so both roles are set.
        palette.setColor(group, QPalette::ButtonText, ToQColor(font.color));
    }
    widget->setPalette(palette);
}

void TControl::SetColor(TColor color)
{
    QWidget* widget = WidgetOf(*this);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, ToQColor(color));
    widget->setPalette(palette);
    // A child widget normally lets its parent's background show; without this the new Window
    // colour would not be painted.
    widget->setAutoFillBackground(true);
}

void TControl::SetBounds(int left, int top, int width, int height)
{
    // For a child control, left and top count from the parent's top left corner.
    WidgetOf(*this)->setGeometry(left, top, width, height);
}

int TControl::Left() const { return WidgetOf(*this)->x(); }
int TControl::Top() const { return WidgetOf(*this)->y(); }
int TControl::Width() const { return WidgetOf(*this)->width(); }
int TControl::Height() const { return WidgetOf(*this)->height(); }

void TControl::SetEnabled(bool enabled)
{
    WidgetOf(*this)->setEnabled(enabled);
}

bool TControl::Enabled() const
{
    // Also false while a parent is disabled, even if this control was never disabled itself.
    return WidgetOf(*this)->isEnabled();
}

bool TControl::Focused() const
{
    return WidgetOf(*this)->hasFocus();
}

void TControl::SetFocus()
{
    // In a window that is not active, the focus arrives only once the window becomes active.
    WidgetOf(*this)->setFocus(Qt::OtherFocusReason);
}

TGroupBox::TGroupBox(std::string name, TControl& parent)
    : TControl(std::move(name), &parent, std::make_unique<Native>(new GroupBoxWidget(ParentWidget(parent)), false))
{
}

TLabel::TLabel(std::string name, TControl& parent)
    : TControl(std::move(name), &parent, std::make_unique<Native>(new QLabel(ParentWidget(parent)), false))
{
    auto* label = static_cast<QLabel*>(WidgetOf(*this));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // A text wider than its label goes on in the next line, as a Windows static control's does,
    // instead of being cut off at the edge.
    label->setWordWrap(true);
}

TMemo::TMemo(std::string name, TControl& parent)
    : TControl(std::move(name), &parent, std::make_unique<Native>(new QPlainTextEdit(ParentWidget(parent)), false))
{
    auto* memo = static_cast<QPlainTextEdit*>(WidgetOf(*this));
    memo->setReadOnly(true);
    // Must follow setReadOnly(), which resets these flags to selection by mouse alone.
    memo->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // The tab key moves on to the next control, as from any other.
    memo->setTabChangesFocus(true);
    memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
}

// ShapeWidget receives *this before the TControl base is constructed, so its constructor may keep
// the reference but must not use the control yet.
TShape::TShape(std::string name, TControl& parent)
    : TControl(std::move(name), &parent, std::make_unique<Native>(new ShapeWidget(*this, ParentWidget(parent)), false))
{
    InstallAccessibleInterfaces();
    QWidget* widget = WidgetOf(*this);
    // Changing the pen or brush in place calls no TShape method, so these callbacks are what gets
    // the shape repainted.
    pen_.OnChange([widget] { widget->update(); });
    brush_.OnChange([widget] { widget->update(); });
}

void TShape::SetShape(TShapeType shape)
{
    shape_ = shape;
    WidgetOf(*this)->update();
}

TBitBtn::TBitBtn(std::string name, TControl& parent)
    : TControl(std::move(name), &parent, std::make_unique<Native>(new BitBtnWidget(ParentWidget(parent)), false))
{
    auto* button = static_cast<BitBtnWidget*>(WidgetOf(*this));
    button->setIconSize(QSize(18, 18));
    button->SetAction([this](BitBtnWidget::Moment moment) {
        // True for exactly one of the two cases: with actsOnPress_ set, Press fires and any other
        // moment does not; with it clear, Press is passed over and the other fires. The member is
        // read at each moment, so a later change takes effect.
        if ((moment == BitBtnWidget::Moment::Press) == actsOnPress_)
            Fire();
    });
    button->SetDropsLate([this] { return DropsWhenLate(); });
}

// Without an Application object the click is dropped.
void TBitBtn::Fire()
{
    if (Application)
        Application->RunClick(*this);
}

// Shares the widget's single icon with SetGlyph(): the later call wins, but SetGlyph() leaves
// kind_ as it was.
void TBitBtn::SetKind(TBitBtnKind kind)
{
    kind_ = kind;
    static_cast<QPushButton*>(WidgetOf(*this))->setIcon(StockGlyph(kind));
}

void TBitBtn::SetGlyph(const EmbeddedFile& bitmap, int numGlyphs)
{
    static_cast<QPushButton*>(WidgetOf(*this))->setIcon(GlyphFromBitmap(bitmap, numGlyphs));
}

// Goes through the widget instead of calling Fire(), so a disabled button ignores it, as it does
// the mouse.
void TBitBtn::Click()
{
    static_cast<QPushButton*>(WidgetOf(*this))->click();
}
