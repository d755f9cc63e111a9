// The command codes against the wiring of the relay board: the codes themselves (the one literal
// copy of the table, which every other test takes from the product), and the rules
// that keep a code from driving two actuators or both halves of a direction pair.

#include "relay/CommandTable.h"
#include "support/Bytes.h"

#include <QTest>

class CommandTableTest : public QObject {
    Q_OBJECT

private slots:
    void codes_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("motion");
        QTest::newRow("TraccionDerecha") << int(MachineCommand::TraccionDerecha) << 0x23 << true;
        QTest::newRow("TraccionIzquierda") << int(MachineCommand::TraccionIzquierda) << 0x13 << true;
        QTest::newRow("Adelante") << int(MachineCommand::Adelante) << 0x33 << true;
        QTest::newRow("Atras") << int(MachineCommand::Atras) << 0x3C << true;
        QTest::newRow("SubirBrazo") << int(MachineCommand::SubirBrazo) << 0x4C << true;
        QTest::newRow("BajarBrazo") << int(MachineCommand::BajarBrazo) << 0x43 << true;
        QTest::newRow("AbreGarra") << int(MachineCommand::AbreGarra) << 0x8C << true;
        QTest::newRow("CierraGarra") << int(MachineCommand::CierraGarra) << 0x83 << true;
        QTest::newRow("Paro") << int(MachineCommand::Paro) << 0x00 << false;
    }

    void codes()
    {
        QFETCH(int, command);
        QFETCH(int, code);
        QFETCH(bool, motion);
        const auto c = MachineCommand(command);
        QCOMPARE(Byte(CodeOf(c)), Byte(code));
        QCOMPARE(IsMotion(c), motion);
        // The row's name is also the expected command name, so a row cannot be renamed freely.
        QCOMPARE(CommandName(c), std::string_view(QTest::currentDataTag()));
        // The way back from code to command also shows that no two commands share a code: the
        // lookup would give both rows the same command, and one would fail.
        QCOMPARE(CommandWithCode(RelayPattern(code)), std::optional(c));
    }

    void everyMotionTakesExactlyOneWholeDirectionPair()
    {
        for (const CommandEntry& entry : CommandTable) {
            if (!IsMotion(entry.command))
                continue;
            // The low four bits hold two pairs, 0x03 and 0x0C, and a motion must set both bits of
            // one and none of the other. Adelante, 0x33, gives 0x03 and 0; Atras, 0x3C, gives 0
            // and 0x0C. A code ending in 0x1 or 0xF would fail.
            const int pairA = entry.code & 0x03;
            const int pairB = entry.code & 0x0C;
            QVERIFY2((pairA == 0x03 && pairB == 0) || (pairA == 0 && pairB == 0x0C), entry.name.data());
        }
    }

    void noCodeDrivesTwoActuators()
    {
        for (const CommandEntry& entry : CommandTable) {
            // Either bit of 0x30 counts as traction, once: 0x13, 0x23 and 0x33 each give one
            // actuator. The stop, 0x00, must give none.
            const bool traction = entry.code & 0x30;
            const bool arm = entry.code & 0x40;
            const bool claw = entry.code & 0x80;
            QVERIFY2(int(traction) + int(arm) + int(claw) == (IsMotion(entry.command) ? 1 : 0), entry.name.data());
        }
    }

    void oppositeMotionsDifferOnlyInThePair()
    {
        const std::pair<MachineCommand, MachineCommand> opposites[] = {
            {MachineCommand::Adelante, MachineCommand::Atras},
            {MachineCommand::SubirBrazo, MachineCommand::BajarBrazo},
            {MachineCommand::AbreGarra, MachineCommand::CierraGarra},
        };
        // Equal high bits cancel out, so 0x0F means the same actuator with the pair swapped: 0x4C
        // ^ 0x43 = 0x0F. A difference in the actuator bits would leave something in the high half.
        for (const auto& [one, other] : opposites)
            QCOMPARE(Byte(CodeOf(one) ^ CodeOf(other)), Byte(0x0F));
    }

    void aValueThatIsNoCommandFailsLoudly()
    {
        // Not the stop's row, nor any other: a stray value is a fault the program must see.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, EntryOf(static_cast<MachineCommand>(99)));
        // A negative value tries the other end of the range, and shows that CodeOf passes the
        // exception on instead of returning some code.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, CodeOf(static_cast<MachineCommand>(-1)));
    }

    void aByteThatIsNoCommandHasNone()
    {
        // An unknown byte gives an empty optional, not an exception as an unknown command does.
        // 0x01 is half a pair and 0xFF sets every bit, so neither may be matched to a command that
        // merely shares bits with it.
        QCOMPARE(CommandWithCode(0x01), std::nullopt);
        QCOMPARE(CommandWithCode(0xFF), std::nullopt);
    }
};

QTEST_APPLESS_MAIN(CommandTableTest)
#include "test_command_table.moc"
