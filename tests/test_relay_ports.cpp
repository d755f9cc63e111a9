// The port backends against a scripted system: which way the port is opened, what each refusal
// tells the operator, and that no failure leaves a descriptor, a claim or a right behind.

#include "FakeSystemCalls.h"
#include "relay/linux/DirectIoPort.h"
#include "relay/linux/PortChoice.h"
#include "relay/PortErrors.h"
#include "relay/linux/PpdevPort.h"
#include "relay/Unit2.h"
#include "toolkit/Exception.h"

#include <QTest>

#include <cerrno>
#include <memory>
#include <thread>

using Calls = std::vector<std::string>;
Q_DECLARE_METATYPE(Calls)

namespace {

const std::string kProc = "/proc/sys/dev/parport/";

QString MessageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Exception& error) {
        return QString::fromStdString(error.Message());
    }
    return {};
}

void VerifyMentions(const QString& message, const QStringList& fragments)
{
    QVERIFY2(!message.isEmpty(), "no Exception was raised");
    for (const QString& fragment : fragments)
        QVERIFY2(message.contains(fragment), qPrintable("«" + fragment + "» missing from: " + message));
}

} // namespace

class RelayPortsTest : public QObject {
    Q_OBJECT

private slots:
    void choosesTheWayTheKernelOffers_data()
    {
        QTest::addColumn<QStringList>("baseAddresses"); // "parportN=contents"
        QTest::addColumn<Calls>("expected");
        const Calls ppdev0{"open /dev/parport0", "PPEXCL", "PPCLAIM", "PPWDATA 51"};
        const Calls direct{"ioperm 888 2 1", "drop capabilities", "outw 888 51"};
        QTest::newRow("port at 888 with extended base") << QStringList{"parport0=888\t1912\n"} << ppdev0;
        QTest::newRow("port at 888 without extended base") << QStringList{"parport0=888\t0\n"} << ppdev0;
        QTest::newRow("relay port listed second")
            << QStringList{"parport0=632\t1656\n", "parport3=888\t1912\n"}
            << Calls{"open /dev/parport3", "PPEXCL", "PPCLAIM", "PPWDATA 51"};
        QTest::newRow("only a port at 0x3BC") << QStringList{"parport0=956\t0\n"} << direct;
        QTest::newRow("no port listed") << QStringList{} << direct;
        QTest::newRow("unreadable listing") << QStringList{"parport0=garbage\n"} << direct;
    }

    void choosesTheWayTheKernelOffers()
    {
        QFETCH(QStringList, baseAddresses);
        QFETCH(Calls, expected);
        FakeSystemCalls system;
        for (const QString& entry : baseAddresses) {
            const QStringList parts = entry.split('=');
            system.files[kProc + parts[0].toStdString() + "/base-addr"] = parts[1].toStdString();
            system.nodes.insert("/dev/" + parts[0].toStdString());
        }
        auto port = OpenRelayPort(system, RelayPortAddress);
        port->Write(RelayPortAddress, 0x33);
        QCOMPARE(system.PortCalls(), expected);
    }

    void aListedPortWithoutItsNodeIsNeverBypassed()
    {
        FakeSystemCalls system;
        system.files[kProc + "parport0/base-addr"] = "888\t1912\n";
        const QString message = MessageOf([&] { OpenRelayPort(system, RelayPortAddress); });
        VerifyMentions(message, {"/dev/parport0", "(ENOENT)", "modprobe ppdev"});
        QCOMPARE(system.PortCalls(), Calls{"open /dev/parport0"});
    }

