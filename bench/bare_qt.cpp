// The floor for any Qt console: one window with one button whose click writes the relay port,
// and one whose press writes the all-off byte (a stop, on `pressed` as the reference's are).
// Like the console it switches the relays off before its window shows.

#include "BarePort.h"

#include <QApplication>
#include <QPushButton>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("bare-qt");
    window.setGeometry(0, 0, 400, 200);
    QPushButton button("Pulsar", &window);
    button.setGeometry(150, 80, 100, 40);
    BarePortOpen();
    BarePortWrite(0);
    std::uint8_t byte = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] { BarePortWrite(byte ^= 0x23); });
    QPushButton stop("Parar", &window);
    stop.setGeometry(150, 135, 100, 40);
    QObject::connect(&stop, &QPushButton::pressed, [&] { BarePortWrite(byte = 0); });
    window.show();
    return app.exec();
}
