// The port backends against a scripted system: which way the port is opened, what each refusal
// tells the operator, and that no failure leaves a descriptor, a claim or a right behind.

#include "FakeSystemCalls.h"
#include "support/KeptFakePort.h"
#include "support/Slowness.h"
#include "relay/PortSeam.h"
#include "relay/RelayUser.h"
#include "relay/linux/DirectIoPort.h"
#include "relay/linux/PortChoice.h"
#include "relay/PortErrors.h"
#include "relay/linux/PpdevPort.h"
#include "relay/PortKeeper.h"
#include "relay/Unit2.h"
#include "toolkit/Exception.h"

#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <thread>

using Calls = std::vector<std::string>;
// Runs the ppdev and direct I/O backends, the choice between them and the keeper that reopens a
// lost port, all on FakeSystemCalls. A test sets up the kernel's listing, device nodes and errors
// in the fake, opens and writes, then compares the recorded calls and the message raised. Faults
// in writing are set after the port is open, faults in opening before it. WritePort is reached by
// putting a kept fake port in its seam. The metatype lets lists of calls travel through the data
// tables.
Q_DECLARE_METATYPE(Calls)

namespace {

// Ends in a slash: tests append "parport0/base-addr" or "parport0/devices" to it.
const std::string kProc = "/proc/sys/dev/parport/";

// Runs the action and returns the text of the Exception it raised, or an empty string if it went
// through. Tests use it both to read refusals and to show that a write succeeded. An exception of
// another kind is not caught here.
QString MessageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Exception& error) {
        return QString::fromStdString(error.Message());
    }
    return {};
}

// A failed check returns from this helper, not from the test that called it. The test is marked as
// failed but runs on to its next statement.
void VerifyMentions(const QString& message, const QStringList& fragments)
{
    QVERIFY2(!message.isEmpty(), "no Exception was raised");
    for (const QString& fragment : fragments)
        QVERIFY2(message.contains(fragment), qPrintable("«" + fragment + "» missing from: " + message));
}

// A refusal reads in the operator's order: what did not happen (the order that did not reach the
// relays, naming the port, no kernel talk); what to do now for safety, for that order; the remedy;
// and on the last line the technical detail.
void VerifyOperatorsOrder(const QString& message, const QString& notDone, const QString& safety,
                          const QStringList& remedy, const QStringList& detail)
{
    QVERIFY2(!message.isEmpty(), "no Exception was raised");
    const QStringList lines = message.split('\n');
    // Three lines have a fixed place, the first two and the last; whatever stands between them is
    // the remedy, which may take several lines.
    QVERIFY2(lines.size() >= 4, qPrintable(message));
    const QString outcome = lines.front();
    QVERIFY2(outcome.startsWith(notDone + ": ") && outcome.endsWith('.'), qPrintable(outcome));
    // The address is fixed here, so this helper only suits refusals of the port at 0x378.
    QVERIFY2(outcome.contains("0x378"), qPrintable(outcome));
    // The pattern is case sensitive: it catches request names such as PPCLAIM, device paths, call
    // names and error names such as EIO or EBUSY, but not ordinary words that begin with one
    // capital. These belong in the last line.
    static const QRegularExpression kernelTalk("PP[A-Z]+|/dev/|ioperm|capset|seccomp|\\bE[A-Z]{2,}\\b");
    QVERIFY2(!outcome.contains(kernelTalk), qPrintable("kernel talk in: " + outcome));
    QCOMPARE(lines[1], safety);
    // Everything from the third line up to the one before last. A message of 4 lines leaves mid(2,
    // 1), one line; one of 6 leaves mid(2, 3), three lines.
    const QString remedyText = lines.mid(2, lines.size() - 3).join('\n');
    for (const QString& fragment : remedy)
        QVERIFY2(remedyText.contains(fragment), qPrintable("«" + fragment + "» missing from the remedy: " + remedyText));
    const QString technical = lines.back();
    QVERIFY2(technical.startsWith("Detalle técnico: "), qPrintable(technical));
    for (const QString& fragment : detail)
        QVERIFY2(technical.contains(fragment), qPrintable("«" + fragment + "» missing from the detail: " + technical));
}

} // namespace

// Nearly every test builds its own fake system, so recorded calls and set errors do not pass from
// one row to the next.
class RelayPortsTest : public QObject {
    Q_OBJECT

private slots:
    void choosesTheWayTheKernelOffers_data()
    {
        QTest::addColumn<QStringList>("baseAddresses"); // "parportN=contents"
        QTest::addColumn<Calls>("expected");
        // The calls expected through the kernel's driver: open, exclusive use, claim, then the
        // byte. The fake records numbers in decimal, so the 0x33 written below appears as 51.
        const Calls ppdev0{"open /dev/parport0", "PPEXCL", "PPCLAIM", "PPWDATA 51"};
        // The calls expected without a driver. The right covers two addresses from 888, because
        // the output instruction writes a 16-bit word, and the privileges go before the first word
        // is written.
        const Calls direct{"ioperm 888 2 1", "forbid new processes", "drop capabilities", "outw 888 51"};
        QTest::newRow("port at 888 with extended base") << QStringList{"parport0=888\t1912\n"} << ppdev0;
        QTest::newRow("port at 888 without extended base") << QStringList{"parport0=888\t0\n"} << ppdev0;
        // The device is chosen by its address, not by its number or place in the list: parport0 is
        // at 632, which is 0x278, so parport3 is opened.
        QTest::newRow("relay port listed second")
            << QStringList{"parport0=632\t1656\n", "parport3=888\t1912\n"}
            << Calls{"open /dev/parport3", "PPEXCL", "PPCLAIM", "PPWDATA 51"};
        // Direct I/O is the way only when the kernel lists no port at all.
        QTest::newRow("no port listed") << QStringList{} << direct;
        // Where the kernel lists ports, none of them at the relay address, nothing is written.
        QTest::newRow("only a port at 0x3BC") << QStringList{"parport0=956\t0\n"} << Calls{};
        // A listing that cannot be understood still means that a driver has a port there, so it
        // must not open the way to direct I/O.
        QTest::newRow("unreadable listing") << QStringList{"parport0=garbage\n"} << Calls{};
    }

