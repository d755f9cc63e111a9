// The wiring check: its summary over wiring maps, and its window walked through on a recording
// port, where no write ever has more than one bit set and a failed write moves nothing on.

#include "support/ConsoleTestMain.h"
#include "support/TestPorts.h"

#include "panel/Unit1.h"
#include "relay/PortSeam.h"
#include "toolkit/FormLayout.h"
#include "toolkit/qt/Native.h"
#include "wiring/MotionCaptions.h"
#include "wiring/Prueba.h"
#include "wiring/WiringSummary.h"

#include <QKeyEvent>
#include <QTest>

#include <memory>

Q_DECLARE_METATYPE(WiringMap)

namespace {

WiringMap Right()
{
    WiringMap map;
    for (int line = 0; line < kDataLines; ++line)
        map[line] = line + 1;
    return map;
}

WiringMap With(std::initializer_list<std::pair<int, std::optional<int>>> changes)
{
    WiringMap map = Right();
    for (const auto& [line, relay] : changes)
        map[line] = relay;
    return map;
}

QStringList Strings(const std::vector<std::string>& lines)
{
    QStringList list;
    for (const std::string& line : lines)
        list << QString::fromStdString(line);
    return list;
}

// The check's window, created and shown as at start-up, on a recording port.
struct CheckFixture {
    RecordingPort port;
    ScopedRelayPortReplacement seam{port};
    std::unique_ptr<TPrueba> form;

    CheckFixture()
    {
        form = std::make_unique<TPrueba>();
        form->DoCreate();
        form->Show();
        if (!QTest::qWaitForWindowExposed(WidgetOf(*form)))
            qWarning("the check's window was not shown");
    }

    void Click(const std::string& name) const
    {
        QWidget* button = WidgetOf(*form->FindComponent(name));
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }

    bool Enabled(const std::string& name) const { return form->Component<TBitBtn>(name).Enabled(); }
    std::string Text(const std::string& label) const { return form->Component<TLabel>(label).Text(); }
};

} // namespace

