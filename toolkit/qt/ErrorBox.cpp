#include "toolkit/qt/ErrorBox.h"

#include "toolkit/qt/Accessibility.h"
#include "toolkit/qt/BoxPlacement.h"
#include "toolkit/qt/SpanishStandardTexts.h"

#include <QAccessible>
#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace {

QPointer<ErrorBox> shown;

// Narrow enough to stand beside the console on a common screen, wide enough to read.
constexpr int kMinWidth = 420;

// While a screen reader runs, the box takes the keyboard when it opens: a box that never has the
// focus is never read (an alert's role and event alone are not). Without one, the window keeps
// the keyboard, so that a key meant for a console button cannot dismiss the box.
bool ScreenReaderRuns()
{
    return QAccessible::isActive();
}

// Tells assistive tools that the box says something new, and, while a screen reader runs, gives
// it the keyboard so that it is read; otherwise the window that had the keyboard keeps it.
void Present(ErrorBox* box, QWidget* window, bool windowHadKeyboard)
{
    box->show();
    box->raise();
    if (ScreenReaderRuns()) {
        box->activateWindow();
        if (QWidget* button = box->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok))
            button->setFocus(Qt::ActiveWindowFocusReason);
    } else if (window && windowHadKeyboard) {
        // Where the window system gives a new window the keyboard all the same, it goes back.
        window->activateWindow();
    }
    QAccessibleEvent alert(box, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

} // namespace

ErrorBox::ErrorBox(QWidget* window, const QString& title) : QDialog(window), window_(window)
{
    setObjectName("errorBox");
    // A message, not a window to keep: its frame offers closing only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_DeleteOnClose);
    // The window keeps the keyboard: Space or Enter pressed for a console button must reach it.
    setAttribute(Qt::WA_ShowWithoutActivating, !ScreenReaderRuns());
    setWindowModality(Qt::NonModal);
    setWindowTitle(title);
    InstallAccessibleInterfaces();
    // A box that never takes the keyboard stays inactive: its text is drawn in the active colours
    // all the same, which themes make legible (the inactive ones of some are faint).
    QPalette colours = palette();
    for (int role = 0; role < QPalette::NColorRoles; ++role)
        colours.setColor(QPalette::Inactive, QPalette::ColorRole(role),
                         colours.color(QPalette::Active, QPalette::ColorRole(role)));
    setPalette(colours);

    iconLabel_ = new QLabel(this);
    iconLabel_->setAlignment(Qt::AlignTop);
    SetIcon(backend::BoxIcon::Error);

    text_ = new QLabel(this);
    text_->setTextFormat(Qt::PlainText);
    text_->setWordWrap(true);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text_->setAlignment(Qt::AlignTop | Qt::AlignLeft);

    // The button's text comes from Qt's own translation: "Aceptar".
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* body = new QHBoxLayout;
    body->addWidget(iconLabel_, 0, Qt::AlignTop);
    body->addWidget(text_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addWidget(buttons);
}

ErrorBox* ErrorBox::Open()
{
    return shown && shown->isVisible() ? shown.data() : nullptr;
}

void ErrorBox::CloseOpen()
{
    if (shown)
        shown->close();
}

QString ErrorBox::Message() const
{
    return text_->text();
}

void ErrorBox::SetMessage(const QString& message)
{
    text_->setText(message);
    PlaceBesideWindow();
}

void ErrorBox::SetIcon(backend::BoxIcon icon)
{
    icon_ = icon;
    const int side = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    const QStyle::StandardPixmap pixmap =
        icon == backend::BoxIcon::Information ? QStyle::SP_MessageBoxInformation : QStyle::SP_MessageBoxCritical;
    iconLabel_->setPixmap(style()->standardIcon(pixmap, nullptr, this).pixmap(side, side));
}

void ErrorBox::Show(QWidget* window, const QString& title, const QString& message)
{
    LoadSpanishStandardTexts();
    // A box already dismissed may be on its way out: a new one takes its place.
    if (!Open() || shown->window_ != window) {
        CloseOpen();
        shown = new ErrorBox(window, title);
    }
    shown->SetIcon(backend::BoxIcon::Error);
    shown->SetMessage(message);
    Present(shown, window, window && window->isActiveWindow());
}

void ErrorBox::ShowLast(QWidget* window, const QString& title, const QString& message)
{
    LoadSpanishStandardTexts();
    CloseOpen();
    QPointer<ErrorBox> box = new ErrorBox(window, title);
    shown = box;
    // Beside a window that is up, the box blocks nothing and leaves it the keyboard: the
    // window's stops stay usable, and the toolkit lets nothing else run. Modality takes effect
    // only on a box shown afresh.
    const bool windowUp = window && window->isVisible();
    box->setAttribute(Qt::WA_ShowWithoutActivating, windowUp && !ScreenReaderRuns());
    box->setWindowModality(windowUp ? Qt::NonModal : Qt::ApplicationModal);
    box->SetMessage(message);
    QEventLoop waiting;
    QObject::connect(box, &QDialog::finished, &waiting, &QEventLoop::quit);
    QObject::connect(box, &QObject::destroyed, &waiting, &QEventLoop::quit);
    Present(box, windowUp ? window : nullptr, windowUp);
    waiting.exec();
}

void ErrorBox::PlaceBesideWindow()
{
    ensurePolished();
    if (!window_) {
        resize(kMinWidth, heightForWidth(kMinWidth));
        return;
    }
    // The box's frame is taken to be as wide as the window's: the same window manager draws both.
    // A window not shown has no frame yet: beside the place it would take.
    const bool up = window_->isVisible();
    const QRect outer = up ? window_->frameGeometry() : QRect(window_->pos(), window_->size());
    const QRect inner = up ? window_->geometry() : outer;
    const QSize frame = outer.size() - inner.size();
    const QRect screen = (window_->screen() ? window_->screen() : QGuiApplication::primaryScreen())->availableGeometry();
    const QRect place = PlaceBeside(
        outer, screen, kMinWidth + frame.width(),
        [&](int width) { return heightForWidth(width - frame.width()) + frame.height(); }, !up);
    resize(place.size() - frame);
    move(place.topLeft());
}
