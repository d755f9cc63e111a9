#include "toolkit/qt/StopKey.h"

#include "toolkit/Forms.h"
#include "toolkit/qt/KeyRepeat.h"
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
        if (event->type() == QEvent::KeyRelease || IsKeyRepeat(*key))
            return true;
        TForm* form = FormFor(receiver);
        return form && form->DoStopKey();
    }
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
