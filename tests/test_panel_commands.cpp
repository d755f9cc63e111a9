// Pressing the console's buttons: each writes its code once and only then moves the lamp; a
// write that fails moves nothing; and the keyboard runs the focused button as a click would.

#include "FakeSystemCalls.h"
#include "support/ConsoleFixture.h"
#include "support/KeptFakePort.h"
#include "support/ConsoleTestMain.h"
#include "support/MessageBoxWatcher.h"
#include "toolkit/qt/ErrorBox.h"
#include "toolkit/qt/Widgets.h"

#include <QAccessible>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

#include <chrono>

using Motion = std::optional<MachineCommand>;
Q_DECLARE_METATYPE(Motion)

namespace {

std::vector<MachineCommand> Lit(Motion motion)
{
    return motion ? std::vector<MachineCommand>{*motion} : std::vector<MachineCommand>{};
}

// What the console tells a screen reader of its own accord: each notification that appears, by
// the name its accessible interface gives, in the role that interface gives. Qt tells the tools
// of an object that appears as it shows it; without a tool running (as here) it tells nothing,
// so the showing itself is what is watched.
class ToldToScreenReader : public QObject {
public:
    ToldToScreenReader() { QCoreApplication::instance()->installEventFilter(this); }

    // Runs what the event loop holds, so that nothing queued is left untold.
    QStringList All()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        return told;
    }

