#pragma once

#include "toolkit/Backend.h"

#include <QDialog>

class QLabel;

// The toolkit's standard error display: one box at a time, beside the window the error belongs
// to so that none of that window is covered, titled with its caption. While it is open the
// window stays usable; it stays until the operator dismisses it with its button or its own keys,
// and it never takes the keyboard from the window, so a key meant for the window cannot
// dismiss it by accident.
class ErrorBox : public QDialog {
public:
    // Shows `message` titled `title` for `window` (none: the screen's middle). A box already open
    // takes the new message and comes to the front.
    static void Show(QWidget* window, const QString& title, const QString& message);

    // Shows `message` as the last word before the console ends, and returns once the operator has
    // dismissed it or every event loop is told to end. A window that is up stays usable meanwhile
    // (its stops must work); with none, the box blocks the program. A window not shown yet
    // still gives the box its place: below where it would stand.
    static void ShowLast(QWidget* window, const QString& title, const QString& message);

    // The box that is open, if any.
    static ErrorBox* Open();

    // Closes the open box, as when its window goes.
    static void CloseOpen();

    QString Message() const;
    // A new message, the box placed afresh for it.
    void SetMessage(const QString& message);

    backend::BoxIcon Icon() const { return icon_; }
    void SetIcon(backend::BoxIcon icon);

private:
    ErrorBox(QWidget* window, const QString& title);
    void PlaceBesideWindow();

    QWidget* window_;
    QLabel* iconLabel_;
    QLabel* text_;
    backend::BoxIcon icon_ = backend::BoxIcon::Error;
};
