// Pressing the console's buttons: each writes its code once and only then moves the lamp; a
// write that fails moves nothing; and the keyboard runs the focused button as a click would.

#include "support/ConsoleFixture.h"
#include "support/ConsoleTestMain.h"
#include "support/MessageBoxWatcher.h"

#include <QImage>
#include <QKeyEvent>

using Motion = std::optional<MachineCommand>;
Q_DECLARE_METATYPE(Motion)

namespace {

std::vector<MachineCommand> Lit(Motion motion)
{
    return motion ? std::vector<MachineCommand>{*motion} : std::vector<MachineCommand>{};
}

QColor DarkColour()
{
    const TRGB c = ColorToRGB(clAppWorkSpace);
    return QColor(c.r, c.g, c.b);
}

} // namespace

class PanelCommandsTest : public QObject {
    Q_OBJECT

private slots:
    void eachButtonWritesItsCodeOnceAndLightsItsLamp_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("code");
        QTest::addColumn<Motion>("lamp");
        // Which command each button runs; its code comes from the product's own table, which
        // test_command_table checks against the board's wiring.
        using C = MachineCommand;
        const std::pair<const char*, MachineCommand> rows[] = {
            {"TraccionDerecha", C::TraccionDerecha}, {"TraccionIzquierda", C::TraccionIzquierda},
            {"Adelante", C::Adelante},               {"Atras", C::Atras},
            {"SubirBrazo", C::SubirBrazo},           {"BajarBrazo", C::BajarBrazo},
            {"AbreGarra", C::AbreGarra},             {"CierraGarra", C::CierraGarra},
            {"BitBtn1", C::Paro}, {"BitBtn2", C::Paro}, {"BitBtn3", C::Paro}, {"BitBtn4", C::Paro},
            {"BitBtn5", C::Paro}, {"BitBtn6", C::Paro}, {"BitBtn7", C::Paro}, {"Paro", C::Paro},
        };
        for (const auto& [button, command] : rows)
            QTest::newRow(button) << button << int(CodeOf(command)) << (IsMotion(command) ? Motion(command) : std::nullopt);
    }

    void aLampIsDrawnAsALitOrDarkCircle()
    {
        ConsoleFixture console;
        console.Click("Adelante");
        const QImage window = console.Window()->grab().toImage();
        for (const LampPair& pair : LampPairs) {
            QWidget* circle = console.Widget(std::string(pair.circle));
            const QPoint topLeft = circle->mapTo(console.Window(), QPoint(0, 0));
            // The circle is 20 across, centred in its box: its middle pixels are at 9 and 10.
            const int cx = topLeft.x() + circle->width() / 2;
            const int cy = topLeft.y() + circle->height() / 2;
            const std::string name(pair.circle);
            const QColor fill = pair.motion == MachineCommand::Adelante ? QColor(Qt::red) : DarkColour();
            QVERIFY2(window.pixelColor(cx, cy) == fill, name.c_str());
            // A 5-pixel black outline round a fill 10 across.
            for (const QPoint& step : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                QVERIFY2(window.pixelColor(QPoint(cx, cy) + 4 * step - (step.x() + step.y() > 0 ? step : QPoint())) == fill,
                         name.c_str());
                QVERIFY2(window.pixelColor(QPoint(cx, cy) + 7 * step) == QColor(Qt::black), name.c_str());
            }
            // Nothing of the lamp beyond 20 pixels across, even in a tall box.
            auto ofLamp = [&](int x, int y) {
                const QColor c = window.pixelColor(x, y);
                return c == QColor(Qt::black) || c == fill;
            };
            QVERIFY2(!ofLamp(cx, cy - 11) && !ofLamp(cx, cy + 11), name.c_str());
            QVERIFY2(ofLamp(cx, cy - 10) && ofLamp(cx, cy + 9), name.c_str());
            int across = 0;
            for (int x = topLeft.x() - 3; x < topLeft.x() + circle->width() + 3; ++x)
                across += ofLamp(x, cy);
            QVERIFY2(across == 20, (name + " is " + std::to_string(across) + " across").c_str());
        }
    }

    void aNewMotionReplacesTheLastInOneWrite()
    {
        ConsoleFixture console;
        console.Click("Adelante");
        console.Click("Atras");
        QCOMPARE(console.port.Values(), (std::vector<std::uint16_t>{0x33, 0x3C}));
        QCOMPARE(console.LitLamps(), Lit(MachineCommand::Atras));
        QCOMPARE(console.form->LampOf(MachineCommand::Adelante).text->Text(), std::string("OFF"));
    }

    void theSameButtonTwiceWritesTwice()
    {
        ConsoleFixture console;
        console.Click("SubirBrazo");
        console.Click("SubirBrazo");
        console.Click("Paro");
        console.Click("BitBtn6");
        QCOMPARE(console.port.Values(), (std::vector<std::uint16_t>{0x4C, 0x4C, 0, 0}));
        QVERIFY(console.LitLamps().empty());
    }

    void aFailedWriteMovesNoLampAndTheNextPressWorks_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<Motion>("lampAfterRetry");
        QTest::newRow("motion") << "Atras" << Motion(MachineCommand::Atras);
        QTest::newRow("stop") << "BitBtn3" << Motion();
    }

    void aFailedWriteMovesNoLampAndTheNextPressWorks()
    {
        QFETCH(QString, button);
        QFETCH(Motion, lampAfterRetry);
        ConsoleFixture console;
        MessageBoxWatcher boxes;
        console.Click("Adelante");
        console.port.failing.insert(console.port.attempts + 1);
        console.Click(button.toStdString());
        QCOMPARE(boxes.texts, QStringList{"Fallo de escritura simulado en el puerto de prueba."});
        QCOMPARE(console.port.Values(), std::vector<std::uint16_t>{0x33});
        QCOMPARE(console.LitLamps(), Lit(MachineCommand::Adelante)); // the lamp still tells the truth

        console.Click(button.toStdString());
        QCOMPARE(boxes.texts.size(), 1);
        QCOMPARE(console.port.Values().back(), std::uint16_t(CodeOf(lampAfterRetry.value_or(MachineCommand::Paro))));
        QCOMPARE(console.LitLamps(), Lit(lampAfterRetry));
    }

    void spaceRightAfterStartRunsRightTraction()
    {
        ConsoleFixture console;
        QCOMPARE(console.form->ActiveControl()->Name(), std::string("TraccionDerecha"));
        QTest::keyClick(console.Window()->focusWidget(), Qt::Key_Space);
        QCOMPARE(console.port.Values(), std::vector<std::uint16_t>{0x23});
        QCOMPARE(console.LitLamps(), Lit(MachineCommand::TraccionDerecha));
    }

    void keysOnTheFocusedButton_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("runs");
        QTest::newRow("Space") << int(Qt::Key_Space) << int(Qt::NoModifier) << true;
        QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier) << true;
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << true;
        QTest::newRow("Esc") << int(Qt::Key_Escape) << int(Qt::NoModifier) << false;
        QTest::newRow("Alt+A, no accelerator") << int(Qt::Key_A) << int(Qt::AltModifier) << false;
        QTest::newRow("Alt+S, no accelerator") << int(Qt::Key_S) << int(Qt::AltModifier) << false;
        QTest::newRow("Alt+T, no accelerator") << int(Qt::Key_T) << int(Qt::AltModifier) << false;
    }

    void keysOnTheFocusedButton()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, runs);
        ConsoleFixture console;
        QWidget* adelante = console.Widget("Adelante");
        adelante->setFocus();
        QTRY_VERIFY(adelante->hasFocus());
        QTest::keyClick(adelante, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(console.port.Values(), runs ? std::vector<std::uint16_t>{0x33} : std::vector<std::uint16_t>{});
        QCOMPARE(console.LitLamps(), runs ? Lit(MachineCommand::Adelante) : Lit(std::nullopt));
    }

    void aHeldEnterRunsOnce()
    {
        ConsoleFixture console;
        QWidget* focused = console.Window()->focusWidget();
        QKeyEvent first(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(focused, &first);
        QApplication::sendEvent(focused, &repeat);
        QApplication::sendEvent(focused, &repeat);
        QCOMPARE(console.port.Values(), std::vector<std::uint16_t>{0x23});
    }

    void closingWritesAllOff()
    {
        ConsoleFixture console;
        console.Click("AbreGarra");
        console.form->Close();
        QCOMPARE(console.port.Values(), (std::vector<std::uint16_t>{0x8C, 0}));
        QVERIFY(!console.form->Visible());
        QCOMPARE(Application->ExitCode(), 0);
    }

    void aFailedAllOffAtCloseIsShownTheWindowClosesAndTheStatusIsFailure()
    {
        ConsoleFixture console;
        MessageBoxWatcher boxes;
        console.port.failing.insert(1);
        console.form->Close();
        QCOMPARE(boxes.texts.size(), 1);
        QVERIFY(!console.form->Visible());
        QCOMPARE(Application->ExitCode(), 1);
        Application->SetExitCode(0);
    }
};

CONSOLE_TEST_MAIN(PanelCommandsTest)
#include "test_panel_commands.moc"
