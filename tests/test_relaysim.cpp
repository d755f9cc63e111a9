// The simulated board's own pieces: the faults it can be told to show, what its window tells
// about the byte on the port and the console's end, and the preload its program runs with.

#include "BoardFaults.h"
#include "BoardPreload.h"
#include "BoardWindow.h"
#include "panel/Unit1.h"
#include "toolkit/FormLayout.h"
#include "wiring/Prueba.h"

#include "support/Bytes.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

namespace {

// This test is built the way the console is, so it tells whether the console needs the
// sanitizer's runtime ahead of the testbed's preload.
#ifdef __SANITIZE_ADDRESS__
constexpr bool kBuiltWithAddressSanitizer = true;
#else
// GCC predefines __SANITIZE_ADDRESS__ when compiling with -fsanitize=address. The rows below that
// inspect this very executable take this constant as their expected result, so they hold in both
// kinds of build.
constexpr bool kBuiltWithAddressSanitizer = false;
#endif

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus _data, so the two must be renamed together. Every run builds its own BoardFaults or
// BoardWindow, and nothing carries over from one row to the next.
class RelaySimTest : public QObject {
    Q_OBJECT

private slots:
    // The described column is what Describe() gives after the attempt to add the spec. A refused
    // spec must therefore leave the object as it was, which reads "none".
    void faults_data()
    {
        QTest::addColumn<QString>("spec");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("described");
        QTest::newRow("claim refused") << "claim-refused" << true << "claim-refused";
        QTest::newRow("busy") << "port-busy" << true << "port-busy";
        QTest::newRow("no node") << "no-node" << true << "no-node";
        QTest::newRow("no port") << "no-port" << true << "no-port";
        QTest::newRow("third write fails") << "write-fails=3" << true << "write-fails=3";
        QTest::newRow("gone from the second") << "gone-from=2" << true << "gone-from=2";
        // Writes and attempts are counted from 1, so 0 is refused rather than taken as a fault
        // that never comes.
        QTest::newRow("write 0 does not exist") << "write-fails=0" << false << "none";
        QTest::newRow("no number") << "gone-from=" << false << "none";
        QTest::newRow("away for the third and fourth") << "gone-between=3:4" << true << "gone-between=3:4";
        // Both ends of the range belong to it: 2:2 is one attempt, 3:4 is two.
        QTest::newRow("away for one attempt") << "gone-between=2:2" << true << "gone-between=2:2";
        QTest::newRow("back before it went") << "gone-between=4:3" << false << "none";
        QTest::newRow("no end") << "gone-between=3" << false << "none";
        QTest::newRow("no start") << "gone-between=:3" << false << "none";
        // The number must use up the whole text; stopping at the first non-digit would wrongly
        // accept this as write 2.
        QTest::newRow("trailing text") << "write-fails=2x" << false << "none";
        QTest::newRow("unknown") << "smoke" << false << "none";
        QTest::newRow("crossed pair") << "wiring=D2:RL4,D3:RL3" << true << "wiring=D2:RL4,D3:RL3";
        QTest::newRow("dead line") << "wiring=D5:none" << true << "wiring=D5:none";
        // D0 to RL1 is the normal wiring, so the spec is valid but leaves nothing to describe.
        QTest::newRow("wired right after all") << "wiring=D0:RL1" << true << "none";
        // Lines run from D0 to D7 and relays from RL1 to RL8, so D8 and RL9 are each one past the
        // end.
        QTest::newRow("no such line") << "wiring=D8:RL1" << false << "none";
        QTest::newRow("no such relay") << "wiring=D1:RL9" << false << "none";
        // One spec may not give a line two destinations.
        QTest::newRow("a line twice") << "wiring=D1:RL3,D1:RL4" << false << "none";
        QTest::newRow("empty wiring") << "wiring=" << false << "none";
        QTest::newRow("deaf from the third") << "deaf-from=3" << true << "deaf-from=3";
        QTest::newRow("deaf from nothing") << "deaf-from=" << false << "none";
        QTest::newRow("nothing at the address") << "empty" << true << "empty";
        QTest::newRow("another writer") << "other-writer=3:0x41" << true << "other-writer=3:0x41";
        // The byte may be written in decimal or hexadecimal, but the description is always
        // hexadecimal: 65 comes back as 0x41.
        QTest::newRow("another writer, decimal byte") << "other-writer=2:65" << true << "other-writer=2:0x41";
        // 0x141 is 321, above the 255 a byte can hold. It must be refused, not cut down to 0x41.
        QTest::newRow("another writer, byte too big") << "other-writer=2:0x141" << false << "none";
        QTest::newRow("another writer, no byte") << "other-writer=2" << false << "none";
        QTest::newRow("another writer, no write") << "other-writer=:0x41" << false << "none";
    }