    void ppdevRefusals_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<int>("error");
        QTest::addColumn<QStringList>("mentions");
        const QString port = "0x378 (/dev/parport0)";
        QTest::newRow("open EACCES") << "open" << EACCES
                                     << QStringList{port, "Permiso denegado (EACCES)", "grupo lp", "adduser"};
        QTest::newRow("open EPERM") << "open" << EPERM << QStringList{port, "(EPERM)", "grupo lp"};
        QTest::newRow("open ENODEV") << "open" << ENODEV << QStringList{port, "(ENODEV)", "modprobe ppdev"};
        QTest::newRow("open EBUSY") << "open" << EBUSY << QStringList{port, "ocupado (EBUSY)", "modprobe -r lp"};
        QTest::newRow("exclusive EINVAL") << "exclusive" << EINVAL << QStringList{port, "PPEXCL", "(EINVAL)"};
        QTest::newRow("claim ENXIO, another driver") << "claim" << ENXIO
                                                     << QStringList{port, "PPCLAIM", "(ENXIO)", "modprobe -r lp"};
        QTest::newRow("claim EBUSY") << "claim" << EBUSY << QStringList{"PPCLAIM", "(EBUSY)", "modprobe -r lp"};
        QTest::newRow("claim EIO") << "claim" << EIO << QStringList{"PPCLAIM", "entrada/salida (EIO)"};
    }

    void ppdevRefusals()
    {
        QFETCH(QString, step);
        QFETCH(int, error);
        QFETCH(QStringList, mentions);
        FakeSystemCalls system;
        system.nodes.insert("/dev/parport0");
        (step == "open" ? system.openError : step == "exclusive" ? system.exclusiveError : system.claimError) = error;
        const QString message = MessageOf([&] { PpdevPort port(system, RelayPortAddress, "/dev/parport0"); });
        VerifyMentions(message, mentions);
        QCOMPARE(system.OpenDescriptors(), 0u);
        QVERIFY(!system.Calls().empty());
        for (const std::string& call : system.Calls())
            QVERIFY2(call.rfind("PPWDATA", 0) != 0, "a refused port was written");
    }

    void aFailedWriteIsReportedAndTheNextOneGoesOut_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<QStringList>("mentions");
        QTest::newRow("EIO") << EIO << QStringList{"0x23", "PPWDATA", "(EIO)", "corte su alimentación"};
        QTest::newRow("ENODEV, port gone") << ENODEV << QStringList{"PPWDATA", "(ENODEV)", "corte su alimentación"};
    }

    void aFailedWriteIsReportedAndTheNextOneGoesOut()
    {
        QFETCH(int, error);
        QFETCH(QStringList, mentions);
        FakeSystemCalls system;
        system.nodes.insert("/dev/parport0");
        PpdevPort port(system, RelayPortAddress, "/dev/parport0");
        system.writeError = error;
        VerifyMentions(MessageOf([&] { port.Write(RelayPortAddress, 0x23); }), mentions);
        system.writeError = 0;
        port.Write(RelayPortAddress, 0);
        QCOMPARE(system.PortCalls().back(), std::string("PPWDATA 0"));
        QCOMPARE(system.OpenDescriptors(), 1u);
    }

    void theClaimIsOnePlainCallOnTheCallersThread()
    {
        FakeSystemCalls system;
        system.nodes.insert("/dev/parport0");
        PpdevPort port(system, RelayPortAddress, "/dev/parport0");
        QCOMPARE(system.PortCalls(), (Calls{"open /dev/parport0", "PPEXCL", "PPCLAIM"}));
        QCOMPARE(system.claimThread, std::this_thread::get_id());
    }

    void aRefusedClaimNamesWhoHoldsThePort_data()
    {
        QTest::addColumn<QStringList>("listed"); // under /proc/sys/dev/parport/parport0/devices
        QTest::addColumn<QStringList>("mentions");
        QTest::addColumn<QString>("absent");
        const QString port = "0x378 (/dev/parport0)";
        QTest::newRow("printer driver") << QStringList{"active", "lp"}
                                        << QStringList{port, "PPCLAIM", "(ENXIO)", "controlador de impresora del núcleo (lp)",
                                                       "sudo modprobe -r lp"}
                                        << "otra consola";
        QTest::newRow("another console") << QStringList{"active", "ppdev0"}
                                         << QStringList{port, "(ENXIO)", "otra consola abierta (ppdev0)",
                                                        "Cierre la otra consola"}
                                         << "modprobe -r lp";
        QTest::newRow("printer driver and a program") << QStringList{"active", "lp", "ppdev0"}
                                                      << QStringList{"(lp) y otro programa", "modprobe -r lp",
                                                                     "Cierre la otra consola"}
                                                      << "«";
        QTest::newRow("some other driver") << QStringList{"active", "plip0"}
                                           << QStringList{"el controlador del núcleo «plip0»", "Otro controlador"}
                                           << "(lp)";
        QTest::newRow("nobody listed") << QStringList{"active"} << QStringList{port, "(ENXIO)", "Otro controlador"}
                                       << "lo tiene";
    }

    void aRefusedClaimNamesWhoHoldsThePort()
    {
        QFETCH(QStringList, listed);
        QFETCH(QStringList, mentions);
        QFETCH(QString, absent);
        FakeSystemCalls system;
        system.nodes.insert("/dev/parport0");
        system.claimError = ENXIO;
        for (const QString& name : listed)
            system.folders[kProc + "parport0/devices"].push_back(name.toStdString());
        const QString message = MessageOf([&] { PpdevPort port(system, RelayPortAddress, "/dev/parport0"); });
        VerifyMentions(message, mentions);
        QVERIFY2(!message.contains(absent), qPrintable("«" + absent + "» in: " + message));
        QCOMPARE(system.OpenDescriptors(), 0u);
    }

    void theClaimIsHeldForTheLifeOfThePort()
    {
        FakeSystemCalls system;
        system.nodes.insert("/dev/parport0");
        {
            PpdevPort port(system, RelayPortAddress, "/dev/parport0");
            port.Write(RelayPortAddress, 0x8C);
            port.Write(RelayPortAddress, 0x13);
            port.Write(RelayPortAddress, 0x13);
        }
        QCOMPARE(system.PortCalls(), (Calls{"open /dev/parport0", "PPEXCL", "PPCLAIM", "PPWDATA 140", "PPWDATA 19",
                                            "PPWDATA 19", "PPRELEASE", "close"}));
    }

    void directIoRefusals_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<QStringList>("mentions");
        QTest::newRow("kernel without port I/O") << ENOSYS
                                                 << QStringList{"0x378", "ioperm", "(ENOSYS)", "modprobe parport_pc ppdev"};
        QTest::newRow("no CAP_SYS_RAWIO or lockdown")
            << EPERM << QStringList{"0x378", "ioperm", "Operación no permitida (EPERM)", "CAP_SYS_RAWIO", "grupo lp"};
    }

    void directIoRefusals()
    {
        QFETCH(int, error);
        QFETCH(QStringList, mentions);
        FakeSystemCalls system;
        system.ioPermError = error;
        VerifyMentions(MessageOf([&] { OpenRelayPort(system, RelayPortAddress); }), mentions);
        for (const std::string& call : system.Calls())
            QVERIFY2(call.rfind("outw", 0) != 0, "an output instruction ran without the right to the port");
    }

    void directIoWritesTheWholeWordAndGivesTheRightBack()
    {
        FakeSystemCalls system;
        {
            DirectIoPort port(system, RelayPortAddress);
            port.Write(RelayPortAddress, 0x3C);
            port.Write(RelayPortAddress, 0);
        }
        QCOMPARE(system.PortCalls(), (Calls{"ioperm 888 2 1", "drop capabilities", "outw 888 60", "outw 888 0",
                                            "ioperm 888 2 0"}));
    }

    // The capabilities go as soon as the right to the port is granted, and only then; a drop the
    // system refuses is an error the operator sees, and the right is given back.
    void directIoKeepsNoCapability_data()
    {
        QTest::addColumn<int>("ioPermError");
        QTest::addColumn<int>("dropError");
        QTest::addColumn<Calls>("calls");
        QTest::addColumn<QStringList>("mentions");
        QTest::newRow("granted") << 0 << 0 << Calls{"ioperm 888 2 1", "drop capabilities"} << QStringList{};
        QTest::newRow("refused") << EPERM << 0 << Calls{"ioperm 888 2 1"} << QStringList{"ioperm", "(EPERM)"};
        QTest::newRow("drop refused") << 0 << EPERM << Calls{"ioperm 888 2 1", "drop capabilities", "ioperm 888 2 0"}
                                      << QStringList{"capset", "(EPERM)", "modprobe parport_pc ppdev"};
        QTest::newRow("a thread never answers") << 0 << ETIMEDOUT
                                                << Calls{"ioperm 888 2 1", "drop capabilities", "ioperm 888 2 0"}
                                                << QStringList{"capset", "(ETIMEDOUT)"};
    }

    void directIoKeepsNoCapability()
    {
        QFETCH(int, ioPermError);
        QFETCH(int, dropError);
        QFETCH(Calls, calls);
        QFETCH(QStringList, mentions);
        FakeSystemCalls system;
        system.ioPermError = ioPermError;
        system.dropError = dropError;
        if (mentions.isEmpty()) {
            DirectIoPort port(system, RelayPortAddress);
            QCOMPARE(system.PortCalls(), calls);
            return;
        }
        VerifyMentions(MessageOf([&] { DirectIoPort port(system, RelayPortAddress); }), mentions);
        QCOMPARE(system.PortCalls(), calls);
    }

    void onlyTheRelayPortIsWritten()
    {
        FakeSystemCalls system;
        system.nodes.insert("/dev/parport0");
        PpdevPort ppdev(system, RelayPortAddress, "/dev/parport0");
        DirectIoPort direct(system, RelayPortAddress);
        VerifyMentions(MessageOf([&] { ppdev.Write(0x278, 1); }), {"0x278", "0x378"});
        VerifyMentions(MessageOf([&] { direct.Write(0x379, 1); }), {"0x379", "0x378"});
        for (const std::string& call : system.Calls())
            QVERIFY(call.rfind("PPWDATA", 0) != 0 && call.rfind("outw", 0) != 0);
    }

    void systemErrorsReadInSpanish_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("text");
        QTest::newRow("ENOSYS") << ENOSYS << "Función no implementada en este núcleo (ENOSYS)";
        QTest::newRow("EPERM") << EPERM << "Operación no permitida (EPERM)";
        QTest::newRow("EACCES") << EACCES << "Permiso denegado (EACCES)";
        QTest::newRow("EBUSY") << EBUSY << "Dispositivo o recurso ocupado (EBUSY)";
        QTest::newRow("ENOENT") << ENOENT << "No existe el fichero o el directorio (ENOENT)";
        QTest::newRow("EIO") << EIO << "Error de entrada/salida (EIO)";
        QTest::newRow("ENODEV") << ENODEV << "No existe el dispositivo (ENODEV)";
    }

    void systemErrorsReadInSpanish()
    {
        QFETCH(int, error);
        QFETCH(QString, text);
        QCOMPARE(QString::fromStdString(SystemErrorText(error)), text);
    }
};

QTEST_GUILESS_MAIN(RelayPortsTest)
#include "test_relay_ports.moc"
