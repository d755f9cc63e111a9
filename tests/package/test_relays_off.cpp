// The power-on all-off against a scripted system: it writes one 0 through the kernel's driver
// to whichever parportN the kernel lists at 0x378, gives the port back, and never falls back to
// direct I/O, whatever goes wrong.

#include "FakeSystemCalls.h"
#include "RelaysOff.h"
#include "relay/Unit2.h"

#include <QTest>

#include <cerrno>

using Calls = std::vector<std::string>;
// Lets QTest carry a list of calls as a column type, in addColumn<Calls> and QFETCH.
Q_DECLARE_METATYPE(Calls)

class RelaysOffTest : public QObject {
    Q_OBJECT

private slots:
    void writesOneZeroThroughPpdev_data()
    {
        QTest::addColumn<QString>("listed"); // parportN listed at 0x378
        QTest::newRow("parport0") << "parport0";
        QTest::newRow("parport2") << "parport2";
    }

    void writesOneZeroThroughPpdev()
    {
        QFETCH(QString, listed);
        const std::string name = listed.toStdString();
        FakeSystemCalls system;
        // base-addr holds decimal numbers: 632 is 0x278, a port that must be passed over, and 888
        // is 0x378. In the parport0 row the next assignment replaces this entry, so the decoy
        // exists only in the parport2 row.
        system.files["/proc/sys/dev/parport/parport0/base-addr"] = "632\t1656\n";
        system.files["/proc/sys/dev/parport/" + name + "/base-addr"] = "888\t1912\n";
        system.nodes.insert("/dev/parport0");
        system.nodes.insert("/dev/" + name);

        const RelaysOffResult result = SwitchRelaysOff(system, RelayPortAddress);

        QCOMPARE(result.status, 0);
        QCOMPARE(QString::fromStdString(result.message), QString());
        // The whole sequence is compared, so a second write, a missing release or a different
        // order fails as well.
        QCOMPARE(system.PortCalls(),
                 (Calls{"open /dev/" + name, "PPEXCL", "PPCLAIM", "PPWDATA 0", "PPRELEASE", "close"}));
        QCOMPARE(system.OpenDescriptors(), 0u);
    }

    void failsWithAMessageAndNeverByDirectIo_data()
    {
        QTest::addColumn<QString>("baseAddr"); // contents of parport0/base-addr, "" for none
        QTest::addColumn<int>("openError");
        QTest::addColumn<int>("exclusiveError");
        QTest::addColumn<int>("claimError");
        // A positive value is the errno that the write reports; -1 is this table's own mark for a
        // deaf port, where the write reports no error but the register keeps its old value.
        QTest::addColumn<int>("writeError");
        QTest::addColumn<QStringList>("mentions");
        const QString port = "888\t1912\n";
        QTest::newRow("no port listed") << "" << 0 << 0 << 0 << 0 << QStringList{"0x378", "modprobe parport_pc ppdev"};
        QTest::newRow("only a port at 0x278")
            << "632\t1656\n" << 0 << 0 << 0 << 0 << QStringList{"0x378", "modprobe parport_pc ppdev"};
        // No call fails here: the fault shows only when the register is read back and still holds
        // the 0x5A set below, where 0x00 was written.
        QTest::newRow("deaf port") << port << 0 << 0 << 0 << -1 << QStringList{"PPRDATA", "tiene 0x5A en lugar de 0x00"};
        QTest::newRow("node refused") << port << EACCES << 0 << 0 << 0 << QStringList{"/dev/parport0", "(EACCES)"};
        QTest::newRow("node missing") << port << ENOENT << 0 << 0 << 0 << QStringList{"(ENOENT)", "modprobe ppdev"};
        QTest::newRow("held by the console") << port << 0 << ENXIO << 0 << 0 << QStringList{"PPEXCL", "(ENXIO)"};
        QTest::newRow("claim refused") << port << 0 << 0 << EBUSY << 0 << QStringList{"PPCLAIM", "(EBUSY)"};
        QTest::newRow("write refused") << port << 0 << 0 << 0 << EIO << QStringList{"PPWDATA", "(EIO)"};
    }