    void faults()
    {
        QFETCH(QString, spec);
        QFETCH(bool, accepted);
        QFETCH(QString, described);
        BoardFaults faults;
        QCOMPARE(faults.Add(spec.toStdString()), accepted);
        QCOMPARE(QString::fromStdString(faults.Describe()), described);
    }

    // Faults pile up instead of replacing each other, and the description does not follow the
    // order of adding: write 4 goes in first, yet write 2 is listed first.
    void faultsAddUp()
    {
        BoardFaults faults;
        QVERIFY(faults.Add("write-fails=4") && faults.Add("write-fails=2") && faults.Add("gone-between=6:7"));
        QCOMPARE(QString::fromStdString(faults.Describe()), QString("write-fails=2, write-fails=4, gone-between=6:7"));
    }

    // In these masks bit n stands for line Dn on the input side and for relay RL(n+1) on the
    // output side. The first half checks the translation itself, the second half that the window
    // applies the same wiring.
    void aMiswiredBoardPullsInTheRelaysItsLinesReach()
    {
        BoardFaults faults;
        // With no wiring fault the byte passes through unchanged.
        QCOMPARE(Byte(faults.RelaysFor(0x33)), Byte(0x33));
        // The second wiring spec adds to the first, so the crossed pair stays in force beside the
        // dead line.
        QVERIFY(faults.Add("wiring=D2:RL4,D3:RL3") && faults.Add("wiring=D5:none"));
        QCOMPARE(QString::fromStdString(faults.Describe()), QString("wiring=D2:RL4,D3:RL3,D5:none"));
        // 0x04 is D2 alone, which now reaches RL4, bit 3, hence 0x08.
        QCOMPARE(Byte(faults.RelaysFor(0x04)), Byte(0x08));
        QCOMPARE(Byte(faults.RelaysFor(0x20)), Byte(0x00));
        // 0x3C raises D2, D3, D4 and D5. They reach RL4 (0x08), RL3 (0x04), RL5 (0x10) and
        // nothing, which adds up to 0x1C.
        QCOMPARE(Byte(faults.RelaysFor(0x3C)), Byte(0x1C));
        // LinesOf goes the other way and takes the relay's number counted from 1. RL6 was fed by
        // D5, now dead, so no line is left; RL3 is fed by D3, bit 3, hence 0x08.
        QCOMPARE(Byte(faults.LinesOf(6)), Byte(0x00));
        QCOMPARE(Byte(faults.LinesOf(3)), Byte(0x08));

        BoardWindow window(false);
        window.ShowWiring(faults);
        BoardState state;
        state.writes = 1;
        state.latch = 0x04;
        window.ShowState(state);
        // The latch holds only D2, so RL4 (n == 3) must be the one lamp lit; RL3, its usual relay,
        // must stay dark.
        for (int n = 0; n < 8; ++n)
            QCOMPARE(window.findChild<RelayLamp*>(QString("RL%1").arg(n + 1))->Energised(), n == 3);
        QCOMPARE(window.findChild<QLabel*>("lineOfRL4")->text(), QString("D2"));
        QCOMPARE(window.findChild<QLabel*>("lineOfRL6")->text(), QString("—"));
        QVERIFY(window.findChild<QLabel*>("notice")->text().contains("Cableado cambiado: D2 a RL4, D3 a RL3, D5 a ningún relé."));
    }

    void whenThePortIsAway_data()
    {
        QTest::addColumn<QString>("spec");
        QTest::addColumn<QList<int>>("away"); // of the attempts 1 to 8
        QTest::newRow("gone from the third") << "gone-from=3" << QList<int>{3, 4, 5, 6, 7, 8};
        QTest::newRow("away for the third and fourth") << "gone-between=3:4" << QList<int>{3, 4};
        QTest::newRow("away for the second only") << "gone-between=2:2" << QList<int>{2};
        QTest::newRow("a write that fails is no absence") << "write-fails=3" << QList<int>{};
    }

    void whenThePortIsAway()
    {
        QFETCH(QString, spec);
        QFETCH(QList<int>, away);
        BoardFaults faults;
        QVERIFY(faults.Add(spec.toStdString()));
        // Each attempt is checked both ways, so a port that is away too long fails the row just as
        // one that is never away.
        for (int attempt = 1; attempt <= 8; ++attempt)
            QCOMPARE(faults.GoneAt(attempt), away.contains(attempt));
    }

