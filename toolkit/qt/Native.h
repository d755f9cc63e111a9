#pragma once

// The Qt side of the toolkit. Only the toolkit's own sources and the tests include this.

#include "toolkit/Controls.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

struct TControl::Native {
    Native(QWidget* widget, bool ownsWidget) : widget(widget), ownsWidget(ownsWidget) {}
    ~Native()
    {
        if (ownsWidget)
            delete widget.data();
    }

    QPointer<QWidget> widget;
    bool ownsWidget; // a window owns its widget; a child's widget belongs to its parent widget
};

inline QWidget* WidgetOf(const TControl& control)
{
    return control.GetNative().widget.data();
}

QColor ToQColor(TColor color);