    QStringList told;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && dynamic_cast<NotificationWidget*>(watched)) {
            QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(watched);
            if (shown && shown->role() == QAccessible::Notification)
                told << shown->text(QAccessible::Name);
            else
                told << "(not a notification)";
            const auto* widget = static_cast<QWidget*>(watched);
            if (widget->focusPolicy() != Qt::NoFocus || !widget->testAttribute(Qt::WA_TransparentForMouseEvents))
                told << "(takes the focus or the mouse)";
        }
        return false;
    }
};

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
        QCOMPARE(console.port.Values(), CodesOf({MachineCommand::Adelante, MachineCommand::Atras}));
        QCOMPARE(console.LitLamps(), Lit(MachineCommand::Atras));
        QCOMPARE(console.form->LampOf(MachineCommand::Adelante).text->Text(), std::string("OFF"));
    }

    // A screen reader presents a name change only where the focus is, and the focus is on the
    // button pressed: each lamp's change is told as one notification per command, of the lamps
    // that changed alone (none at start, none for a stop with nothing running), and the focus
    // stays on the button.
    void aLampsChangeIsToldOnceWhereverTheFocusIs_data()
    {
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<int>("failingPress"); // 1-based; 0: none fails
        QTest::addColumn<QStringList>("told");
        QTest::newRow("start") << QStringList{} << 0 << QStringList{};
        QTest::newRow("a motion") << QStringList{"Adelante"} << 0 << QStringList{"Piloto avance adelante: ON"};
        QTest::newRow("another motion, the lit one first")
            << QStringList{"Atras", "TraccionDerecha"} << 0
            << QStringList{"Piloto avance atrás: ON", "Piloto tracción derecha: ON. Piloto avance atrás: OFF"};
        QTest::newRow("a stop says the one lamp it darkens")
            << QStringList{"CierraGarra", "BitBtn5"} << 0
            << QStringList{"Piloto cerrar garra: ON", "Piloto cerrar garra: OFF"};
        QTest::newRow("what changes nothing says nothing")
            << QStringList{"Paro", "SubirBrazo", "SubirBrazo", "BitBtn1", "BitBtn2"} << 0
            << QStringList{"Piloto subir brazo: ON", "Piloto subir brazo: OFF"};
        QTest::newRow("a failed write says nothing")
            << QStringList{"Adelante", "Atras", "BitBtn3"} << 2
            << QStringList{"Piloto avance adelante: ON", "Piloto avance adelante: OFF"};
    }

    void aLampsChangeIsToldOnceWhereverTheFocusIs()
    {
        QFETCH(QStringList, buttons);
        QFETCH(int, failingPress);
        QFETCH(QStringList, told);
        ToldToScreenReader reader;
        ConsoleFixture console;
        QCOMPARE(reader.All(), QStringList{});
        for (int i = 0; i < buttons.size(); ++i) {
            if (i + 1 == failingPress) {
                console.port.failing.insert(console.port.attempts + 1);
                QTimer::singleShot(0, [] {
                    if (ErrorBox* box = ErrorBox::Open())
                        box->close();
                });
            }
            console.Click(buttons[i].toStdString());
            QCOMPARE(QApplication::focusWidget(), console.Widget(buttons[i].toStdString()));
        }
        QCOMPARE(reader.All(), told);
    }

    void theSameButtonTwiceWritesTwice()
    {
        ConsoleFixture console;
        console.Click("SubirBrazo");
        console.Click("SubirBrazo");
        console.Click("Paro");
        console.Click("BitBtn6");
        QCOMPARE(console.port.Values(), CodesOf({MachineCommand::SubirBrazo, MachineCommand::SubirBrazo, MachineCommand::Paro,
                                                 MachineCommand::Paro}));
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
        QCOMPARE(console.port.Values(), CodesOf({MachineCommand::Adelante}));
        QCOMPARE(console.LitLamps(), Lit(MachineCommand::Adelante)); // the lamp still shows what the port holds

        console.Click(button.toStdString());
        QCOMPARE(boxes.texts.size(), 1);
        QCOMPARE(console.port.Values().back(), std::uint16_t(CodeOf(lampAfterRetry.value_or(MachineCommand::Paro))));
        QCOMPARE(console.LitLamps(), Lit(lampAfterRetry));
    }

    // A write the port does not hold is a failed write like any other: the box names what was
    // seen, and the lamps keep showing what the port holds. On both ways to the port.
    void aWriteThePortDoesNotHoldMovesNoLamp_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("seen");
        QTest::newRow("ppdev, deaf") << "ppdev" << "deaf" << "no ha tomado el byte: tiene 0x33 en lugar de 0x3C";
        QTest::newRow("ppdev, nothing answers") << "ppdev" << "nothing" << "no responde ningún puerto paralelo";
        QTest::newRow("direct, deaf") << "direct" << "deaf" << "no ha tomado el byte: tiene 0x33 en lugar de 0x3C";
        QTest::newRow("direct, another writer") << "direct" << "other" << "otro programa o controlador ha escrito";
    }

    void aWriteThePortDoesNotHoldMovesNoLamp()
    {
        QFETCH(QString, way);
        QFETCH(QString, fault);
        QFETCH(QString, seen);
        ConsoleFixture console;
        FakeSystemCalls system;
        if (way == "ppdev") {
            system.files["/proc/sys/dev/parport/parport0/base-addr"] = "888\t1912\n";
            system.nodes.insert("/dev/parport0");
        }
        KeptFakePort kept(system);
        ScopedRelayPortReplacement seam(kept);
        MessageBoxWatcher boxes;
        console.Click("Adelante");
        QCOMPARE(console.LitLamps(), Lit(MachineCommand::Adelante));
        if (fault == "deaf")
            system.deaf = true;
        else if (fault == "nothing")
            system.nothingAnswers = true;
        else
            system.dataRegister = 0x41;
        console.Click("Atras");
        QCOMPARE(boxes.texts.size(), 1);
        QVERIFY2(boxes.texts.front().startsWith("No se ha puesto en marcha el avance hacia atrás: "), qPrintable(boxes.texts.front()));
        QVERIFY2(boxes.texts.front().contains(seen), qPrintable(boxes.texts.front()));
        QCOMPARE(console.LitLamps(), Lit(MachineCommand::Adelante));
    }

    void spaceRightAfterStartRunsRightTraction()
    {
        ConsoleFixture console;
        QCOMPARE(console.form->ActiveControl()->Name(), std::string("TraccionDerecha"));
        QTest::keyClick(console.Window()->focusWidget(), Qt::Key_Space);
        QCOMPARE(console.port.Values(), CodesOf({MachineCommand::TraccionDerecha}));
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
        QCOMPARE(console.port.Values(), runs ? CodesOf({MachineCommand::Adelante}) : std::vector<std::uint16_t>{});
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
        QCOMPARE(console.port.Values(), CodesOf({MachineCommand::TraccionDerecha}));
    }

    void pauseStopsFromAnywhereOncePerPress_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("on a motion button") << "Adelante";
        QTest::newRow("on a stop") << "BitBtn1";
        QTest::newRow("on Salir") << "Salir";
        QTest::newRow("on a lamp's text") << "Label7";
        QTest::newRow("on a group box") << "GroupBox2";
        QTest::newRow("on the window") << "";
        QTest::newRow("in an open message box") << "box";
    }

    void pauseStopsFromAnywhereOncePerPress()
    {
        QFETCH(QString, where);
        ConsoleFixture console;
        console.Click("Adelante");
        QWidget* target = console.Window();
        if (where == "box") {
            // A motion that did not reach the relays leaves its message open.
            console.port.failing.insert(console.port.attempts + 1);
            console.Click("Atras");
            QVERIFY(ErrorBox::Open());
            target = ErrorBox::Open();
        } else if (!where.isEmpty()) {
            target = console.Widget(where.toStdString());
        }
        console.port.Clear();
        auto send = [&](QEvent::Type type, bool repeat) {
            QKeyEvent key(type, Qt::Key_Pause, Qt::NoModifier, QString(), repeat);
            QApplication::sendEvent(target, &key);
        };
        // On the press, before any release; the repeats of a held key and the release add nothing.
        send(QEvent::KeyPress, false);
        QCOMPARE(console.port.Values(), std::vector<std::uint16_t>{0});
        QVERIFY(console.LitLamps().empty());
        send(QEvent::KeyPress, true);
        send(QEvent::KeyPress, true);
        send(QEvent::KeyRelease, false);
        QCOMPARE(console.port.Values(), std::vector<std::uint16_t>{0});
        // A press that went through ends what an open box told of, as a stop button's does.
        QVERIFY(!ErrorBox::Open());
        send(QEvent::KeyPress, false);
        QCOMPARE(console.port.Values(), (std::vector<std::uint16_t>{0, 0}));
    }

    void pauseStopsWhileTheLastMessageIsOpen()
    {
        // The all-off at close failed: the message that the console ends is open, and Pause
        // still stops, as the stop buttons do, and the message then says so.
        ConsoleFixture console;
        MessageBoxWatcher boxes(400);
        console.Click("SubirBrazo");
        console.port.Clear();
        console.port.failing.insert(1);
        QTimer::singleShot(100, [] {
            if (ErrorBox* box = ErrorBox::Open()) {
                QKeyEvent key(QEvent::KeyPress, Qt::Key_Pause, Qt::NoModifier);
                QApplication::sendEvent(box, &key);
            }
        });
        console.form->Close();
        QCOMPARE(console.port.Values(), std::vector<std::uint16_t>{0});
        QCOMPARE(boxes.texts.size(), 2);
        QVERIFY2(boxes.texts.back().startsWith("El PARO ha llegado al puerto"), qPrintable(boxes.texts.back()));
        Application->SetExitCode(0);
    }

    void closingWritesAllOff()
    {
        ConsoleFixture console;
        console.Click("AbreGarra");
        console.form->Close();
        QCOMPARE(console.port.Values(), (std::vector<std::uint16_t>{CodeOf(MachineCommand::AbreGarra), 0}));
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

    // A click whose event waited more than a second for its turn: a motion's is dropped with one
    // box for the whole storm, a stop's always runs, and a fresh click runs and closes the box.
    void aLateMotionIsDroppedAndAStopAlwaysRuns()
    {
        // Last of the suite: the clocks' difference it teaches the console would make the time
        // stamps of the test library's own events, which start near 0, look old.
        ConsoleFixture console;
        // Time stamps on a clock of their own, as the window system's: a fresh click first gives
        // the clocks' difference.
        const auto start = std::chrono::steady_clock::now();
        const auto stamp = [&](int lateMs) {
            const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
            return quint64(0x40000000u + since.count() - lateMs);
        };
        const auto click = [&](const char* name, int lateMs) {
            QWidget* button = console.Widget(name);
            const QPointF at = QPointF(button->rect().center());
            QMouseEvent press(QEvent::MouseButtonPress, at, button->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
            press.setTimestamp(stamp(lateMs));
            QApplication::sendEvent(button, &press);
            QMouseEvent release(QEvent::MouseButtonRelease, at, button->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, {});
            release.setTimestamp(stamp(lateMs));
            QApplication::sendEvent(button, &release);
        };
        click("Adelante", 0);
        QCOMPARE(console.port.Values(), CodesOf({MachineCommand::Adelante}));
        QVERIFY(!ErrorBox::Open());
        for (int i = 0; i < 3; ++i)
            click("Atras", 1500);
        QCOMPARE(console.port.Values(), CodesOf({MachineCommand::Adelante}));
        QCOMPARE(console.LitLamps(), Lit(MachineCommand::Adelante));
        QVERIFY(ErrorBox::Open());
        QVERIFY(ErrorBox::Open()->Message().contains("No se ha ejecutado la orden «Avance Atrs.»"));
        // Told once: a later late click does not bring the box back once dismissed.
        ErrorBox::CloseOpen();
        click("SubirBrazo", 1500);
        QVERIFY(!ErrorBox::Open());
        click("Paro", 5000);
        QCOMPARE(console.port.Values(), CodesOf({MachineCommand::Adelante, MachineCommand::Paro}));
        QVERIFY(console.LitLamps().empty());
        // Just within the second, and fresh again: both run.
        click("Atras", 800);
        click("SubirBrazo", 0);
        QCOMPARE(console.port.Values(), CodesOf({MachineCommand::Adelante, MachineCommand::Paro, MachineCommand::Atras,
                                                 MachineCommand::SubirBrazo}));
    }
};

CONSOLE_TEST_MAIN(PanelCommandsTest)
#include "test_panel_commands.moc"