    void theWindowStandsBesideItsProgramWhollyOnTheScreen_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QString>("where");
        const QString console = "/usr/bin/control-grua";
        const QString check = "/usr/bin/control-grua-prueba";
        QTest::newRow("console, 1400x800: to the right") << console << QRect(0, 0, 1400, 800) << "right";
        QTest::newRow("console, 1920x1080: to the right") << console << QRect(0, 0, 1920, 1080) << "right";
        QTest::newRow("console, 1280x1024: below") << console << QRect(0, 0, 1280, 1024) << "below";
        QTest::newRow("console, 1024x768: below") << console << QRect(0, 0, 1024, 768) << "below";
        // This screen has no room beside or below the console, so overlap is allowed as long as
        // the board keeps to the lower part.
        QTest::newRow("console, 800x600: over the console's bottom") << console << QRect(0, 0, 800, 600) << "over";
        QTest::newRow("check, 1920x1080: to the right") << check << QRect(0, 0, 1920, 1080) << "right";
        QTest::newRow("check, 1280x1024: to the right") << check << QRect(0, 0, 1280, 1024) << "right";
        QTest::newRow("check, 1024x768: below") << check << QRect(0, 0, 1024, 768) << "below";
        QTest::newRow("check, 1024x768 with a taskbar: below") << check << QRect(0, 0, 1024, 738) << "below";
        // "on" matches none of the placement branches in the test; this row checks only that the
        // board fits on the screen at a usable size.
        QTest::newRow("check, 800x600: on the screen") << check << QRect(0, 0, 800, 600) << "on";
    }

    // The expected place is worked out from the program's own form layout, chosen by the end of
    // its name. Here window is the rectangle that program occupies, while window_ is the board's
    // window under test.
    void theWindowStandsBesideItsProgramWhollyOnTheScreen()
    {
        QFETCH(QString, program);
        QFETCH(QRect, screen);
        QFETCH(QString, where);
        const FormSpec& layout = program.endsWith("prueba") ? TPruebaLayout() : TfsLayout();
        const QRect window(layout.left, layout.top, layout.width, layout.height);
        BoardWindow window_(true, screen, program.toStdString());
        // The window is shown before it is measured, because frameGeometry() can include the
        // window manager's frame only once there is one.
        window_.show();
        const QRect board = window_.frameGeometry();
        const QString text = QString("%1,%2 %3x%4").arg(board.x()).arg(board.y()).arg(board.width()).arg(board.height());
        QVERIFY2(screen.contains(board), qPrintable(text));
        // expandedTo takes the larger of each dimension, so equality means the window is at least
        // as wide and as high as its minimum hint and was not squeezed to fit.
        QVERIFY2(window_.size().expandedTo(window_.minimumSizeHint()) == window_.size(), qPrintable(text));
        if (where == "right")
            QVERIFY2(board.left() > window.right() && board.top() == window.top(), qPrintable(text));
        if (where == "below")
            QVERIFY2(board.top() > window.bottom() && board.left() == window.left(), qPrintable(text));
        if (where == "over")
            QVERIFY2(board.intersects(window) && board.top() > window.center().y(), qPrintable(text));
        // It names the program it runs, and the connector's pins as the check does.
        QCOMPARE(window_.findChild<QLabel*>("console")->text(),
                 program.endsWith("prueba") ? QString("La prueba de cableado está en marcha.") : QString("La consola está en marcha."));
        // The search is for the bare letters "pin" in lower case, so a label with a longer word
        // containing them fails as well.
        for (QLabel* label : window_.findChildren<QLabel*>())
            QVERIFY2(!label->text().contains("pin"), qPrintable(label->text()));
    }

    void theWindowShowsTheByteOnThePort_data()
    {
        // The column is int because the hexadecimal literals in the rows are int, and Qt Test
        // requires the types to match. The test narrows the value to a byte itself.
        QTest::addColumn<int>("latch");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("byte");
        QTest::newRow("forward") << 0x33 << "Orden: Adelante" << "Byte en el puerto: 0x33 (0011 0011)";
        QTest::newRow("open claw") << 0x8C << "Orden: AbreGarra" << "Byte en el puerto: 0x8C (1000 1100)";
        // Zero is a command in its own right, Paro, and must not be shown as the absence of one.
        QTest::newRow("stop") << 0x00 << "Orden: Paro" << "Byte en el puerto: 0x00 (0000 0000)";
        QTest::newRow("no command") << 0x01 << "Orden: —" << "Byte en el puerto: 0x01 (0000 0001)";
    }

