#include "toolkit/qt/Accessibility.h"

#include "toolkit/qt/ErrorBox.h"
#include "toolkit/qt/Widgets.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {

// The box of a message: an alert, named by its title, read with the texts inside it.
class AlertAccessible : public QAccessibleWidget {
public:
    explicit AlertAccessible(QWidget* box) : QAccessibleWidget(box, QAccessible::AlertMessage) {}
};

// A shape: what its name says of it where it has one (a lamp's state, say); without one it is
// drawing only and stays out of what the tools present.
class ShapeAccessible : public QAccessibleWidget {
public:
    explicit ShapeAccessible(QWidget* shape) : QAccessibleWidget(shape, QAccessible::StaticText) {}

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        if (widget()->accessibleName().isEmpty())
            state.invisible = true;
        return state;
    }
};

// What the window tells of a change away from the focus: a notification, named by its message.
class NotificationAccessible : public QAccessibleWidget {
public:
    explicit NotificationAccessible(QWidget* notification) : QAccessibleWidget(notification, QAccessible::Notification) {}
};

QAccessibleInterface* Factory(const QString&, QObject* object)
{
    if (auto* box = dynamic_cast<ErrorBox*>(object))
        return new AlertAccessible(box);
    if (auto* shape = dynamic_cast<ShapeWidget*>(object))
        return new ShapeAccessible(shape);
    if (auto* notification = dynamic_cast<NotificationWidget*>(object))
        return new NotificationAccessible(notification);
    return nullptr;
}

} // namespace

void InstallAccessibleInterfaces()
{
    static const bool installed = [] {
        QAccessible::installFactory(Factory);
        return true;
    }();
    (void)installed;
}
