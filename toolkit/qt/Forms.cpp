#include "toolkit/Forms.h"

#include "toolkit/qt/Glyphs.h"
#include "toolkit/qt/Native.h"
#include "toolkit/qt/Widgets.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>

// ---- TForm ----------------------------------------------------------------------------------

TForm::TForm(std::string name)
    : TControl(std::move(name), nullptr, std::make_unique<Native>(new FormWidget(*this), true))
{
}

void TForm::SetBounds(int left, int top, int width, int height)
{
    outerWidth_ = width;
    outerHeight_ = height;
    QWidget* widget = WidgetOf(*this);
    widget->move(left, top);
    widget->resize(width, height);
}

void TForm::SetIcon(const EmbeddedFile& bitmap)
{
    WidgetOf(*this)->setWindowIcon(IconFromBitmap(bitmap));
}

void TForm::SetTabOrder(const std::vector<TControl*>& chain)
{
    tabChain_ = chain;
    for (std::size_t i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(WidgetOf(*chain[i - 1]), WidgetOf(*chain[i]));
}

TControl* TForm::ActiveControl() const
{
    QWidget* focused = WidgetOf(*this)->focusWidget();
    for (const auto& control : components_)
        if (WidgetOf(*control) == focused)
            return control.get();
    return nullptr;
}

void TForm::Show()
{
    QWidget* widget = WidgetOf(*this);
    widget->show();
    widget->activateWindow();
    QTimer::singleShot(0, widget, [this] { FitOuterSize(); });
    // The first control in tab order takes the focus when the window appears.
    if (!tabChain_.empty())
        WidgetOf(*tabChain_.front())->setFocus(Qt::OtherFocusReason);
}

void TForm::FitOuterSize()
{
    // The layout gives the outer size. The window system tells the frame's size only once the
    // window is mapped; where it reports none, the client area is the whole window.
    QWidget* widget = WidgetOf(*this);
    const QSize frame = widget->frameGeometry().size() - widget->geometry().size();
    if (fitted_ || outerWidth_ <= 0 || !widget->isVisible() || (frame.width() <= 0 && frame.height() <= 0))
        return;
    fitted_ = true;
    widget->resize(outerWidth_ - frame.width(), outerHeight_ - frame.height());
}

void TForm::Close()
{
    WidgetOf(*this)->close();
}

bool TForm::Visible() const
{
    return WidgetOf(*this)->isVisible();
}

// ---- TApplication ---------------------------------------------------------------------------

struct TApplication::Impl {
    // The console takes no command line: Qt sees only the program's name.
    int argc = 1;
    char name[16] = "control-grua";
    char* argv[2] = {name, nullptr};
    std::unique_ptr<QApplication> app;
};

TApplication::TApplication() : impl_(std::make_unique<Impl>())
{
    Application = this;
}

TApplication::~TApplication()
{
    forms_.clear();
    impl_->app.reset();
    if (Application == this)
        Application = nullptr;
}

void TApplication::Initialize()
{
    if (impl_->app || QApplication::instance())
        return;
    impl_->app = std::make_unique<QApplication>(impl_->argc, impl_->argv);
    QApplication::setApplicationName(impl_->name);
}

std::string TApplication::Title() const
{
    return impl_->name;
}

void TApplication::Run()
{
    if (TForm* form = MainForm()) {
        form->Show();
        QApplication::exec();
    }
}

void TApplication::ShowException(const std::exception& error)
{
    // The message also goes to the terminal the console was started from, where it outlives the box.
    std::fprintf(stderr, "control-grua: %s\n", error.what());
    std::fflush(stderr);
    if (!QApplication::instance())
        return;
    QWidget* parent = QApplication::activeWindow();
    if (!parent && MainForm() && MainForm()->Visible())
        parent = WidgetOf(*MainForm());
    QMessageBox box(QMessageBox::Critical, QString::fromStdString(Title()), QString::fromUtf8(error.what()),
                    QMessageBox::Ok, parent);
    box.exec();
}