    void theWindowShowsTheByteOnThePort()
    {
        QFETCH(int, latch);
        QFETCH(QString, command);
        QFETCH(QString, byte);
        BoardWindow window(true);
        BoardState state;
        state.writes = 3;
        state.latch = std::uint8_t(latch);
        state.lastWriteTime = "10:11:12.345";
        window.ShowState(state);
        QCOMPARE(window.findChild<QLabel*>("command")->text(), command);
        QCOMPARE(window.findChild<QLabel*>("byte")->text(), byte);
        QCOMPARE(window.findChild<QLabel*>("writes")->text(), QString("Escrituras: 3, la última a las 10:11:12.345"));
        // No wiring is set here, so bit n must light RL(n+1): 0x33 lights RL1, RL2, RL5 and RL6.
        for (int n = 0; n < 8; ++n) {
            auto* relay = window.findChild<RelayLamp*>(QString("RL%1").arg(n + 1));
            QVERIFY(relay);
            QCOMPARE(relay->Energised(), bool(latch & (1 << n)));
        }
    }

    void theWindowSaysHowTheConsoleEnded_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("said");
        QTest::newRow("success") << "exit 0" << "La consola ha terminado con el estado 0.";
        QTest::newRow("failure") << "exit 1" << "La consola ha terminado con el estado 1.";
        QTest::newRow("killed") << "signal 9" << "La consola ha terminado por la señal 9.";
    }

    void theWindowSaysHowTheConsoleEnded()
    {
        QFETCH(QString, how);
        QFETCH(QString, said);
        BoardWindow window(false);
        BoardState state;
        // Before any state is shown the command is a dash, not Paro, although Paro is the byte
        // 0x00.
        QCOMPARE(window.findChild<QLabel*>("command")->text(), QString("Orden: —"));
        state.ended = how.toStdString();
        window.ShowState(state);
        QCOMPARE(window.findChild<QLabel*>("console")->text(), said);
        QVERIFY(window.windowTitle().startsWith("Simulador de relés"));
        QVERIFY(window.windowTitle().endsWith(said));
    }

    void theSanitizerRuntimeGoesFirstOnlyForAProgramLinkedWithIt_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("inherited");
        QTest::addColumn<bool>("sanitized");
        QTest::addColumn<QString>("preload");
        const QString self = QCoreApplication::applicationFilePath();
        const QString testbed = "libumockdev-preload.so.0";
        QTest::newRow("this build") << self << "" << kBuiltWithAddressSanitizer << testbed;
        // Entries already in the preload list are kept, after the testbed's library and separated
        // by a colon.
        QTest::newRow("this build, inherited list")
            << self << "libextra.so" << kBuiltWithAddressSanitizer << testbed + ":libextra.so";
        // A bare name has to be looked up on PATH before the file can be examined.
        QTest::newRow("a system program on PATH") << "sh" << "" << false << testbed;
        QTest::newRow("a script") << QFINDTESTDATA("e2e/lib.sh") << "" << false << testbed;
        QTest::newRow("no such program") << "/nonexistent/program" << "libextra.so" << false
                                         << testbed + ":libextra.so";
        // This name is only a marker; the test replaces it with the path of a file it writes
        // itself.
        QTest::newRow("cut after the ELF magic") << "truncated-elf" << "" << false << testbed;
    }

    void theSanitizerRuntimeGoesFirstOnlyForAProgramLinkedWithIt()
    {
        QFETCH(QString, program);
        QFETCH(QString, inherited);
        QFETCH(bool, sanitized);
        QFETCH(QString, preload);
        QTemporaryDir folder;
        if (program == "truncated-elf") {
            program = folder.filePath(program);
            QFile file(program);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The literal is split because a hexadecimal escape takes every hex digit that
            // follows, and the E of ELF would be one. The six bytes are the magic and two header
            // fields, so reading must stop cleanly at the early end. The file closes with this
            // block, before it is examined.
            file.write("\x7f" "ELF\x02\x01", 6);
        }
        const std::string runtime = AddressSanitizerRuntimeOf(program.toStdString());
        QCOMPARE(QString::fromStdString(runtime).startsWith("libasan.so."), sanitized);
        // The full order is sanitizer runtime, testbed, inherited entries. AddressSanitizer's
        // runtime must come first among the loaded libraries or the program refuses to start.
        if (sanitized)
            preload = QString::fromStdString(runtime) + ":" + preload;
        // The string is kept in a variable so that the pointer from c_str() stays valid during the
        // call. An empty column is passed as a null pointer, meaning no inherited list.
        const std::string list = inherited.toStdString();
        QCOMPARE(QString::fromStdString(PreloadFor(program.toStdString(), list.empty() ? nullptr : list.c_str())),
                 preload);
    }
};

// The macro creates the application object before any slot runs, which the widgets and
// applicationFilePath() both need. The moc output is included below because the Q_OBJECT class is
// defined in this source file.
QTEST_MAIN(RelaySimTest)
#include "test_relaysim.moc"
