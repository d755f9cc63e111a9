#include "toolkit/qt/ErrorBox.h"

#include "toolkit/qt/BoxPlacement.h"
#include "toolkit/qt/SpanishStandardTexts.h"

#include <QApplication>
#include <QDialogButtonBox>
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

ErrorBox::ErrorBox(QWidget* window) : QDialog(window), window_(window)
{
    setObjectName("errorBox");
    // A message, not a window to keep: its frame offers closing only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_DeleteOnClose);
    // The window keeps the keyboard: Space or Enter pressed for a console button must reach it.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowModality(Qt::NonModal);
    setWindowTitle(window && !window->windowTitle().isEmpty() ? window->windowTitle()
                                                             : QApplication::applicationName());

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

void ErrorBox::Show(QWidget* window, const QString& message)
{
    LoadSpanishStandardTexts();
    // A box already dismissed may be on its way out: a new one takes its place.
    if (!Open() || shown->window_ != window) {
        CloseOpen();
        shown = new ErrorBox(window);
    }
    shown->SetMessage(message);
    const bool windowHadKeyboard = window && window->isActiveWindow();
    shown->show();
    shown->raise();
    // Where the window system gives a new window the keyboard all the same, it goes back.
    if (windowHadKeyboard)
        window->activateWindow();
}

void ErrorBox::ShowAndWait(QWidget* window, const QString& message)
{
    LoadSpanishStandardTexts();
    // Modality takes effect only on a box that is shown afresh.
    CloseOpen();
    QPointer<ErrorBox> box = new ErrorBox(window);
    shown = box;
    box->setAttribute(Qt::WA_ShowWithoutActivating, false);
    box->setWindowModality(Qt::ApplicationModal);
    box->SetMessage(message);
    box->exec();
}

void ErrorBox::PlaceBesideWindow()
{
    ensurePolished();
    if (!window_ || !window_->isVisible()) {
        resize(kMinWidth, heightForWidth(kMinWidth));
        return;
    }
    // The box's frame is taken to be as wide as the window's: the same window manager draws both.
    const QRect outer = window_->frameGeometry();
    const QRect inner = window_->geometry();
    const QSize frame = outer.size() - inner.size();
    const QRect screen = (window_->screen() ? window_->screen() : QGuiApplication::primaryScreen())->availableGeometry();
    const QRect place = PlaceBeside(outer, screen, kMinWidth + frame.width(), [&](int width) {
        return heightForWidth(width - frame.width()) + frame.height();
    });
    resize(place.size() - frame);
    move(place.topLeft());
}
