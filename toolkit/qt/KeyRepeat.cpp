#include "toolkit/qt/KeyRepeat.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>

namespace {

// The last release the program saw: its key and its time stamp.
int releasedKey = 0;
unsigned long releasedAt = 0;

class ReleaseWatch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyRelease) {
            const auto* key = static_cast<const QKeyEvent*>(event);
            releasedKey = key->key();
            releasedAt = key->timestamp();
        }
        return false;
    }
};

} // namespace

void WatchKeyRepeats()
{
    static QPointer<QObject> installed;
    if (installed || !QApplication::instance())
        return;
    // Owned by the application, and gone with it: a next application gets its own.
    auto* watch = new ReleaseWatch(QApplication::instance());
    QApplication::instance()->installEventFilter(watch);
    installed = watch;
}

bool IsKeyRepeat(const QKeyEvent& press)
{
    return press.isAutoRepeat() ||
           (press.timestamp() != 0 && press.key() == releasedKey && press.timestamp() == releasedAt);
}
