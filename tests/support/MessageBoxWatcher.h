#pragma once

#include "toolkit/qt/ErrorBox.h"

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QStringList>
#include <QTimer>

// Answers the toolkit's error box as the operator would, pressing its button soon after it
// opens, whether it blocks the window or not, and remembers what each one said: the message a
// box opened with, and one it was given while open.
class MessageBoxWatcher : public QObject {
public:
    // A box is answered at the first turn of its event loop after `delayMs`.
    explicit MessageBoxWatcher(int delayMs = 20)
    {
        QApplication::instance()->installEventFilter(this);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (ErrorBox* box = ErrorBox::Open()) {
                Record(box);
                box->accept();
            }
        });
        timer_.start(delayMs);
    }

    ~MessageBoxWatcher() override { QApplication::instance()->removeEventFilter(this); }

    QStringList texts;

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            if (auto* box = dynamic_cast<ErrorBox*>(object))
                Record(box);
        return false;
    }

private:
    void Record(ErrorBox* box)
    {
        if (box != last_ || box->Message() != lastText_)
            texts.append(box->Message());
        last_ = box;
        lastText_ = box->Message();
    }

    QTimer timer_;
    QObject* last_ = nullptr;
    QString lastText_;
};
