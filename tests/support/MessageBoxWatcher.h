#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>

// Answers every modal message box as the operator would, pressing its button, and remembers
// what each one said.
class MessageBoxWatcher {
public:
    // A box is answered at the first turn of its event loop after `delayMs`.
    explicit MessageBoxWatcher(int delayMs = 20)
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                texts.append(box->text());
                box->accept();
            }
        });
        timer_.start(delayMs);
    }

    QStringList texts;

private:
    QTimer timer_;
};
