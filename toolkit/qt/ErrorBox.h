#pragma once

#include <QDialog>

class QLabel;

// The toolkit's standard error display: one box at a time, beside the window the error belongs
// to so that none of that window is covered, titled with its caption. While it is open the
// window stays usable; it stays until the operator dismisses it with its button or its own keys,
// and it never takes the keyboard from the window, so a key meant for the window cannot
// dismiss it by accident.
class ErrorBox : public QDialog {
public:
    // Shows `message` for `window` (none: the screen's middle). A box already open takes the new
    // message and comes to the front.
    static void Show(QWidget* window, const QString& message);

    // Shows `message` as the last word before the console ends: blocks every window, and returns
    // once the operator has dismissed it.
    static void ShowAndWait(QWidget* window, const QString& message);

    // The box that is open, if any.
    static ErrorBox* Open();

    // Closes the open box, as when its window goes.
    static void CloseOpen();

    QString Message() const;

private:
    explicit ErrorBox(QWidget* window);
    void SetMessage(const QString& message);
    void PlaceBesideWindow();

    QWidget* window_;
    QLabel* text_;
};