    void choosesTheWayTheKernelOffers()
    {
        QFETCH(QStringList, baseAddresses);
        QFETCH(Calls, expected);
        FakeSystemCalls system;
        // Each entry becomes both a listing and a device node, so the ports offered here can be
        // opened.
        for (const QString& entry : baseAddresses) {
            const QStringList parts = entry.split('=');
            system.files[kProc + parts[0].toStdString() + "/base-addr"] = parts[1].toStdString();
            system.nodes.insert("/dev/" + parts[0].toStdString());
        }
        // An empty list of calls marks the rows in which opening must be refused. The refusal has
        // to come before the device is opened, not merely before the write.
        if (expected.empty()) {
            VerifyMentions(MessageOf([&] { OpenRelayPort(system, RelayPortAddress); }),
                           {"el sistema tiene el puerto paralelo parport0 en ", ", no en 0x378", "/etc/control-grua.conf"});
            QCOMPARE(system.PortCalls(), Calls{});
            return;
        }
        auto port = OpenRelayPort(system, RelayPortAddress);
        port->Write(RelayPortAddress, 0x33);
        QCOMPARE(system.PortCalls(), expected);
    }

    // A PC whose only port is at 0x278, listed by the kernel. The refusal names
    // it, and the remedy says how to point the console there.
    void aPortListedElsewhereIsNamedAndNeverWritten()
    {
        FakeSystemCalls system;
        // The file holds the base address and the extended one, in decimal and separated by a tab:
        // 632 is 0x278 and 1656 is 0x678.
        system.files[kProc + "parport0/base-addr"] = "632\t1656\n";
        system.nodes.insert("/dev/parport0");
        const QString message = MessageOf([&] { OpenRelayPort(system, RelayPortAddress); });
        VerifyOperatorsOrder(message, "No se ha podido abrir el puerto paralelo",
                             QString::fromUtf8(safety::OrderNotWritten), {"puerto = 0x278", "--port 0x278", "/etc/control-grua.conf"}, {"base-addr", "888"});
        VerifyMentions(message, {"el sistema tiene el puerto paralelo parport0 en 0x278, no en 0x378"});
        // Permissions and missing modules are not the trouble here, so advice about them would
        // send the operator the wrong way.
        QVERIFY2(!message.contains("grupo lp") && !message.contains("modprobe"), qPrintable(message));
        QCOMPARE(system.PortCalls(), Calls{});
        // Configured for that address, the console takes it through the kernel.
        auto port = OpenRelayPort(system, 0x278);
        port->Write(0x278, 0x33);
        QCOMPARE(system.PortCalls(), (Calls{"open /dev/parport0", "PPEXCL", "PPCLAIM", "PPWDATA 51"}));
        // The register is checked as well as the call, so the byte is known to have arrived.
        QCOMPARE(system.dataRegister, std::uint8_t(0x33));
    }

    void aListedPortWithoutItsNodeIsNeverBypassed()
    {
        FakeSystemCalls system;
        system.files[kProc + "parport0/base-addr"] = "888\t1912\n";
        // No node was added to the fake, so opening the listed port fails with ENOENT.
        const QString message = MessageOf([&] { OpenRelayPort(system, RelayPortAddress); });
        VerifyMentions(message, {"/dev/parport0", "(ENOENT)", "modprobe ppdev"});
        // The failed opening is the last call: no ioperm follows, since the kernel holds the port
        // and writing past its driver is ruled out.
        QCOMPARE(system.PortCalls(), Calls{"open /dev/parport0"});
    }

