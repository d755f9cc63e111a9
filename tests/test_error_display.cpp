// The console's errors as the operator meets them on a 1024 x 768 screen: the message box stands
// where it covers no lamp, speaks Spanish, and leaves every button usable.

#include "FakeSystemCalls.h"
#include "relay/linux/PpdevPort.h"
#include "support/ConsoleFixture.h"
#include "support/ConsoleTestMain.h"
#include "support/KeptFakePort.h"
#include "toolkit/Backend.h"
#include "toolkit/qt/ErrorBox.h"
#include "toolkit/qt/OperatorScreen.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>

#include <cerrno>
#include <cstdlib>
#include <functional>

// How each refusal of the system is brought about on the scripted system.
using Refusal = std::function<void(FakeSystemCalls&)>;
Q_DECLARE_METATYPE(Refusal)

namespace {

QRect OnScreen(QWidget* widget)
{
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

const char* const kProc = "/proc/sys/dev/parport/parport0/";

void ListPort(FakeSystemCalls& system)
{
    system.files[std::string(kProc) + "base-addr"] = "888\t1912\n";
    system.nodes.insert("/dev/parport0");
}

// The reasons the messages have given in this run, for the manuals' check.
QStringList& ReasonsSeen()
{
    static QStringList reasons;
    return reasons;
}

// What a message's first line says after what did not happen: "el puerto paralelo 0x378 no
// responde".
QString ReasonOf(const QString& firstLine)
{
    const int colon = firstLine.indexOf(": ");
    QString reason = firstLine.mid(colon + 2);
    if (reason.endsWith('.'))
        reason.chop(1);
    return reason;
}

// What to do now, as each moment calls for it.
const QString kAtStart =
    QString::fromUtf8("No conecte la potencia de la máquina; si ya la tiene y se mueve, pulse la parada de emergencia.");
const QString kStopNotWritten = QString::fromUtf8(
    "La máquina puede seguir en marcha: pulse la parada de emergencia. No la desenclave hasta que un PARO haya "
    "llegado al puerto o se haya desconectado la placa de relés.");
const QString kOrderNotWritten = QString::fromUtf8("Si la máquina se mueve, pulse la parada de emergencia.");
const QString kUseTheHoldersStops = QString::fromUtf8(
    "Para parar la máquina, use los botones PARO de la consola que tiene el puerto y ciérrela con «Salir» (en la "
    "prueba de cableado, «Apagar» y el cierre de su ventana).");
const QString kStopsStillWork = QString::fromUtf8(
    "Los botones PARO siguen funcionando mientras este mensaje está abierto; los demás están desactivados.");
const QString kStopWritten = QString::fromUtf8(
    "El PARO ha llegado al puerto: ahora tiene 0x00, el byte que no activa ningún relé. Si aun así la máquina se "
    "mueve, pulse la parada de emergencia.");

// A manual's text with its formatting taken out and every run of blanks made one space.
QString PlainText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    if (path.endsWith(".1")) {
        text.remove(QRegularExpression("^\\.\\S+ ?", QRegularExpression::MultilineOption));
        text.replace("\\-", "-").replace("\\(aq", "'").replace("\\(lq", "«").replace("\\(rq", "»");
        text.remove(QRegularExpression("\\\\f[BIRP]"));
        text.remove('"');
    }
    return text.simplified();
}

} // namespace

