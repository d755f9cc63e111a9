#include "toolkit/qt/StopKey.h"

#include "toolkit/Forms.h"
#include "toolkit/qt/Native.h"
#include "toolkit/qt/Widgets.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>

namespace {

// The form a key to `receiver` belongs to: the one of its window, or of the window a box stands
// beside; else the main form, so that no window of the program is left without the key.
TForm* FormFor(QObject* receiver)
{
    if (auto* widget = qobject_cast<QWidget*>(receiver))
        for (QWidget* window = widget->window(); window; window = window->parentWidget() ? window->parentWidget()->window() : nullptr)
            if (auto* form = dynamic_cast<FormWidget*>(window))
                return &form->Form();
    return Application ? Application->MainForm() : nullptr;
}

class StopKeyFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        // Only the press: the key acts at once, and the release and the keyboard's repeats while
        // it is held do nothing. Qt shows a key to the application's filters again for each widget
        // it passes on to; taken here, it goes no further.
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Pause)
            return false;
        // The X server's repeats come as a release and a press with one time stamp; Qt tells them
        // by looking for the press behind the release in its queue, which under load it may not
        // have read yet. The equal time stamps tell them all the same.
        if (event->type() == QEvent::KeyRelease) {
            lastRelease_ = key->timestamp();
            return true;
        }
        if (key->isAutoRepeat() || (key->timestamp() != 0 && key->timestamp() == lastRelease_))
            return true;
        TForm* form = FormFor(receiver);
        return form && form->DoStopKey();
    }

private:
    unsigned long lastRelease_ = 0;
};

} // namespace

void WatchStopKey()
{
    static QPointer<QObject> installed;
    if (installed || !QApplication::instance())
        return;
    // Owned by the application, and gone with it: a next application gets its own.
    auto* filter = new StopKeyFilter(QApplication::instance());
    QApplication::instance()->installEventFilter(filter);
    installed = filter;
}