    // Each row names the step that fails and the error it fails with. The test turns the step into
    // a field of the fake, so a new step name needs a branch there too.
    void everyRefusalReadsInTheOperatorsOrder_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<int>("error");
        QTest::addColumn<QStringList>("remedy");
        QTest::addColumn<QStringList>("detail");
        QTest::addColumn<QString>("reason"); // what the first line says after what did not happen
        const QString dev = "/dev/parport0";
        QTest::newRow("open EACCES") << "open" << EACCES << QStringList{"grupo lp", "adduser"}
                                     << QStringList{"open " + dev, "Permiso denegado (EACCES)"} << QString();
        QTest::newRow("open EPERM") << "open" << EPERM << QStringList{"grupo lp"} << QStringList{"open", "(EPERM)"} << QString();
        QTest::newRow("open ENODEV") << "open" << ENODEV << QStringList{"modprobe ppdev"} << QStringList{dev, "(ENODEV)"} << QString();
        QTest::newRow("open EBUSY") << "open" << EBUSY << QStringList{"modprobe -r lp"}
                                    << QStringList{dev, "ocupado (EBUSY)"} << QString();
        // The remedy depends on the error and not on the step alone: a claim refused with EBUSY
        // points to the printer driver, one refused with EIO to the hardware.
        QTest::newRow("exclusive EINVAL") << "exclusive" << EINVAL << QStringList{"compruebe el puerto paralelo"}
                                          << QStringList{"PPEXCL en " + dev, "(EINVAL)"} << QString();
        QTest::newRow("claim ENXIO, another driver") << "claim" << ENXIO << QStringList{"modprobe -r lp"}
                                                     << QStringList{"PPCLAIM en " + dev, "(ENXIO)"} << QString();
        QTest::newRow("claim EBUSY") << "claim" << EBUSY << QStringList{"modprobe -r lp"}
                                     << QStringList{"PPCLAIM", "(EBUSY)"} << QString();
        QTest::newRow("claim EIO") << "claim" << EIO << QStringList{"compruebe el puerto paralelo"}
                                   << QStringList{"PPCLAIM", "entrada/salida (EIO)"} << QString();
        QTest::newRow("write EIO") << "write" << EIO << QStringList{"cable del puerto paralelo"}
                                   << QStringList{"PPWDATA 0x", "en " + dev, "(EIO)"} << QString();
        // ENODEV on a write means that the device has gone. Besides the hardware advice, the
        // operator is told to press a stop first once the port is back.
        QTest::newRow("write ENODEV, port gone") << "write" << ENODEV
                                                 << QStringList{"tarjeta del puerto", "Cuando el puerto vuelva, pulse primero un PARO."}
                                                 << QStringList{"PPWDATA 0x", "No existe el dispositivo (ENODEV)"} << QString();
        // No system error is involved, hence the 0: the write asks for 0x278 on a port opened for
        // 0x378, and the port itself refuses it.
        QTest::newRow("write to another address") << "other-address" << 0 << QStringList{"compruebe el puerto paralelo"}
                                                  << QStringList{"0x278"} << QString();
        QTest::newRow("direct I/O, kernel without port I/O")
            << "ioperm" << ENOSYS << QStringList{"modprobe parport_pc ppdev"} << QStringList{"ioperm 0x378", "(ENOSYS)"} << QString();
        // The same error asks for different advice by step: EPERM from ioperm concerns a
        // privilege, EPERM from capset concerns a step after the right was granted.
        QTest::newRow("direct I/O, no CAP_SYS_RAWIO or lockdown")
            << "ioperm" << EPERM << QStringList{"CAP_SYS_RAWIO", "grupo lp"}
            << QStringList{"ioperm", "Operación no permitida (EPERM)"} << QString();
        QTest::newRow("direct I/O, privileges not dropped") << "capset" << EPERM << QStringList{"modprobe parport_pc ppdev"}
                                                            << QStringList{"capset", "(EPERM)"} << QString();
        // The node could be opened but the claim finds no device, so the first line must say that
        // the port is no longer available.
        QTest::newRow("claim ENODEV, gone since the opening")
            << "claim" << ENODEV << QStringList{"tarjeta del puerto", "Cuando el puerto vuelva, pulse primero un PARO."}
            << QStringList{"PPCLAIM", "(ENODEV)"} << "el puerto paralelo 0x378 ya no está disponible";
        // Each step of giving up the privileges is named where it failed.
        QTest::newRow("direct I/O, bounding set kept")
            << "capset:prctl PR_CAPBSET_DROP" << EPERM << QStringList{"modprobe parport_pc ppdev"}
            << QStringList{"prctl PR_CAPBSET_DROP tras ioperm 0x378", "(EPERM)"} << QString();
        QTest::newRow("direct I/O, securebits not locked in another thread")
            << "capset:prctl PR_SET_SECUREBITS en otro hilo" << EPERM << QStringList{"modprobe parport_pc ppdev"}
            << QStringList{"prctl PR_SET_SECUREBITS en otro hilo tras ioperm 0x378"} << QString();
        QTest::newRow("direct I/O, new processes not forbidden")
            << "seccomp" << EINVAL << QStringList{"modprobe parport_pc ppdev"} << QStringList{"seccomp", "(EINVAL)"} << QString();
    }

    // Each refusal as the operator meets it, through WritePort: for a motion, it names the motion
    // that did not start; for the stop and every all-off (a 0), that the relays are not off.
    void everyRefusalReadsInTheOperatorsOrder()
    {
        QFETCH(QString, step);
        QFETCH(int, error);
        QFETCH(QStringList, remedy);
        QFETCH(QStringList, detail);
        QFETCH(QString, reason);
        std::string dropStep; // "capset:STEP": the step of the drop that fails
        if (step.startsWith("capset:")) {
            // Cuts the 7 characters of "capset:" and keeps the name of the failing call, which the
            // message must repeat. From here on the row is handled like any other capset row.
            dropStep = step.mid(7).toStdString();
            step = "capset";
        }
        // What to do now, for each order: a motion that did not start may leave the one before
        // running; a stop that did not reach the port leaves whatever runs, and says so.
        const struct {
            std::uint16_t value;
            const char* notDone;
            const char* safety;
        } orders[] = {{0x23, "No se ha puesto en marcha la tracción a la derecha",
                       "Si la máquina se mueve, pulse la parada de emergencia."},
                      {0x00, "No se han podido apagar los relés",
                       "La máquina puede seguir en marcha: pulse la parada de emergencia. No la desenclave hasta que "
                       "un PARO haya llegado al puerto o se haya desconectado la placa de relés."}};
        // Both orders run on a fresh system, so the refusal of the motion cannot affect how the
        // stop is refused.
        for (const auto& order : orders) {
            FakeSystemCalls system;
            system.nodes.insert("/dev/parport0");
            if (!dropStep.empty())
                system.dropStep = dropStep;
            // The three direct I/O steps need an empty listing; with a port listed, the opening
            // would take the way through ppdev and never reach them.
            if (step != "ioperm" && step != "capset" && step != "seccomp")
                system.files[kProc + "parport0/base-addr"] = "888\t1912\n";
            // The port opens at the first write, not here, so the errors set further down are in
            // time to hit the opening.
            KeptFakePort kept(system);
            ScopedRelayPortReplacement seam(kept);
            // For faults that concern an open port, one good write opens it first. Without it the
            // order under test would also be the one that opens the port.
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
            // In this one case the fault lies in the address passed, and the system is left
            // without an error.
            const std::uint16_t address = step == "other-address" ? 0x278 : RelayPortAddress;
            ErrorParts parts;
            try {
                WritePort(address, order.value);
            } catch (const Exception& error) {
                // The parts are kept apart because the same refusal is worded in two ways: one for
                // a running console, checked first, and one for its start, checked last.
                parts = error.Parts();
            }
            const QString message = QString::fromStdString(MessageWhileRunning(parts));
            VerifyOperatorsOrder(message, QString::fromUtf8(order.notDone), QString::fromUtf8(order.safety), remedy,
                                 detail);
            // The helper's failed checks only leave the helper. Stopping here keeps the remaining
            // checks and the second order from piling failures on the first.
            if (QTest::currentTestFailed())
                return;
            // Only the row for a claim refused with ENODEV gives a reason to look for.
            QVERIFY2(message.split('\n').front().contains(reason), qPrintable(message));
            // Before the console has opened, nothing it ordered runs: the advice is to keep the
            // machine's power off, with no word of a machine that goes on moving.
            const QString atStart = QString::fromStdString(parts.safetyAtStart);
            QVERIFY2(atStart.contains("potencia") && atStart.contains("parada de emergencia") &&
                         !atStart.contains("sigue moviéndose"),
                     qPrintable(atStart));
        }
    }

    // The wiring check drives the same port: its refusals speak of it, not of the console.
    void aRefusalNamesTheProgramThatDrivesThePort()
    {
        // The name is shared by the whole process and is read when a refusal is worded, so it is
        // set before the loop and put back after it.
        SetRelayUser({"la prueba de cableado", "control-grua-prueba"});
        for (const char* step : {"open", "ioperm", "capset"}) {
            FakeSystemCalls system;
            system.nodes.insert("/dev/parport0");
            // With the port listed, the ppdev way is taken and the opening fails; without it, the
            // other two steps are reached through direct I/O.
            if (std::string(step) == "open")
                system.files[kProc + "parport0/base-addr"] = "888\t1912\n";
            (std::string(step) == "open" ? system.openError : std::string(step) == "ioperm" ? system.ioPermError
                                                                                              : system.dropError) = EPERM;
            KeptFakePort kept(system);
            ScopedRelayPortReplacement seam(kept);
            // The write opens the port, so a refusal at any of the three steps comes out of this
            // one call.
            const QString message = MessageOf([] { WritePort(RelayPortAddress, 0); });
            QVERIFY2(message.contains("la prueba de cableado") && !message.contains("la consola"), qPrintable(message));
        }
        SetRelayUser({});
    }

    // The three points at which building a PpdevPort can fail, in the order in which it passes
    // them.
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
        // A constructor that throws gets no destructor call, so the port must close by itself
        // whatever it had opened by then. In the claim row the descriptor is already open when the
        // refusal comes.
        QVERIFY(!MessageOf([&] { PpdevPort port(system, RelayPortAddress, "/dev/parport0"); }).isEmpty());
        QCOMPARE(system.OpenDescriptors(), 0u);
        // Makes sure that the loop below has something to look at: with no calls recorded it would
        // pass without proving anything.
        QVERIFY(!system.Calls().empty());
        // rfind with position 0 looks at the start of the text only, so this asks whether a call
        // begins with PPWDATA.
        for (const std::string& call : system.Calls())
            QVERIFY2(call.rfind("PPWDATA", 0) != 0, "a refused port was written");
    }

    // The port object is used directly here, without the keeper, so what is tested is its own
    // behaviour after an error.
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
        system.files[kProc + "parport0/base-addr"] = "888\t1912\n";
        PpdevPort port(system, RelayPortAddress, "/dev/parport0");
        // Set once the port is built, so that the claim goes through and the first write is what
        // fails.
        system.writeError = error;
        VerifyMentions(MessageOf([&] { port.Write(RelayPortAddress, 0x23); }), mentions);
        system.writeError = 0;
        // The same object takes the next byte. The error left no state behind that would block a
        // stop.
        port.Write(RelayPortAddress, 0);
        QCOMPARE(system.PortCalls().back(), std::string("PPWDATA 0"));
        // One descriptor, the one from the start: the port neither closed nor opened a second time
        // after the failed write.
        QCOMPARE(system.OpenDescriptors(), 1u);
    }

    // The port as WritePort keeps it: given up when the device has gone, opened afresh by the
    // next write, never retried within one write.
    void aPortThatWentAwayIsOpenedAfreshByTheNextWrite_data()
    {
        QTest::addColumn<QList<int>>("errors"); // the errno of each write before the one that must reopen
        QTest::addColumn<bool>("givenUp");
        // ENODEV gives the port up at once. EIO does so only on the second failure in a row, and a
        // good write in between starts the count again. EINVAL does not count towards it, however
        // often it comes within a row.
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
        // The keeper is handed the way to open the port, so it can open again without knowing
        // which backend it will get.
        PortKeeper kept([&] { return OpenRelayPort(system, RelayPortAddress); });
        kept.Write(RelayPortAddress, 0);
        for (int error : errors) {
            // An entry of 0 is a write that succeeds, so it must produce no message; the
            // comparison below covers both cases.
            system.writeError = error;
            const QString message = MessageOf([&] { kept.Write(RelayPortAddress, 0x33); });
            QCOMPARE(message.isEmpty(), error == 0);
        }
        QCOMPARE(kept.IsOpen(), !givenUp);
        // Giving up the port must also close it: a descriptor left open could keep the claim and
        // stand in the way of the next opening.
        QCOMPARE(system.OpenDescriptors(), givenUp ? 0u : 1u);
        // Marks where the calls so far end, so that only what the next write does is compared.
        const auto before = system.PortCalls().size();
        system.writeError = 0;
        kept.Write(RelayPortAddress, 0x13);
        const Calls calls = system.PortCalls();
        const Calls after(calls.begin() + before, calls.end());
        // 19 is 0x13. A port given up goes through the whole opening again before the byte; a port
        // that was kept gets the byte alone.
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
        // The node goes but the listing stays, so each attempt still chooses ppdev and fails at
        // the opening with ENOENT, without turning to direct I/O.
        system.nodes.clear();
        // This write finds the port still open, fails with ENODEV and makes the keeper give it up.
        // The presses that follow start without a port.
        QVERIFY(!MessageOf([&] { kept.Write(RelayPortAddress, 0x3C); }).isEmpty());
        // Two presses, each with a single opening attempt: a refused write neither loops nor bars
        // the next one from trying.
        for (int press = 0; press < 2; ++press) {
            const auto before = system.PortCalls().size();
            VerifyMentions(MessageOf([&] { kept.Write(RelayPortAddress, 0); }), {"(ENOENT)", "modprobe ppdev"});
            const Calls calls = system.PortCalls();
            QCOMPARE(Calls(calls.begin() + before, calls.end()), Calls{"open /dev/parport0"});
        }
        // Nothing tries the port again by itself.
        const auto idle = system.Calls().size();
        // Lets the event loop run for a while, so a timer that retried in the background would
        // have time to fire. The count includes reads of the listing, so even a look at the port
        // would show.
        QTest::qWait(SettleMs());
        QCOMPARE(system.Calls().size(), idle);
        system.nodes.insert("/dev/parport0");
        system.writeError = 0;
        // With the node back, an ordinary stop is enough to open the port and reach it; no
        // separate reconnect step is needed.
        kept.Write(RelayPortAddress, 0);
        QCOMPARE(system.PortCalls().back(), std::string("PPWDATA 0"));
    }

    void theClaimIsOnePlainCallOnTheCallersThread()
    {
        FakeSystemCalls system;
        system.nodes.insert("/dev/parport0");
        PpdevPort port(system, RelayPortAddress, "/dev/parport0");
        // Building the port claims it and stops there: no byte is written until someone asks for
        // one.
        QCOMPARE(system.PortCalls(), (Calls{"open /dev/parport0", "PPEXCL", "PPCLAIM"}));
        // The fake notes the thread that made the claim. It must be the one that built the port,
        // with no helper thread in between.
        QCOMPARE(system.claimThread, std::this_thread::get_id());
    }

    // The names are the entries of the port's devices folder. "active" is in every row and is not
    // a holder; "lp" is the printer driver, "ppdev0" a program using the port through ppdev, and
    // another name is taken for a kernel driver.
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
                                                      << "núcleo «";
        // The device name ends in a number that the module name lacks: plip0 is shown as the
        // holder, but the command unloads plip.
        QTest::newRow("some other driver") << QStringList{"active", "plip0"}
                                           << QStringList{"el controlador del núcleo «plip0»",
                                                          "descargue el controlador del núcleo «plip0» (sudo modprobe -r plip)"}
                                           << "(lp)";
        // With several drivers, a single command unloads them all, and nothing is said about
        // closing a program, since none is listed.
        QTest::newRow("another driver and the printer driver")
            << QStringList{"active", "lp", "plip0"}
            << QStringList{"los controladores del núcleo «plip0» y «lp» (sudo modprobe -r plip lp)"} << "Cierre";
        // With no holder listed, the message must not claim to know who has the port and falls
        // back on general advice.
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
        // A program that has the port through ppdev, another console most likely, knows what it
        // wrote: its own PARO and Salir are what to use, and no emergency stop is called for.
        const bool program = listed.contains("ppdev0");
        // Two rows list ppdev0, one of them together with the printer driver, and in both the
        // safety line points to the other program's own stop buttons.
        VerifyOperatorsOrder(message, "No se ha podido abrir el puerto paralelo",
                             program ? "Para parar la máquina, use los botones PARO de la consola que tiene el puerto "
                                       "y ciérrela con «Salir» (en la prueba de cableado, «Apagar» y el cierre de su "
                                       "ventana)."
                                     : "Si la máquina se mueve, pulse la parada de emergencia.",
                             {}, {"PPCLAIM en /dev/parport0", "(ENXIO)"});
        // Each row also names a phrase that would fit another holder, so a message that simply
        // listed every remedy would fail.
        QVERIFY2(!message.contains(absent), qPrintable("«" + absent + "» in: " + message));
        QCOMPARE(system.OpenDescriptors(), 0u);
    }

    void theClaimIsHeldForTheLifeOfThePort()
    {
        FakeSystemCalls system;
        system.nodes.insert("/dev/parport0");
        system.files[kProc + "parport0/base-addr"] = "888\t1912\n";
        {
            // The inner block ends the port's life before the calls are compared, so the release
            // and the close are among them.
            PpdevPort port(system, RelayPortAddress, "/dev/parport0");
            port.Write(RelayPortAddress, 0x8C);
            port.Write(RelayPortAddress, 0x13);
            // The same byte is written again on purpose: it must go out a second time and not be
            // dropped as unchanged. 0x8C appears below as 140, 0x13 as 19.
            port.Write(RelayPortAddress, 0x13);
        }
        QCOMPARE(system.PortCalls(), (Calls{"open /dev/parport0", "PPEXCL", "PPCLAIM", "PPWDATA 140", "PPWDATA 19",
                                            "PPWDATA 19", "PPRELEASE", "close"}));
    }

    void aRefusedDirectIoNeverRunsTheOutputInstruction()
    {
        // No port is listed, so the opening goes to direct I/O and meets either a kernel without
        // the call or a missing privilege.
        for (int error : {ENOSYS, EPERM}) {
            FakeSystemCalls system;
            system.ioPermError = error;
            QVERIFY(!MessageOf([&] { OpenRelayPort(system, RelayPortAddress); }).isEmpty());
            // Without the granted right, an output instruction in user mode would end the process
            // with a signal instead of returning an error, so none may run after a refusal.
            for (const std::string& call : system.Calls())
                QVERIFY2(call.rfind("outw", 0) != 0, "an output instruction ran without the right to the port");
        }
    }

    void directIoWritesTheWholeWordAndGivesTheRightBack()
    {
        FakeSystemCalls system;
        {
            // When the block ends, the port gives its right back: the last call expected below is
            // the same ioperm with 0 in place of 1.
            DirectIoPort port(system, RelayPortAddress);
            // 0x3C appears as 60. The instruction takes a word, so the high byte, 0 here, goes to
            // address 889, inside the granted range of two.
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
        // The full course of a failed last step: right granted, processes forbidden, capabilities
        // refused, right given back. The other rows are cut from this or shortened by hand.
        const Calls all{"ioperm 888 2 1", "forbid new processes", "drop capabilities", "ioperm 888 2 0"};
        // Without the last call, because the port is still alive when the calls are compared.
        QTest::newRow("granted") << 0 << 0 << 0 << Calls{all.begin(), all.end() - 1} << QStringList{};
        // Nothing was granted, so there is nothing to give back and the two later steps are not
        // tried.
        QTest::newRow("refused") << EPERM << 0 << 0 << Calls{"ioperm 888 2 1"} << QStringList{"ioperm", "(EPERM)"};
        // When the second step fails, the third is skipped and the right is returned straight
        // away.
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
        // An empty list of mentions marks the one row that must succeed. Its calls are compared
        // inside the block, before the destructor adds its own.
        if (mentions.isEmpty()) {
            DirectIoPort port(system, RelayPortAddress);
            QCOMPARE(system.PortCalls(), calls);
            return;
        }
        // The port is never fully built here, so giving the right back is the constructor's own
        // work, done before the error leaves it.
        VerifyMentions(MessageOf([&] { DirectIoPort port(system, RelayPortAddress); }), mentions);
        QCOMPARE(system.PortCalls(), calls);
    }

    void onlyTheRelayPortIsWritten()
    {
        FakeSystemCalls system;
        system.nodes.insert("/dev/parport0");
        PpdevPort ppdev(system, RelayPortAddress, "/dev/parport0");
        // Built directly, not through the choice of way, so both backends can be tried on one fake
        // system.
        DirectIoPort direct(system, RelayPortAddress);
        // The message names the address asked for as well as the one the port was opened for.
        VerifyMentions(MessageOf([&] { ppdev.Write(0x278, 1); }), {"0x278", "0x378"});
        // 0x379 is 889, the second of the two addresses covered by the granted right. The
        // processor would let the write through, so the port has to refuse it itself.
        VerifyMentions(MessageOf([&] { direct.Write(0x379, 1); }), {"0x379", "0x378"});
        for (const std::string& call : system.Calls())
            QVERIFY(call.rfind("PPWDATA", 0) != 0 && call.rfind("outw", 0) != 0);
    }

    // A write counts only when the data register holds its byte, on both ways to the port: a
    // deaf port (the register keeps its byte) and an address where nothing answers (all ones)
    // are refusals in the operator's words, each naming what was seen.
    void aWriteThePortDoesNotHoldIsRefused_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QStringList>("outcome");
        QTest::addColumn<QStringList>("detail");
        // Both ways must word the outcome alike for the operator; only the technical line differs,
        // by the call that read the register back.
        for (const QString way : {"ppdev", "direct"}) {
            const QString read = way == "ppdev" ? "PPRDATA en /dev/parport0" : "inb 0x378";
            QTest::newRow(qPrintable(way + ", deaf")) << way << "deaf"
                                                      << QStringList{"no ha tomado el byte: tiene 0x00 en lugar de 0x33"}
                                                      << QStringList{read + " tras escribir 0x33: 0x00"};
            // All ones, 0xFF, is what a read gives where no hardware drives the bus. It gets its
            // own wording and remedy, since the address is probably wrong and not the port broken.
            QTest::newRow(qPrintable(way + ", nothing answers"))
                << way << "nothing" << QStringList{"en la dirección 0x378 no responde ningún puerto paralelo"}
                << QStringList{read + " tras escribir 0x33: 0xFF"};
        }
    }

    void aWriteThePortDoesNotHoldIsRefused()
    {
        QFETCH(QString, way);
        QFETCH(QString, fault);
        QFETCH(QStringList, outcome);
        QFETCH(QStringList, detail);
        FakeSystemCalls system;
        // The listing decides the way: with it the kept port goes through ppdev, without it
        // through direct I/O.
        if (way == "ppdev") {
            system.files[kProc + "parport0/base-addr"] = "888\t1912\n";
            system.nodes.insert("/dev/parport0");
        }
        KeptFakePort kept(system);
        ScopedRelayPortReplacement seam(kept);
        (fault == "deaf" ? system.deaf : system.nothingAnswers) = true;
        // A deaf port still passes this write, because the register holds the 0 being written.
        // That opens the port, and the refusal that follows is then due to the 0x33 alone.
        if (fault == "deaf")
            WritePort(RelayPortAddress, 0); // the register held 0 already
        const QString message = MessageOf([&] { WritePort(RelayPortAddress, 0x33); });
        VerifyOperatorsOrder(message, "No se ha puesto en marcha el avance hacia adelante",
                             QString::fromUtf8(safety::OrderNotWritten), {}, detail);
        VerifyMentions(message.split('\n').front(), outcome);
        // An address where nothing answers is a matter of configuration, so the remedy must show
        // both the file's line and the option.
        if (fault == "nothing")
            VerifyMentions(message, {"/etc/control-grua.conf", "puerto = 0xD010", "--port"});
        // The all-off where nothing answers is refused as well (on ppdev, a port that holds nothing
        // twice in a row is given up).
        if (fault == "nothing")
            VerifyMentions(MessageOf([&] { WritePort(RelayPortAddress, 0); }),
                           {way == "ppdev" ? "No se han podido apagar los relés: el puerto paralelo 0x378 ya no está disponible"
                                           : "No se han podido apagar los relés: en la dirección 0x378 no responde"});
    }

    // A ppdev port that stops holding its bytes twice in a row is given up like one that failed
    // with EIO twice, and opened afresh by the next write.
    void aPortThatHoldsNothingTwiceIsGivenUp()
    {
        // Compare the row with EIO twice in a row: here the system calls succeed, and it is the
        // register read back that counts as the failure.
        FakeSystemCalls system;
        system.files[kProc + "parport0/base-addr"] = "888\t1912\n";
        system.nodes.insert("/dev/parport0");
        PortKeeper kept([&] { return OpenRelayPort(system, RelayPortAddress); });
        kept.Write(RelayPortAddress, 0);
        system.deaf = true;
        QVERIFY(!MessageOf([&] { kept.Write(RelayPortAddress, 0x33); }).isEmpty());
        // One byte not held is refused but does not give the port up yet; the second in a row
        // does, and its message changes to say so.
        QVERIFY(kept.IsOpen());
        VerifyMentions(MessageOf([&] { kept.Write(RelayPortAddress, 0x3C); }), {"ya no está disponible"});
        QVERIFY(!kept.IsOpen());
    }

    // An unbound port answers every ioctl with success; only the kernel's listing tells it has
    // gone. The stop after it goes to the old descriptor, which can do no harm, and is refused
    // all the same; the port, rebound as parport1, is found again by its address.
    void aPortRenumberedAfterARebindIsFoundByItsAddress()
    {
        FakeSystemCalls system;
        system.files[kProc + "parport0/base-addr"] = "888\t1912\n";
        system.nodes.insert("/dev/parport0");
        PortKeeper kept([&] { return OpenRelayPort(system, RelayPortAddress); });
        kept.Write(RelayPortAddress, 0x33);
        // Unbound: the listing goes, the descriptor stays and takes every write without a word.
        system.files.erase(kProc + "parport0/base-addr");
        // Stands for the old descriptor, which accepts writes that no longer reach a register. The
        // listing erased just before is what lets the message name the real cause.
        system.deaf = true;
        const auto before = system.PortCalls().size();
        const QString message = MessageOf([&] { kept.Write(RelayPortAddress, 0); });
        VerifyOperatorsOrder(message, "No se han podido apagar los relés", QString::fromUtf8(safety::StopNotWritten),
                             {"tarjeta del puerto"},
                             {"/dev/parport0 ya no figura en /proc/sys/dev/parport en 0x378"});
        QVERIFY(!kept.IsOpen());
        const Calls gone = system.PortCalls();
        // The stop is sent first and only then is the port released and closed, so a stop is not
        // held back by doubts about the port.
        QCOMPARE(Calls(gone.begin() + long(before), gone.end()), (Calls{"PPWDATA 0", "PPRELEASE", "close"}));
        // Rebound under another number.
        system.deaf = false;
        // The same address under a new number. The keeper opens through the choice of way again,
        // so nothing may remember /dev/parport0.
        system.files[kProc + "parport1/base-addr"] = "888\t1912\n";
        system.nodes.insert("/dev/parport1");
        // An empty message means that the write went through.
        QCOMPARE(MessageOf([&] { kept.Write(RelayPortAddress, 0); }), QString());
        const Calls back = system.PortCalls();
        QCOMPARE(Calls(back.end() - 4, back.end()), (Calls{"open /dev/parport1", "PPEXCL", "PPCLAIM", "PPWDATA 0"}));
        // One descriptor, so the one for the port that went away was closed and not leaked.
        QCOMPARE(system.OpenDescriptors(), 1u);
    }

    // The kernel's listing is read before a motion is written, and after a stop: nothing comes
    // between a stop and the relays.
    void aStopIsWrittenBeforeTheListingIsRead_data()
    {
        QTest::addColumn<int>("byte");
        QTest::addColumn<bool>("writtenFirst");
        QTest::newRow("stop") << 0 << true;
        QTest::newRow("motion") << 0x33 << false;
    }

    void aStopIsWrittenBeforeTheListingIsRead()
    {
        QFETCH(int, byte);
        QFETCH(bool, writtenFirst);
        FakeSystemCalls system;
        system.files[kProc + "parport0/base-addr"] = "888\t1912\n";
        system.nodes.insert("/dev/parport0");
        PortKeeper kept([&] { return OpenRelayPort(system, RelayPortAddress); });
        // Opens the port beforehand; otherwise the reads made while opening would mix with the
        // order being tested.
        kept.Write(RelayPortAddress, 0x0C);
        // Takes the full record of calls, since reads of the listing are not among the port calls.
        const auto before = system.Calls().size();
        kept.Write(RelayPortAddress, std::uint16_t(byte));
        const Calls calls = system.Calls();
        // Finds the position of a call among those made by the second write. If it is missing, the
        // result is the size of the list, which the check below rules out.
        const auto at = [&](const std::string& call) {
            return std::find(calls.begin() + long(before), calls.end(), call) - calls.begin();
        };
        const auto write = at("PPWDATA " + std::to_string(byte));
        const auto listing = at("read " + kProc + "parport0/base-addr");
        QVERIFY(write < long(calls.size()) && listing < long(calls.size()));
        // For the stop, PPWDATA 0 comes before the read; for the motion, PPWDATA 51 comes after
        // it, so a port that has gone is noticed before anything moves.
        QCOMPARE(write < listing, writtenFirst);
        QCOMPARE(int(system.dataRegister), byte);
    }

    // Under direct I/O no driver guards the port: before each motion the register must still hold
    // the console's last byte and the kernel must still list no port. A stop goes out all the same.
    void directIoRefusesAPortAnotherHasWritten_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QStringList>("mentions");
        QTest::newRow("another program") << "other"
                                         << QStringList{"otro programa o controlador ha escrito en el puerto paralelo 0x378",
                                                        "tiene 0x41 en lugar del 0x33", "inb 0x378 antes de escribir 0x3C"};
        QTest::newRow("a kernel driver loaded")
            << "driver" << QStringList{"el núcleo ha tomado el puerto paralelo 0x378 (el puerto paralelo parport0 en 0x378)",
                                       "Cierre la consola y ábrala de nuevo"};
    }

    void directIoRefusesAPortAnotherHasWritten()
    {
        QFETCH(QString, meanwhile);
        QFETCH(QStringList, mentions);
        FakeSystemCalls system;
        KeptFakePort kept(system);
        ScopedRelayPortReplacement seam(kept);
        // The first write opens the port and the second leaves 0x33 as the last byte, which is
        // what the next motion expects to find in the register.
        WritePort(RelayPortAddress, 0);
        WritePort(RelayPortAddress, 0x33);
        if (meanwhile == "other") {
            // Changed behind the console's back: the register no longer holds the 0x33 it wrote.
            system.dataRegister = 0x41;
        } else {
            // parport_pc's probe leaves RL3 energised.
            system.files[kProc + "parport0/base-addr"] = "888\t1912\n";
            system.dataRegister = 0x04;
        }
        const auto before = system.PortCalls().size();
        const QString message = MessageOf([&] { WritePort(RelayPortAddress, 0x3C); });
        // Only the order of the lines is checked here; the wording, which differs between the two
        // cases, is checked next.
        VerifyOperatorsOrder(message, "No se ha puesto en marcha el avance hacia atrás",
                             QString::fromUtf8(safety::OrderNotWritten), {}, {});
        VerifyMentions(message, mentions);
        // The number of port calls has not changed, so the motion was refused before any output.
        QCOMPARE(system.PortCalls().size(), before);
        // The stop is not subject to these checks: clearing the relays is right whoever wrote
        // last, and the register must end up at 0.
        WritePort(RelayPortAddress, 0);
        QCOMPARE(system.PortCalls().back(), std::string("outw 888 0"));
        QCOMPARE(system.dataRegister, std::uint8_t(0));
        // A good stop does not lift this refusal. The kernel still lists the port, so motions stay
        // refused.
        if (meanwhile == "driver")
            VerifyMentions(MessageOf([&] { WritePort(RelayPortAddress, 0x33); }), {"el núcleo ha tomado"});
    }

    // After direct I/O as root, the console takes the ids of whoever ran it through sudo, or
    // nobody's, before its capabilities go; a console that is not root keeps its own.
    void directIoLeavesRoot_data()
    {
        QTest::addColumn<unsigned>("uid");
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<QString>("passwd");
        QTest::addColumn<std::string>("drop");
        // The entry for nobody has unusual ids, so the rows show which of them are taken from the
        // file: the user id 65000 is, while the group stays 65534.
        const QString passwd = "root:x:0:0::/root:/bin/sh\nnobody:x:65000:65001::/:/bin/false\n";
        // The sudo variables are set but must be ignored, since the process is not running as
        // root.
        QTest::newRow("a user") << 1000u << QStringList{"SUDO_UID=1000", "SUDO_GID=1000"} << passwd
                                << std::string("drop capabilities");
        // User and group differ, so swapping the two would show.
        QTest::newRow("root through sudo") << 0u << QStringList{"SUDO_UID=1001", "SUDO_GID=1002"} << passwd
                                           << std::string("drop capabilities as 1001:1002");
        QTest::newRow("root, no sudo") << 0u << QStringList{} << passwd << std::string("drop capabilities as 65000:65534");
        // Ids of 0 would leave the console as root, so they are not accepted. With no password
        // file either, both fall back to 65534.
        QTest::newRow("root, sudo from root") << 0u << QStringList{"SUDO_UID=0", "SUDO_GID=0"} << ""
                                              << std::string("drop capabilities as 65534:65534");
        // The sudo ids count only as a pair; with the group missing, the user id is not used
        // alone.
        QTest::newRow("root, half a sudo") << 0u << QStringList{"SUDO_UID=1001"} << passwd
                                           << std::string("drop capabilities as 65000:65534");
    }

    void directIoLeavesRoot()
    {
        QFETCH(unsigned, uid);
        QFETCH(QStringList, environment);
        QFETCH(QString, passwd);
        QFETCH(std::string, drop);
        FakeSystemCalls system;
        system.effectiveUid = uid;
        // The text before the first equals sign is the name, everything after it the value.
        for (const QString& entry : environment)
            system.environment[entry.section('=', 0, 0).toStdString()] = entry.section('=', 1).toStdString();
        if (!passwd.isEmpty())
            system.files["/etc/passwd"] = passwd.toStdString();
        DirectIoPort port(system, RelayPortAddress);
        // The change of ids is part of the drop step, after processes are forbidden and before any
        // write. The port is still alive, so the right has not been given back.
        QCOMPARE(system.PortCalls(), (Calls{"ioperm 888 2 1", "forbid new processes", drop}));
    }

    void systemErrorsReadInSpanish_data()
    {
        // The symbol in brackets is part of the text, since other tests look for it in the
        // technical line. ENOENT and ENODEV must stay distinct: a missing node and a missing
        // device call for different remedies.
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
