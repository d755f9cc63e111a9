#include "toolkit/qt/ErrorBox.h"

#include "toolkit/qt/BoxPlacement.h"
#include "toolkit/qt/SpanishStandardTexts.h"

#include <QApplication>
#include <QDialogButtonBox>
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

} // namespace

ErrorBox::ErrorBox(QWidget* window, const QString& title) : QDialog(window), window_(window)
{
    setObjectName("errorBox");
    // A message, not a window to keep: its frame offers closing only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_DeleteOnClose);
    // The window keeps the keyboard: Space or Enter pressed for a console button must reach it.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowModality(Qt::NonModal);
    setWindowTitle(title);

    auto* icon = new QLabel(this);
    const int side = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical, nullptr, this).pixmap(side, side));
    icon->setAlignment(Qt::AlignTop);

    text_ = new QLabel(this);
    text_->setTextFormat(Qt::PlainText);
    text_->setWordWrap(true);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text_->setAlignment(Qt::AlignTop | Qt::AlignLeft);

    // The button's text comes from Qt's own translation: "Aceptar".
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* body = new QHBoxLayout;
    body->addWidget(icon, 0, Qt::AlignTop);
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

void ErrorBox::Show(QWidget* window, const QString& title, const QString& message)
{
    LoadSpanishStandardTexts();
    // A box already dismissed may be on its way out: a new one takes its place.
    if (!Open() || shown->window_ != window) {
        CloseOpen();
        shown = new ErrorBox(window, title);
    }
    shown->SetMessage(message);
    const bool windowHadKeyboard = window && window->isActiveWindow();
    shown->show();
    shown->raise();
    // Where the window system gives a new window the keyboard all the same, it goes back.
    if (windowHadKeyboard)
        window->activateWindow();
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
    box->setAttribute(Qt::WA_ShowWithoutActivating, windowUp);
    box->setWindowModality(windowUp ? Qt::NonModal : Qt::ApplicationModal);
    box->SetMessage(message);
    QEventLoop waiting;
    QObject::connect(box, &QDialog::finished, &waiting, &QEventLoop::quit);
    QObject::connect(box, &QObject::destroyed, &waiting, &QEventLoop::quit);
    box->show();
    box->raise();
    if (windowUp)
        window->activateWindow();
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