class WiringTest : public QObject {
    Q_OBJECT

private slots:
    void theSummarySaysWhatIsWrong_data()
    {
        QTest::addColumn<WiringMap>("found");
        QTest::addColumn<QStringList>("faults");
        QTest::addColumn<QStringList>("consequences");
        QTest::newRow("correct") << Right() << QStringList{"Cableado correcto"} << QStringList{};
        // Crossed within one direction pair: every motion still energises the same relays.
        QTest::newRow("D2 and D3 crossed")
            << With({{2, 4}, {3, 3}})
            << QStringList{"D2 (patilla 4) activa RL4 y D3 (patilla 5) activa RL3: están cruzados"}
            << QStringList{"Cada orden de la consola activaría los mismos relés que con el cableado correcto."};
        // Crossed across the pairs: each motion puts both direction pairs on together.
        QTest::newRow("D1 and D2 crossed")
            << With({{1, 3}, {2, 2}})
            << QStringList{"D1 (patilla 3) activa RL3 y D2 (patilla 4) activa RL2: están cruzados"}
            << QStringList{
                   "«Traccion Der.» (RL1, RL2 y RL6) activaría RL1, RL3 y RL6: los dos pares de sentido a la vez",
                   "«Traccion Izq.» (RL1, RL2 y RL5) activaría RL1, RL3 y RL5: los dos pares de sentido a la vez",
                   "«Avance Adel.» (RL1, RL2, RL5 y RL6) activaría RL1, RL3, RL5 y RL6: los dos pares de sentido a la vez",
                   "«Avance Atrs.» (RL3, RL4, RL5 y RL6) activaría RL2, RL4, RL5 y RL6: los dos pares de sentido a la vez",
                   "«Arriba Brazo» (RL3, RL4 y RL7) activaría RL2, RL4 y RL7: los dos pares de sentido a la vez",
                   "«Abajo Brazo» (RL1, RL2 y RL7) activaría RL1, RL3 y RL7: los dos pares de sentido a la vez",
                   "«Abrir Garra» (RL3, RL4 y RL8) activaría RL2, RL4 y RL8: los dos pares de sentido a la vez",
                   "«CierraGarra» (RL1, RL2 y RL8) activaría RL1, RL3 y RL8: los dos pares de sentido a la vez"};
        QTest::newRow("dead line")
            << With({{5, std::nullopt}})
            << QStringList{"D5 (patilla 7) no activa ningún relé: debería activar RL6"}
            << QStringList{"«Traccion Der.» (RL1, RL2 y RL6) activaría RL1 y RL2",
                           "«Avance Adel.» (RL1, RL2, RL5 y RL6) activaría RL1, RL2 y RL5, como «Traccion Izq.»",
                           "«Avance Atrs.» (RL3, RL4, RL5 y RL6) activaría RL3, RL4 y RL5"};
        QTest::newRow("wrong relay")
            << With({{4, 7}})
            << QStringList{"D4 (patilla 6) activa RL7 en vez de RL5", "RL7 lo activan D4 (patilla 6) y D6 (patilla 8)",
                           "Ninguna línea activa RL5"}
            << QStringList{"«Traccion Izq.» (RL1, RL2 y RL5) activaría RL1, RL2 y RL7, como «Abajo Brazo»",
                           "«Avance Adel.» (RL1, RL2, RL5 y RL6) activaría RL1, RL2, RL6 y RL7",
                           "«Avance Atrs.» (RL3, RL4, RL5 y RL6) activaría RL3, RL4, RL6 y RL7"};
        QTest::newRow("a crossed pair and a dead line")
            << With({{6, 8}, {7, 7}, {0, std::nullopt}})
            << QStringList{"D6 (patilla 8) activa RL8 y D7 (patilla 9) activa RL7: están cruzados",
                           "D0 (patilla 2) no activa ningún relé: debería activar RL1"}
            << QStringList{"«Traccion Der.» (RL1, RL2 y RL6) activaría RL2 y RL6",
                           "«Traccion Izq.» (RL1, RL2 y RL5) activaría RL2 y RL5",
                           "«Avance Adel.» (RL1, RL2, RL5 y RL6) activaría RL2, RL5 y RL6",
                           "«Arriba Brazo» (RL3, RL4 y RL7) activaría RL3, RL4 y RL8, como «Abrir Garra»",
                           "«Abajo Brazo» (RL1, RL2 y RL7) activaría RL2 y RL8",
                           "«Abrir Garra» (RL3, RL4 y RL8) activaría RL3, RL4 y RL7, como «Arriba Brazo»",
                           "«CierraGarra» (RL1, RL2 y RL8) activaría RL2 y RL7"};
        QTest::newRow("two lines on one relay, two relays on none")
            << With({{1, 1}, {2, 1}, {3, std::nullopt}})
            << QStringList{"D1 (patilla 3) activa RL1 en vez de RL2", "D2 (patilla 4) activa RL1 en vez de RL3",
                           "D3 (patilla 5) no activa ningún relé: debería activar RL4",
                           "RL1 lo activan D0 (patilla 2), D1 (patilla 3) y D2 (patilla 4)",
                           "Ninguna línea activa RL2 y RL3"}
            << QStringList{"«Traccion Der.» (RL1, RL2 y RL6) activaría RL1 y RL6",
                           "«Traccion Izq.» (RL1, RL2 y RL5) activaría RL1 y RL5",
                           "«Avance Adel.» (RL1, RL2, RL5 y RL6) activaría RL1, RL5 y RL6",
                           "«Avance Atrs.» (RL3, RL4, RL5 y RL6) activaría RL1, RL5 y RL6",
                           "«Arriba Brazo» (RL3, RL4 y RL7) activaría RL1 y RL7",
                           "«Abajo Brazo» (RL1, RL2 y RL7) activaría RL1 y RL7",
                           "«Abrir Garra» (RL3, RL4 y RL8) activaría RL1 y RL8",
                           "«CierraGarra» (RL1, RL2 y RL8) activaría RL1 y RL8"};
        QTest::newRow("nothing reaches the board")
            << WiringMap{}
            << QStringList{"Ninguna línea activa ningún relé: compruebe la alimentación de la placa de relés y el cable"}
            << QStringList{"«Traccion Der.» (RL1, RL2 y RL6) no activaría ningún relé",
                           "«Traccion Izq.» (RL1, RL2 y RL5) no activaría ningún relé",
                           "«Avance Adel.» (RL1, RL2, RL5 y RL6) no activaría ningún relé",
                           "«Avance Atrs.» (RL3, RL4, RL5 y RL6) no activaría ningún relé",
                           "«Arriba Brazo» (RL3, RL4 y RL7) no activaría ningún relé",
                           "«Abajo Brazo» (RL1, RL2 y RL7) no activaría ningún relé",
                           "«Abrir Garra» (RL3, RL4 y RL8) no activaría ningún relé",
                           "«CierraGarra» (RL1, RL2 y RL8) no activaría ningún relé"};
    }