class ErrorDisplayTest : public QObject {
    Q_OBJECT

private slots:
    void theScreenIsTheSmallOne()
    {
        QCOMPARE(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1024, 768));
    }

    void aFailedPressShowsABoxThatCoversNoLamp_data()
    {
        QTest::addColumn<int>("error"); // of the real port's write; 0: the test port's short message
        QTest::newRow("short message") << 0;
        QTest::newRow("the port does not answer") << EIO;
        QTest::newRow("the port has gone") << ENODEV;
    }

    void aFailedPressShowsABoxThatCoversNoLamp()
    {
        QFETCH(int, error);
        ConsoleFixture console;
        FakeSystemCalls system;
        system.nodes.insert("/dev/parport0");
        PpdevPort real(system, RelayPortAddress, "/dev/parport0");
        system.writeError = error;
        ScopedRelayPortReplacement seam(error ? static_cast<PortOutput&>(real) : console.port);
        console.port.failing.insert(1);
        console.Click("Adelante");
        ErrorBox* box = ErrorBox::Open();
        QVERIFY(box);
        QVERIFY(box->Message().count('\n') >= (error ? 3 : 0));
        QCOMPARE(box->windowTitle(), QString("Control de Grua Excavadora"));
        QCOMPARE(box->findChild<QPushButton*>()->text(), QString("Aceptar"));
        const QRect boxOnScreen = box->frameGeometry();
        QVERIFY(QGuiApplication::primaryScreen()->geometry().contains(boxOnScreen));
        for (const LampPair& pair : LampPairs)
            for (const std::string& part : {std::string(pair.circle), std::string(pair.text)})
                QVERIFY2(!OnScreen(console.Widget(part)).intersects(boxOnScreen), part.c_str());
        // Nor any button, as the box stands clear of the whole window.
        QVERIFY(!boxOnScreen.intersects(console.Window()->frameGeometry()));
        box->accept();
    }

    void whileTheBoxIsOpenAStopStillWorksAndASecondFailureLeavesOneBox()
    {
        ConsoleFixture console;
        console.Click("Adelante");
        console.port.failing.insert(console.port.attempts + 1);
        console.Click("Atras");
        ErrorBox* box = ErrorBox::Open();
        QVERIFY(box);
        QCOMPARE(console.LitLamps(), std::vector<MachineCommand>{MachineCommand::Adelante});
        console.port.failing.insert(console.port.attempts + 1);
        console.Click("SubirBrazo");
        QCOMPARE(ErrorBox::Open(), box);
        console.Click("Paro");
        QCOMPARE(console.port.Values(), CodesOf({MachineCommand::Adelante, MachineCommand::Paro}));
        QVERIFY(console.LitLamps().empty());
        // The stop did not need the box out of the way, and having gone through it ends what
        // the box told of: the port holds again what the lamps show.
        QVERIFY(!ErrorBox::Open());
    }

    void anOldBoxGoesWithTheNextWriteThatGoesThrough()
    {
        ConsoleFixture console;
        console.port.failing.insert(1);
        console.Click("Adelante");
        QVERIFY(ErrorBox::Open());
        QVERIFY(console.LitLamps().empty());
        console.Click("Atras");
        QVERIFY(!ErrorBox::Open());
        QCOMPARE(console.LitLamps(), std::vector<MachineCommand>{MachineCommand::Atras});
    }

    // Every refusal the relay code raises, as the operator reads it in the box, for a motion and
    // for the stop, and as it would read at start-up: what did not happen, then what to do now
    // for safety at that moment, then the remedy, then the technical detail; titled with the
    // window's caption. A refusal because another program of ours holds the port sends the
    // operator to that program's stops instead of the emergency stop.
    void everyMessageLeadsWithWhatMatters_data()
    {
        QTest::addColumn<Refusal>("refuse");
        QTest::addColumn<bool>("heldByOurs");
        QTest::addColumn<QString>("remedyNames"); // what the remedy must name, if anything
        const auto add = [](const char* name, Refusal refuse, bool heldByOurs = false, QString names = {}) {
            QTest::newRow(name) << refuse << heldByOurs << names;
        };
        for (int error : {EACCES, EPERM, ENODEV, ENXIO, EBUSY, EIO})
            add(qPrintable(QString("open ") + strerrorname_np(error)), [error](FakeSystemCalls& system) {
                ListPort(system);
                system.openError = error;
            });
        add("no node", [](FakeSystemCalls& system) {
            ListPort(system);
            system.nodes.clear();
        });
        add("exclusive EINVAL", [](FakeSystemCalls& system) {
            ListPort(system);
            system.exclusiveError = EINVAL;
        });
        add("claim EACCES", [](FakeSystemCalls& system) {
            ListPort(system);
            system.claimError = EACCES;
        });
        add("claim EIO", [](FakeSystemCalls& system) {
            ListPort(system);
            system.claimError = EIO;
        });
        for (const QStringList& holders : {QStringList{}, QStringList{"lp"}, QStringList{"ppdev0"},
                                           QStringList{"lp", "ppdev0"}, QStringList{"plip0"}})
            add(
                qPrintable("claim ENXIO, held by " + holders.join('+')),
                [holders](FakeSystemCalls& system) {
                    ListPort(system);
                    system.claimError = ENXIO;
                    auto& listed = system.folders[std::string(kProc) + "devices"];
                    listed.push_back("active");
                    for (const QString& holder : holders)
                        listed.push_back(holder.toStdString());
                },
                holders.contains("ppdev0"), holders.contains("plip0") ? "«plip0» (sudo modprobe -r plip)" : "");
        add("claim ENODEV, gone since the opening", [](FakeSystemCalls& system) {
            ListPort(system);
            system.claimError = ENODEV;
        });
        for (int error : {EIO, ENODEV, EINVAL})
            add(qPrintable(QString("write ") + strerrorname_np(error)), [error](FakeSystemCalls& system) {
                ListPort(system);
                system.writeError = error;
            });
        for (int error : {ENOSYS, EPERM, EINVAL})
            add(qPrintable(QString("direct I/O ") + strerrorname_np(error)),
                [error](FakeSystemCalls& system) { system.ioPermError = error; });
        add("direct I/O, privileges kept", [](FakeSystemCalls& system) { system.dropError = EPERM; });
        add("direct I/O, new processes not forbidden", [](FakeSystemCalls& system) { system.forbidError = EINVAL; });
    }

    void everyMessageLeadsWithWhatMatters()
    {
        QFETCH(Refusal, refuse);
        QFETCH(bool, heldByOurs);
        QFETCH(QString, remedyNames);
        const struct {
            const char* button;
            const char* notDone;
            QString safety;
        } orders[] = {{"Adelante", "No se ha puesto en marcha el avance hacia adelante: ", kOrderNotWritten},
                      {"Paro", "No se han podido apagar los relés: ", kStopNotWritten},
                      {"SubirBrazo", "No se ha puesto en marcha la subida del brazo: ", kOrderNotWritten}};
        for (const auto& order : orders) {
            ConsoleFixture console;
            FakeSystemCalls system;
            refuse(system);
            KeptFakePort kept(system);
            ScopedRelayPortReplacement seam(kept);
            console.Click(order.button);
            ErrorBox* box = ErrorBox::Open();
            QVERIFY2(box, order.button);
            QCOMPARE(box->windowTitle(), QString("Control de Grua Excavadora"));
            const QStringList lines = box->Message().split('\n');
            QVERIFY2(lines.size() >= 4, qPrintable(box->Message()));
            QVERIFY2(lines[0].startsWith(QString::fromUtf8(order.notDone)) && lines[0].endsWith('.'),
                     qPrintable(lines[0]));
            QVERIFY2(lines[0].contains("0x378"), qPrintable(lines[0]));
            QCOMPARE(lines[1], heldByOurs ? kUseTheHoldersStops : order.safety);
            QVERIFY2(lines.back().startsWith("Detalle técnico: "), qPrintable(lines.back()));
            // The remedy tells someone what to do, and promises no next order that is not there.
            const QString remedy = lines.mid(2, lines.size() - 3).join(' ');
            QVERIFY2(remedy.contains(QRegularExpression("\\b(Compruebe|Pida|Cierre)\\b")), qPrintable(remedy));
            QVERIFY2(remedy.contains(remedyNames), qPrintable(remedy));
            QVERIFY2(!remedy.contains("orden siguiente"), qPrintable(remedy));
            QVERIFY(console.LitLamps().empty());
            ReasonsSeen().append(ReasonOf(lines[0]));
            box->accept();
        }
        // The same refusal at start-up, before anything the console orders has run: keep the
        // machine's power off; nothing "goes on moving".
        FakeSystemCalls system;
        refuse(system);
        KeptFakePort kept(system);
        ScopedRelayPortReplacement seam(kept);
        QString atStart;
        try {
            WritePort(RelayPortAddress, 0);
        } catch (const Exception& error) {
            atStart = QString::fromStdString(backend::StartUpMessage(error));
        }
        const QStringList lines = atStart.split('\n');
        QVERIFY2(lines.size() >= 4 && lines[0].startsWith("La consola no se ha abierto. No se han podido apagar los relés: "),
                 qPrintable(atStart));
        QCOMPARE(lines[1], heldByOurs ? kUseTheHoldersStops : kAtStart);
        QVERIFY2(!atStart.contains("sigue moviéndose") && (heldByOurs || atStart.contains("potencia")), qPrintable(atStart));
        if (heldByOurs)
            QVERIFY2(!atStart.contains("parada de emergencia"), qPrintable(atStart));
    }

    // What the console says when it cannot open on the operator's screen, before any window.
    void aConsoleWithoutAScreenSaysOnceThatItDidNotOpen_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("expected");
        QTest::newRow("a platform with no screen") << "offscreen" << "La plataforma gráfica «offscreen»";
        QTest::newRow("no display named") << "" << "No hay ninguna pantalla gráfica";
    }

    void aConsoleWithoutAScreenSaysOnceThatItDidNotOpen()
    {
        QFETCH(QString, platform);
        QFETCH(QString, expected);
        const QByteArray display = qgetenv("DISPLAY"), wayland = qgetenv("WAYLAND_DISPLAY");
        qputenv("QT_QPA_PLATFORM", platform.toUtf8());
        qunsetenv("DISPLAY");
        qunsetenv("WAYLAND_DISPLAY");
        int argc = 1;
        char name[] = "control-grua";
        char* argv[] = {name, nullptr};
        QString message;
        try {
            OpenOnOperatorScreen(argc, argv, name, "la consola");
        } catch (const Exception& error) {
            message = QString::fromStdString(backend::StartUpMessage(error));
        }
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("DISPLAY", display);
        qputenv("WAYLAND_DISPLAY", wayland);
        QVERIFY2(message.startsWith("La consola no se ha abierto. " + expected), qPrintable(message));
        QCOMPARE(message.count("abierto") + message.count("no se abre") + message.count("termina"), 1);
        ReasonsSeen().append(message.split('\n').front().mid(QString("La consola no se ha abierto. ").size()));
    }

    // The manuals name the first line of every message above, so that the operator finds it.
    void theManualsNameEveryFirstLine_data()
    {
        QTest::addColumn<QString>("manual");
        QTest::newRow("man page") << CONSOLE_SOURCE_DIR "/packaging/control-grua.1";
    }

    void theManualsNameEveryFirstLine()
    {
        QFETCH(QString, manual);
        const QString text = PlainText(manual);
        QVERIFY2(!text.isEmpty(), qPrintable(manual));
        QVERIFY(ReasonsSeen().size() > 20);
        QStringList missing;
        for (const QString& reason : ReasonsSeen())
            if (!text.contains(reason.simplified()) && !missing.contains(reason))
                missing.append(reason);
        for (const QString& said :
             {QString::fromUtf8("No se han podido apagar los relés"), QString::fromUtf8("No se ha puesto en marcha"),
              QString::fromUtf8("La consola no se ha abierto."), QString::fromUtf8("La consola termina ahora."),
              QString::fromUtf8("La consola termina cuando cierre este mensaje."),
              QString::fromUtf8("La consola no se ha suspendido: no ha podido apagar los relés antes."),
              QString::fromUtf8("Cuando el puerto vuelva, pulse primero un PARO."), kAtStart, kStopNotWritten,
              kOrderNotWritten, kUseTheHoldersStops, kStopsStillWork, kStopWritten})
            if (!text.contains(said))
                missing.append(said);
        QVERIFY2(missing.isEmpty(), qPrintable(manual + " does not name:\n" + missing.join('\n')));
    }

    // While the message of a failed last all-off is open, the stops still write 0 and nothing
    // else starts, and the box says so; a stop that goes through turns it into news (what the
    // port holds now, with the information icon), and the console ends when the operator
    // dismisses the box.
    void theLastBoxBlocksNoStop_data()
    {
        QTest::addColumn<bool>("stopFails");
        QTest::newRow("the stop goes through") << false;
        QTest::newRow("the stop fails too") << true;
    }

    void theLastBoxBlocksNoStop()
    {
        QFETCH(bool, stopFails);
        ConsoleFixture console;
        console.Click("Adelante");
        console.port.failing.insert(console.port.attempts + 1); // the all-off at close
        if (stopFails)
            console.port.failing.insert(console.port.attempts + 2);
        QStringList seen;
        QList<backend::BoxIcon> icons;
        bool motionDisabled = false;
        QTimer::singleShot(30, [&] {
            ErrorBox* box = ErrorBox::Open();
            if (!box)
                return;
            seen.append(box->Message());
            icons.append(box->Icon());
            motionDisabled = !console.Widget("Atras")->isEnabled();
            console.Click("Atras"); // a motion: the console is ending
            console.Click("BitBtn5"); // a stop
            if (ErrorBox::Open()) {
                seen.append(ErrorBox::Open()->Message());
                icons.append(ErrorBox::Open()->Icon());
            }
            if (ErrorBox::Open())
                ErrorBox::Open()->accept();
        });
        console.form->Close();
        QVERIFY(!console.form->Visible());
        QCOMPARE(seen.size(), 2);
        QVERIFY2(seen[0].startsWith("La consola termina ahora. "), qPrintable(seen[0]));
        // What to do now, then that the stops still work while the box is open.
        QVERIFY2(seen[0].split('\n').value(1).contains("pulse la parada de emergencia"), qPrintable(seen[0]));
        QCOMPARE(seen[0].split('\n').value(2), kStopsStillWork);
        QCOMPARE(icons[0], backend::BoxIcon::Error);
        QVERIFY(motionDisabled);
        QCOMPARE(console.port.attempts, 3); // the close's all-off, then the stop; no motion
        QCOMPARE(console.port.Values(), stopFails ? CodesOf({MachineCommand::Adelante})
                                                  : CodesOf({MachineCommand::Adelante, MachineCommand::Paro}));
        if (stopFails) {
            QVERIFY2(seen[1].startsWith("La consola termina ahora. ") && !seen[1].contains("ha llegado al puerto:"),
                     qPrintable(seen[1]));
            QCOMPARE(seen[1].split('\n').value(2), kStopsStillWork);
            QCOMPARE(icons[1], backend::BoxIcon::Error);
        } else {
            QCOMPARE(seen[1], kStopWritten + "\nLa consola termina cuando cierre este mensaje.");
            QCOMPARE(icons[1], backend::BoxIcon::Information);
        }
        QVERIFY(!ErrorBox::Open());
        QVERIFY(console.Widget("Atras")->isEnabled()); // as it was, once the box has gone
    }

    void closingTheWindowTakesTheBoxWithIt()
    {
        ConsoleFixture console;
        console.port.failing.insert(1);
        console.Click("Adelante");
        QVERIFY(ErrorBox::Open());
        console.form->Close();
        QVERIFY(!console.form->Visible());
        QVERIFY(!ErrorBox::Open());
        QCOMPARE(console.port.Values(), std::vector<std::uint16_t>{0});
    }
};

CONSOLE_TEST_MAIN(ErrorDisplayTest)
#include "test_error_display.moc"