    void failsWithAMessageAndNeverByDirectIo()
    {
        QFETCH(QString, baseAddr);
        FakeSystemCalls system;
        // With an empty column no base-addr entry is made at all, which differs from an entry with
        // empty contents.
        if (!baseAddr.isEmpty())
            system.files["/proc/sys/dev/parport/parport0/base-addr"] = baseAddr.toStdString();
        // The node is present in every row, even "node missing", whose ENOENT comes from
        // openError.
        system.nodes.insert("/dev/parport0");
        QFETCH(int, openError);
        QFETCH(int, exclusiveError);
        QFETCH(int, claimError);
        QFETCH(int, writeError);
        system.openError = openError;
        system.exclusiveError = exclusiveError;
        system.claimError = claimError;
        // Splits the column in two: -1 becomes deaf with no write error, while EIO stays a write
        // error with deaf false.
        system.writeError = writeError > 0 ? writeError : 0;
        system.deaf = writeError < 0;
        // Must not be 0, or a write that was lost would read back as if the relays had been
        // switched off.
        system.dataRegister = 0x5A;

        const RelaysOffResult result = SwitchRelaysOff(system, RelayPortAddress);

        QCOMPARE(result.status, 1);
        const QString message = QString::fromStdString(result.message);
        // What did not happen, said once, then what to do now: the machine's power waits.
        QVERIFY2(message.startsWith("No se han podido apagar los relés al detectar el puerto: "), qPrintable(message));
        QCOMPARE(message.count("apagar los relés"), 1);
        // The second line of the message is compared whole, so the safety instruction has to be
        // the same whatever the cause was.
        QCOMPARE(message.split('\n').value(1),
                 QString("No conecte la potencia de la máquina; si ya la tiene y se mueve, pulse la parada de "
                         "emergencia."));
        QFETCH(QStringList, mentions);
        for (const QString& fragment : mentions)
            QVERIFY2(message.contains(fragment), qPrintable("«" + fragment + "» missing from: " + message));
        // Looks through Calls() for names that begin with ioperm or outw, the calls of direct I/O,
        // so even an attempt that came to nothing fails the test.
        for (const std::string& call : system.Calls())
            QVERIFY2(call.rfind("ioperm", 0) != 0 && call.rfind("outw", 0) != 0, call.c_str());
        // Holds for each row: a failure after the open, such as a refused claim, must still close
        // the descriptor.
        QCOMPARE(system.OpenDescriptors(), 0u);
    }

    // The device manager names each port it adds: relays-off acts on the one at the configured
    // address alone, so a card at 0xD010 is switched off at power-on and the port at 0x378 then
    // is not anybody's relays.
    void actsOnTheAddedPortOnlyAtTheConfiguredAddress_data()
    {
        QTest::addColumn<int>("address");
        QTest::addColumn<QString>("added");
        QTest::addColumn<Calls>("calls");
        // Shared by the one row in which parport1 is to be written; an empty list in the other
        // rows means that the port is not even opened.
        const Calls parport1{"open /dev/parport1", "PPEXCL", "PPCLAIM", "PPWDATA 0", "PPRELEASE", "close"};
        QTest::newRow("card at 0xD010, its port added") << 0xD010 << "parport1" << parport1;
        QTest::newRow("card at 0xD010, the port at 0x378 added") << 0xD010 << "parport0" << Calls{};
        QTest::newRow("default, the port at 0x378 added") << 0x378 << "parport0"
                                                          << Calls{"open /dev/parport0", "PPEXCL", "PPCLAIM", "PPWDATA 0",
                                                                   "PPRELEASE", "close"};
        QTest::newRow("default, the card added") << 0x378 << "parport1" << Calls{};
        // parport5 has no base-addr entry. With a port named this counts as nothing to do, status
        // 0, whereas the search without a name fails with status 1 when it finds no port.
        QTest::newRow("a port not listed") << 0x378 << "parport5" << Calls{};
    }

    void actsOnTheAddedPortOnlyAtTheConfiguredAddress()
    {
        QFETCH(int, address);
        QFETCH(QString, added);
        QFETCH(Calls, calls);
        FakeSystemCalls system;
        system.files["/proc/sys/dev/parport/parport0/base-addr"] = "888\t1912\n";
        // 53264 is 0xD010, so each of the two configured addresses has exactly one port listed at
        // it.
        system.files["/proc/sys/dev/parport/parport1/base-addr"] = "53264\t0\n";
        system.nodes = {"/dev/parport0", "/dev/parport1"};
        // The third argument limits the action to the named port; the tests above leave it out and
        // let the address alone find the port.
        const RelaysOffResult result = SwitchRelaysOff(system, std::uint16_t(address), added.toStdString());
        // Success is expected also where nothing is written: a port that is not the relays' is no
        // error.
        QCOMPARE(result.status, 0);
        QCOMPARE(system.PortCalls(), calls);
    }
};

// Runs the tests with a QCoreApplication, so they need no display.
QTEST_GUILESS_MAIN(RelaysOffTest)
#include "test_relays_off.moc"