    void theSummarySaysWhatIsWrong()
    {
        QFETCH(WiringMap, found);
        QFETCH(QStringList, faults);
        QFETCH(QStringList, consequences);
        const WiringSummary summary = Summarize(found);
        QCOMPARE(Strings(summary.faults), faults);
        QCOMPARE(Strings(summary.consequences), consequences);
        QCOMPARE(summary.correct, faults == QStringList{"Cableado correcto"});
        QCOMPARE(summary.map.size(), std::size_t(kDataLines));
    }

    void theMapGivesEveryLineItsPinAndRelay()
    {
        const WiringSummary summary = Summarize(With({{2, 4}, {5, std::nullopt}}));
        QCOMPARE(Strings(summary.map), (QStringList{
                                           "D0 (patilla 2): RL1, correcto",
                                           "D1 (patilla 3): RL2, correcto",
                                           "D2 (patilla 4): RL4, debería ser RL3",
                                           "D3 (patilla 5): RL4, correcto",
                                           "D4 (patilla 6): RL5, correcto",
                                           "D5 (patilla 7): ningún relé, debería ser RL6",
                                           "D6 (patilla 8): RL7, correcto",
                                           "D7 (patilla 9): RL8, correcto",
                                       }));
        const QString text = QString::fromStdString(summary.Text());
        QVERIFY(text.startsWith("D2 (patilla 4) activa RL4 en vez de RL3\n"));
        QVERIFY(text.contains("\nMapa del cableado:\n    D0 (patilla 2): RL1, correcto\n"));
        QVERIFY(text.contains("\nLo que harían las órdenes de la consola:\n"));
    }

    void aStepEnergisesOneLineOnly()
    {
        for (int line = 0; line < kDataLines; ++line)
            QCOMPARE(int(LineBit(line)), 1 << line);
        for (int line : {-1, 8, 100})
            QVERIFY_THROWS_EXCEPTION(Exception, LineBit(line));
    }

    void theMotionsAreNamedAsTheConsolesButtons()
    {
        for (const ControlSpec& row : TfsLayout().controls) {
            if (row.onClick.empty() || row.caption.empty() || row.name == "Salir")
                continue;
            QString caption = QString::fromUtf8(row.caption.data(), int(row.caption.size())).simplified();
            const auto motion = [&]() -> std::optional<MachineCommand> {
                for (const CommandEntry& entry : CommandTable)
                    if (entry.name == row.name)
                        return entry.command;
                return std::nullopt;
            }();
            QVERIFY2(motion, row.name.data());
            QCOMPARE(QString::fromUtf8(MotionCaption(*motion).data(), int(MotionCaption(*motion).size())), caption);
        }
    }

    void walkingTheEightLinesGivesTheSummary_data()
    {
        QTest::addColumn<WiringMap>("board");
        QTest::newRow("correct") << Right();
        QTest::newRow("crossed") << With({{2, 4}, {3, 3}});
        QTest::newRow("dead line") << With({{5, std::nullopt}});
    }

