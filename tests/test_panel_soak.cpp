// A long random session at the console: presses of every button by mouse and by key, presses
// slid off before the release, Tab and Esc, on a port that refuses about one write in a hundred.
// After every event the lamps show exactly the last byte the port took, and every press made
// exactly one write, so neither a refusal nor any sequence of events can make a lamp lie.

#include "support/ConsoleFixture.h"
#include "support/ConsoleTestMain.h"
#include "support/MessageBoxWatcher.h"

#include <QApplication>

#include <random>

namespace {

// Refuses the writes a seeded generator picks, about one in a hundred.
class FlakyPort : public PortOutput {
public:
    void Write(std::uint16_t, std::uint16_t value) override
    {
        ++attempts;
        if (chance(random) < 0.01) {
            ++refused;
            throw Exception("Escritura rechazada por el puerto de prueba.");
        }
        accepted = static_cast<std::uint8_t>(value);
    }

    std::mt19937 random{20261222};
    std::uniform_real_distribution<double> chance{0.0, 1.0};
    int attempts = 0;
    int refused = 0;
    std::uint8_t accepted = 0;
};

// The buttons the operator can press without leaving the console (Salir ends the process).
const char* const kButtons[] = {
    "TraccionDerecha", "TraccionIzquierda", "Adelante", "Atras", "SubirBrazo", "BajarBrazo", "AbreGarra",
    "CierraGarra", "BitBtn1", "BitBtn2", "BitBtn3", "BitBtn4", "BitBtn5", "BitBtn6", "BitBtn7", "Paro",
};

bool IsStop(const QString& name)
{
    return name == "Paro" || name.startsWith("BitBtn");
}

} // namespace

class PanelSoakTest : public QObject {
    Q_OBJECT

private slots:
    void lampsNeverLieOverAHundredThousandEvents()
    {
        ConsoleFixture console;
        // What the lamps show is their state; drawing it is tested elsewhere and would only slow
        // this down.
        console.Window()->setUpdatesEnabled(false);
        FlakyPort port;
        ScopedRelayPortReplacement seam(port);
        MessageBoxWatcher boxes(0);
        std::mt19937 random(7);
        const QWidget* outside = console.Widget("Salir");
        const QPoint away = outside->mapTo(console.Window(), QPoint(-30, -200));

        for (int event = 0; event < 100'000; ++event) {
            const int before = port.attempts;
            int presses = 0;
            const int kind = int(random() % 8);
            QWidget* focused = QApplication::focusWidget();
            const bool onSalir = focused == outside;
            if (kind <= 2) {
                QWidget* button = console.Widget(kButtons[random() % std::size(kButtons)]);
                QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
                presses = 1;
            } else if (kind == 3) {
                // Pressed, then slid off the button before the release: only a stop acts.
                const char* name = kButtons[random() % std::size(kButtons)];
                QWidget* button = console.Widget(name);
                QTest::mousePress(button, Qt::LeftButton, {}, button->rect().center());
                QTest::mouseRelease(button, Qt::LeftButton, {}, button->mapFrom(console.Window(), away));
                presses = IsStop(name) ? 1 : 0;
            } else if (kind <= 5 && focused && !onSalir) {
                QTest::keyClick(focused, kind == 4 ? Qt::Key_Space : Qt::Key_Return);
                presses = 1;
            } else if (kind == 6 && focused) {
                QTest::keyClick(focused, Qt::Key_Tab);
            } else if (focused) {
                QTest::keyClick(focused, Qt::Key_Escape);
            }
            if (port.attempts - before != presses)
                QFAIL(qPrintable(QString("event %1: %2 writes for %3 presses").arg(event).arg(port.attempts - before).arg(presses)));
            const auto shown = console.LitLamps();
            const auto command = CommandWithCode(port.accepted);
            const bool truthful = command && IsMotion(*command) ? shown == std::vector<MachineCommand>{*command}
                                                                : shown.empty() && port.accepted == 0;
            if (!truthful)
                QFAIL(qPrintable(QString("event %1: the lamps do not show the byte 0x%2 on the port")
                                     .arg(event)
                                     .arg(port.accepted, 2, 16, QChar('0'))));
            if (event % 1000 == 0)
                QCoreApplication::processEvents();
        }
        QVERIFY2(port.refused > 200, "the port refused too few writes to mean anything");
        // Each refusal was shown: in a box of its own, or in the open one, which took its text.
        QVERIFY(!boxes.texts.isEmpty());
    }
};

CONSOLE_TEST_MAIN(PanelSoakTest)
#include "test_panel_soak.moc"
