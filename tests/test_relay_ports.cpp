// The port backends against a scripted system: which way the port is opened, what each refusal
// tells the operator, and that no failure leaves a descriptor, a claim or a right behind.

#include "FakeSystemCalls.h"
#include "support/KeptFakePort.h"
#include "support/Slowness.h"
#include "relay/PortSeam.h"
#include "relay/linux/DirectIoPort.h"
#include "relay/linux/PortChoice.h"
#include "relay/PortErrors.h"
#include "relay/linux/PpdevPort.h"
#include "relay/PortKeeper.h"
#include "relay/Unit2.h"
#include "toolkit/Exception.h"

#include <QRegularExpression>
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

// A refusal reads in the operator's order: what did not happen (the order that did not reach the
// relays, naming the port, no kernel talk); what to do now for safety; the remedy; and on the last
// line the technical detail.
void VerifyOperatorsOrder(const QString& message, const QString& notDone, const QStringList& remedy,
                          const QStringList& detail)
{
    QVERIFY2(!message.isEmpty(), "no Exception was raised");
    const QStringList lines = message.split('\n');
    QVERIFY2(lines.size() >= 4, qPrintable(message));
    const QString outcome = lines.front();
    QVERIFY2(outcome.startsWith(notDone + ": ") && outcome.endsWith('.'), qPrintable(outcome));
    QVERIFY2(outcome.contains("0x378"), qPrintable(outcome));
    static const QRegularExpression kernelTalk("PP[A-Z]+|/dev/|ioperm|capset|seccomp|\\bE[A-Z]{2,}\\b");
    QVERIFY2(!outcome.contains(kernelTalk), qPrintable("kernel talk in: " + outcome));
    QCOMPARE(lines[1], QString("No se sabe qué relés están activados: si la máquina sigue moviéndose, pulse la "
                               "parada de emergencia de la máquina."));
    const QString remedyText = lines.mid(2, lines.size() - 3).join('\n');
    for (const QString& fragment : remedy)
        QVERIFY2(remedyText.contains(fragment), qPrintable("«" + fragment + "» missing from the remedy: " + remedyText));
    const QString technical = lines.back();
    QVERIFY2(technical.startsWith("Detalle técnico: "), qPrintable(technical));
    for (const QString& fragment : detail)
        QVERIFY2(technical.contains(fragment), qPrintable("«" + fragment + "» missing from the detail: " + technical));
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
        const Calls direct{"ioperm 888 2 1", "forbid new processes", "drop capabilities", "outw 888 51"};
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

    void everyRefusalReadsInTheOperatorsOrder_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<int>("error");
        QTest::addColumn<QStringList>("remedy");
        QTest::addColumn<QStringList>("detail");
        const QString dev = "/dev/parport0";
        QTest::newRow("open EACCES") << "open" << EACCES << QStringList{"grupo lp", "adduser"}
                                     << QStringList{"open " + dev, "Permiso denegado (EACCES)"};
        QTest::newRow("open EPERM") << "open" << EPERM << QStringList{"grupo lp"} << QStringList{"open", "(EPERM)"};
        QTest::newRow("open ENODEV") << "open" << ENODEV << QStringList{"modprobe ppdev"} << QStringList{dev, "(ENODEV)"};
        QTest::newRow("open EBUSY") << "open" << EBUSY << QStringList{"modprobe -r lp"}
                                    << QStringList{dev, "ocupado (EBUSY)"};
        QTest::newRow("exclusive EINVAL") << "exclusive" << EINVAL << QStringList{"compruebe el puerto paralelo"}
                                          << QStringList{"PPEXCL en " + dev, "(EINVAL)"};
        QTest::newRow("claim ENXIO, another driver") << "claim" << ENXIO << QStringList{"modprobe -r lp"}
                                                     << QStringList{"PPCLAIM en " + dev, "(ENXIO)"};
        QTest::newRow("claim EBUSY") << "claim" << EBUSY << QStringList{"modprobe -r lp"}
                                     << QStringList{"PPCLAIM", "(EBUSY)"};
        QTest::newRow("claim EIO") << "claim" << EIO << QStringList{"compruebe el puerto paralelo"}
                                   << QStringList{"PPCLAIM", "entrada/salida (EIO)"};
        QTest::newRow("write EIO") << "write" << EIO << QStringList{"cable del puerto paralelo"}
                                   << QStringList{"PPWDATA 0x", "en " + dev, "(EIO)"};
        QTest::newRow("write ENODEV, port gone") << "write" << ENODEV
                                                 << QStringList{"tarjeta del puerto", "lo abre de nuevo en la orden siguiente"}
                                                 << QStringList{"PPWDATA 0x", "No existe el dispositivo (ENODEV)"};
        QTest::newRow("write to another address") << "other-address" << 0 << QStringList{"compruebe el puerto paralelo"}
                                                  << QStringList{"0x278"};
        QTest::newRow("direct I/O, kernel without port I/O")
            << "ioperm" << ENOSYS << QStringList{"modprobe parport_pc ppdev"} << QStringList{"ioperm 0x378", "(ENOSYS)"};
        QTest::newRow("direct I/O, no CAP_SYS_RAWIO or lockdown")
            << "ioperm" << EPERM << QStringList{"CAP_SYS_RAWIO", "grupo lp"}
            << QStringList{"ioperm", "Operación no permitida (EPERM)"};
        QTest::newRow("direct I/O, privileges not dropped") << "capset" << EPERM << QStringList{"modprobe parport_pc ppdev"}
                                                            << QStringList{"capset", "(EPERM)"};
        QTest::newRow("direct I/O, new processes not forbidden")
            << "seccomp" << EINVAL << QStringList{"modprobe parport_pc ppdev"} << QStringList{"seccomp", "(EINVAL)"};
    }

    // Each refusal as the operator meets it, through WritePort: for a motion, it names the motion
    // that did not start; for the stop and every all-off (a 0), that the relays are not off.
    void everyRefusalReadsInTheOperatorsOrder()
    {
        QFETCH(QString, step);
        QFETCH(int, error);
        QFETCH(QStringList, remedy);
        QFETCH(QStringList, detail);
        const struct {
            std::uint16_t value;
            const char* notDone;
        } orders[] = {{0x23, "No se ha puesto en marcha la tracción a la derecha"},
                      {0x00, "No se han podido apagar los relés"}};
        for (const auto& order : orders) {
            FakeSystemCalls system;
            system.nodes.insert("/dev/parport0");
            if (step != "ioperm" && step != "capset" && step != "seccomp")
                system.files[kProc + "parport0/base-addr"] = "888\t1912\n";
            KeptFakePort kept(system);
            ScopedRelayPortReplacement seam(kept);
            if (step == "write" || step == "other-address") {
                WritePort(RelayPortAddress, 0);
                system.writeError = error;
            }
            (step == "ioperm"      ? system.ioPermError
             : step == "capset"    ? system.dropError
             : step == "seccomp"   ? system.forbidError
             : step == "open"      ? system.openError
             : step == "exclusive" ? system.exclusiveError
             : step == "claim"     ? system.claimError
                                   : system.writeError) = error;
            const std::uint16_t address = step == "other-address" ? 0x278 : RelayPortAddress;
            const QString message = MessageOf([&] { WritePort(address, order.value); });
            VerifyOperatorsOrder(message, QString::fromUtf8(order.notDone), remedy, detail);
            if (QTest::currentTestFailed())
                return;
        }
    }

    void ppdevRefusalsLeaveNothingBehind_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<int>("error");
        QTest::newRow("open") << "open" << EACCES;
        QTest::newRow("exclusive") << "exclusive" << EINVAL;
        QTest::newRow("claim") << "claim" << ENXIO;
    }

    void ppdevRefusalsLeaveNothingBehind()
    {
        QFETCH(QString, step);
        QFETCH(int, error);
        FakeSystemCalls system;
        system.nodes.insert("/dev/parport0");
        (step == "open" ? system.openError : step == "exclusive" ? system.exclusiveError : system.claimError) = error;
        QVERIFY(!MessageOf([&] { PpdevPort port(system, RelayPortAddress, "/dev/parport0"); }).isEmpty());
        QCOMPARE(system.OpenDescriptors(), 0u);
        QVERIFY(!system.Calls().empty());
        for (const std::string& call : system.Calls())
            QVERIFY2(call.rfind("PPWDATA", 0) != 0, "a refused port was written");
    }

    void aFailedWriteIsReportedAndTheNextOneGoesOut_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<QStringList>("mentions");
        QTest::newRow("EIO") << EIO << QStringList{"0x23", "PPWDATA", "(EIO)", "parada de emergencia"};
        QTest::newRow("EINVAL") << EINVAL << QStringList{"PPWDATA", "(EINVAL)", "parada de emergencia"};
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

    // The port as WritePort keeps it: given up when the device has gone, opened afresh by the
    // next write, never retried within one write.
    void aPortThatWentAwayIsOpenedAfreshByTheNextWrite_data()
    {
        QTest::addColumn<QList<int>>("errors"); // the errno of each write before the one that must reopen
        QTest::addColumn<bool>("givenUp");
        QTest::newRow("ENODEV") << QList<int>{ENODEV} << true;
        QTest::newRow("EIO once") << QList<int>{EIO} << false;
        QTest::newRow("EIO twice in a row") << QList<int>{EIO, EIO} << true;
        QTest::newRow("EIO, a good write, EIO") << QList<int>{EIO, 0, EIO} << false;
        QTest::newRow("EINVAL twice") << QList<int>{EINVAL, EINVAL} << false;
    }

    void aPortThatWentAwayIsOpenedAfreshByTheNextWrite()
    {
        QFETCH(QList<int>, errors);
        QFETCH(bool, givenUp);
        FakeSystemCalls system;
        system.files[kProc + "parport0/base-addr"] = "888\t1912\n";
        system.nodes.insert("/dev/parport0");
        PortKeeper kept([&] { return OpenRelayPort(system, RelayPortAddress); });
        kept.Write(RelayPortAddress, 0);
        for (int error : errors) {
            system.writeError = error;
            const QString message = MessageOf([&] { kept.Write(RelayPortAddress, 0x33); });
            QCOMPARE(message.isEmpty(), error == 0);
        }
        QCOMPARE(kept.IsOpen(), !givenUp);
        QCOMPARE(system.OpenDescriptors(), givenUp ? 0u : 1u);
        const auto before = system.PortCalls().size();
        system.writeError = 0;
        kept.Write(RelayPortAddress, 0x13);
        const Calls calls = system.PortCalls();
        const Calls after(calls.begin() + before, calls.end());
        QCOMPARE(after, givenUp ? (Calls{"open /dev/parport0", "PPEXCL", "PPCLAIM", "PPWDATA 19"}) : Calls{"PPWDATA 19"});
        QVERIFY(kept.IsOpen());
    }

    void whileThePortIsAwayEachWriteTriesOnceAndNothingRetriesByItself()
    {
        FakeSystemCalls system;
        system.files[kProc + "parport0/base-addr"] = "888\t1912\n";
        system.nodes.insert("/dev/parport0");
        PortKeeper kept([&] { return OpenRelayPort(system, RelayPortAddress); });
        kept.Write(RelayPortAddress, 0x33);
        system.writeError = ENODEV;
        system.nodes.clear();
        QVERIFY(!MessageOf([&] { kept.Write(RelayPortAddress, 0x3C); }).isEmpty());
        for (int press = 0; press < 2; ++press) {
            const auto before = system.PortCalls().size();
            VerifyMentions(MessageOf([&] { kept.Write(RelayPortAddress, 0); }), {"(ENOENT)", "modprobe ppdev"});
            const Calls calls = system.PortCalls();
            QCOMPARE(Calls(calls.begin() + before, calls.end()), Calls{"open /dev/parport0"});
        }
        // Nothing tries the port again by itself.
        const auto idle = system.Calls().size();
        QTest::qWait(SettleMs());
        QCOMPARE(system.Calls().size(), idle);
        system.nodes.insert("/dev/parport0");
        system.writeError = 0;
        kept.Write(RelayPortAddress, 0);
        QCOMPARE(system.PortCalls().back(), std::string("PPWDATA 0"));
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
        QTest::newRow("printer driver") << QStringList{"active", "lp"}
                                        << QStringList{"0x378", "/dev/parport0", "PPCLAIM", "(ENXIO)", "controlador de impresora del núcleo (lp)",
                                                       "sudo modprobe -r lp"}
                                        << "otra consola";
        QTest::newRow("another console") << QStringList{"active", "ppdev0"}
                                         << QStringList{"0x378", "/dev/parport0", "(ENXIO)", "otra consola abierta (ppdev0)",
                                                        "Cierre la otra consola"}
                                         << "modprobe -r lp";
        QTest::newRow("printer driver and a program") << QStringList{"active", "lp", "ppdev0"}
                                                      << QStringList{"(lp) y otro programa", "modprobe -r lp",
                                                                     "Cierre la otra consola"}
                                                      << "«";
        QTest::newRow("some other driver") << QStringList{"active", "plip0"}
                                           << QStringList{"el controlador del núcleo «plip0»", "Cierre el otro programa"}
                                           << "(lp)";
        QTest::newRow("nobody listed") << QStringList{"active"} << QStringList{"0x378", "/dev/parport0", "(ENXIO)", "Cierre el otro programa"}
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
        VerifyOperatorsOrder(message, "No se ha podido abrir el puerto paralelo", {}, {"PPCLAIM en /dev/parport0", "(ENXIO)"});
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

    void aRefusedDirectIoNeverRunsTheOutputInstruction()
    {
        for (int error : {ENOSYS, EPERM}) {
            FakeSystemCalls system;
            system.ioPermError = error;
            QVERIFY(!MessageOf([&] { OpenRelayPort(system, RelayPortAddress); }).isEmpty());
            for (const std::string& call : system.Calls())
                QVERIFY2(call.rfind("outw", 0) != 0, "an output instruction ran without the right to the port");
        }
    }

    void directIoWritesTheWholeWordAndGivesTheRightBack()
    {
        FakeSystemCalls system;
        {
            DirectIoPort port(system, RelayPortAddress);
            port.Write(RelayPortAddress, 0x3C);
            port.Write(RelayPortAddress, 0);
        }
        QCOMPARE(system.PortCalls(), (Calls{"ioperm 888 2 1", "forbid new processes", "drop capabilities", "outw 888 60", "outw 888 0",
                                            "ioperm 888 2 0"}));
    }

    // As soon as the right to the port is granted, and only then, the process is kept from
    // starting others (they would inherit the right) and gives up its capabilities; a step the
    // system refuses is an error the operator sees, and the right is given back.
    void directIoKeepsNoCapability_data()
    {
        QTest::addColumn<int>("ioPermError");
        QTest::addColumn<int>("forbidError");
        QTest::addColumn<int>("dropError");
        QTest::addColumn<Calls>("calls");
        QTest::addColumn<QStringList>("mentions");
        const Calls all{"ioperm 888 2 1", "forbid new processes", "drop capabilities", "ioperm 888 2 0"};
        QTest::newRow("granted") << 0 << 0 << 0 << Calls{all.begin(), all.end() - 1} << QStringList{};
        QTest::newRow("refused") << EPERM << 0 << 0 << Calls{"ioperm 888 2 1"} << QStringList{"ioperm", "(EPERM)"};
        QTest::newRow("new processes not forbidden")
            << 0 << EINVAL << 0 << Calls{"ioperm 888 2 1", "forbid new processes", "ioperm 888 2 0"}
            << QStringList{"seccomp", "(EINVAL)", "otros programas", "modprobe parport_pc ppdev"};
        QTest::newRow("drop refused") << 0 << 0 << EPERM << all
                                      << QStringList{"capset", "(EPERM)", "modprobe parport_pc ppdev"};
        QTest::newRow("a thread never answers") << 0 << 0 << ETIMEDOUT << all << QStringList{"capset", "(ETIMEDOUT)"};
    }

    void directIoKeepsNoCapability()
    {
        QFETCH(int, ioPermError);
        QFETCH(int, forbidError);
        QFETCH(int, dropError);
        QFETCH(Calls, calls);
        QFETCH(QStringList, mentions);
        FakeSystemCalls system;
        system.ioPermError = ioPermError;
        system.forbidError = forbidError;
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