    void walkingTheEightLinesGivesTheSummary()
    {
        QFETCH(WiringMap, board);
        CheckFixture check;
        QCOMPARE(check.port.Values(), (std::vector<std::uint16_t>{0}));
        QVERIFY(!check.Enabled("RL1") && !check.Enabled("Ninguno") && !check.Enabled("Anterior"));
        // A button that cannot be pressed now looks so.
        const QPalette palette = WidgetOf(*check.form->FindComponent("RL1"))->palette();
        QVERIFY(palette.color(QPalette::Disabled, QPalette::ButtonText) != palette.color(QPalette::Active, QPalette::ButtonText));
        std::vector<std::uint16_t> expected{0};
        for (int line = 0; line < kDataLines; ++line) {
            QCOMPARE(QString::fromStdString(check.Text("Paso")).left(12), QString("Paso %1 de 8:").arg(line + 1));
            // An answer before the line is on does nothing.
            check.Click("RL1");
            check.Click("Activar");
            expected.push_back(std::uint16_t(1 << line));
            QCOMPARE(check.port.Values(), expected);
            QVERIFY(check.form->LineEnergised() && !check.Enabled("Activar") && check.Enabled("Ninguno"));
            // A second press while it is on writes nothing more.
            check.Click("Activar");
            check.Click(board[line] ? "RL" + std::to_string(*board[line]) : std::string("Ninguno"));
            expected.push_back(0);
            QCOMPARE(check.port.Values(), expected);
        }
        QCOMPARE(check.form->Step(), kDataLines);
        QCOMPARE(check.form->Answers(), board);
        QCOMPARE(check.Text("Resultado"), Summarize(board).Text());
        QVERIFY(!check.Enabled("Activar"));
        for (const PortWrite& write : check.port.writes) {
            QCOMPARE(write.port, RelayPortAddress);
            QVERIFY((write.value & (write.value - 1)) == 0);
        }
    }

    void backRepeatAndStop()
    {
        CheckFixture check;
        check.port.Clear();
        check.Click("Activar");
        check.Click("RL1");
        check.Click("Activar");
        check.Click("Repetir");
        QCOMPARE(check.form->Step(), 1);
        QVERIFY(!check.form->LineEnergised());
        check.Click("Activar");
        check.Click("Anterior");
        QCOMPARE(check.form->Step(), 0);
        QVERIFY(!check.form->Answers()[0]);
        check.Click("Activar");
        check.Click("Apagar");
        QCOMPARE(check.port.Values(), (std::vector<std::uint16_t>{0x01, 0x00, 0x02, 0x00, 0x02, 0x00, 0x01, 0x00}));
        QCOMPARE(check.form->Step(), 0);
        QVERIFY(QString::fromStdString(check.Text("Estado")).startsWith("Prueba detenida"));
        // The stop acts on press, as the console's stops do.
        QVERIFY(check.form->Component<TBitBtn>("Apagar").ActsOnPress());
    }

    void aFailedWriteMovesNothingOn()
    {
        CheckFixture check;
        check.port.Clear();
        check.port.failing = {1};
        // The message box of the failure opens beside the window; it is closed with the window.
        check.Click("Activar");
        QVERIFY(!check.form->LineEnergised());
        check.Click("Activar");
        QVERIFY(check.form->LineEnergised());
        check.port.failing = {3};
        check.Click("RL1");
        // The line may still be on: the step stays, and the answer can be given again.
        QCOMPARE(check.form->Step(), 0);
        QVERIFY(check.form->LineEnergised() && check.Enabled("RL1"));
        check.Click("RL1");
        QCOMPARE(check.form->Step(), 1);
        QCOMPARE(check.port.Values(), (std::vector<std::uint16_t>{0x01, 0x00}));
    }

    void pauseSwitchesTheLineOffWhateverHasTheFocus()
    {
        // With a line on and the focus on an answer, Pause writes 0 on its press, once, and the
        // walk starts again as with "Apagar".
        CheckFixture check;
        check.Click("Activar");
        check.Click("RL1");
        check.Click("Activar");
        check.port.Clear();
        QWidget* answer = WidgetOf(*check.form->FindComponent("RL5"));
        answer->setFocus();
        for (bool repeat : {false, true, true}) {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_Pause, Qt::NoModifier, QString(), repeat);
            QApplication::sendEvent(answer, &key);
        }
        QCOMPARE(check.port.Values(), (std::vector<std::uint16_t>{0}));
        QVERIFY(!check.form->LineEnergised());
        QCOMPARE(check.form->Step(), 0);
    }

    void closingTheWindowSwitchesOff()
    {
        CheckFixture check;
        check.Click("Activar");
        check.port.Clear();
        TCloseAction action = caHide;
        check.form->FormClose(action);
        QCOMPARE(check.port.Values(), (std::vector<std::uint16_t>{0}));
        QCOMPARE(action, caHide);
    }
};

CONSOLE_TEST_MAIN(WiringTest)
#include "test_wiring.moc"
