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
        QCOMPARE(console.port.Values(), (std::vector<std::uint16_t>{0x33, 0}));
        QVERIFY(console.LitLamps().empty());
        // The stop did not need the box out of the way, and having gone through it ends what
        // the box told of: the lamps show the truth again.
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
    // for the stop: what did not happen, then what to do now for safety, then the remedy, then
    // the technical detail; titled with the window's caption.
    void everyMessageLeadsWithWhatMatters_data()
    {
        QTest::addColumn<Refusal>("refuse");
        const auto add = [](const char* name, Refusal refuse) { QTest::newRow(name) << refuse; };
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
            add(qPrintable("claim ENXIO, held by " + holders.join('+')), [holders](FakeSystemCalls& system) {
                ListPort(system);
                system.claimError = ENXIO;
                auto& listed = system.folders[std::string(kProc) + "devices"];
                listed.push_back("active");
                for (const QString& holder : holders)
                    listed.push_back(holder.toStdString());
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
        const struct {
            const char* button;
            const char* notDone;
        } orders[] = {{"Adelante", "No se ha puesto en marcha el avance hacia adelante: "},
                      {"Paro", "No se han podido apagar los relés: "},
                      {"SubirBrazo", "No se ha puesto en marcha la subida del brazo: "}};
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
            QCOMPARE(lines[1], QString("No se sabe qué relés están activados: si la máquina sigue moviéndose, pulse "
                                       "la parada de emergencia de la máquina."));
            QVERIFY2(lines.back().startsWith("Detalle técnico: "), qPrintable(lines.back()));
            // The remedy tells someone what to do, and promises no next order that is not there.
            const QString remedy = lines.mid(2, lines.size() - 3).join(' ');
            QVERIFY2(remedy.contains(QRegularExpression("\\b(Compruebe|Pida|Cierre)\\b")), qPrintable(remedy));
            QVERIFY(console.LitLamps().empty());
            ReasonsSeen().append(ReasonOf(lines[0]));
            box->accept();
        }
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
            OpenOnOperatorScreen(argc, argv);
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
        for (const char* said : {"No se han podido apagar los relés", "No se ha puesto en marcha",
                                 "La consola no se ha abierto.", "La consola termina ahora.",
                                 "La consola termina cuando cierre este mensaje.",
                                 "Los relés están apagados ahora: la parada ha llegado a ellos."})
            if (!text.contains(QString::fromUtf8(said)))
                missing.append(QString::fromUtf8(said));
        QVERIFY2(missing.isEmpty(), qPrintable(manual + " does not name:\n" + missing.join('\n')));
    }

    // While the message of a failed last all-off is open, the stops still write 0 and nothing
    // else starts; a stop that goes through says that the relays are off now, and the console
    // ends when the operator dismisses the box.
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
        bool motionDisabled = false;
        QTimer::singleShot(30, [&] {
            ErrorBox* box = ErrorBox::Open();
            if (!box)
                return;
            seen.append(box->Message());
            motionDisabled = !console.Widget("Atras")->isEnabled();
            console.Click("Atras"); // a motion: the console is ending
            console.Click("BitBtn5"); // a stop
            if (ErrorBox::Open())
                seen.append(ErrorBox::Open()->Message());
            if (ErrorBox::Open())
                ErrorBox::Open()->accept();
        });
        console.form->Close();
        QVERIFY(!console.form->Visible());
        QCOMPARE(seen.size(), 2);
        QVERIFY2(seen[0].startsWith("La consola termina ahora. ") && seen[0].contains("parada de emergencia"), qPrintable(seen[0]));
        QVERIFY(motionDisabled);
        QCOMPARE(console.port.attempts, 3); // the close's all-off, then the stop; no motion
        QCOMPARE(console.port.Values(), stopFails ? std::vector<std::uint16_t>{0x33}
                                                  : (std::vector<std::uint16_t>{0x33, 0}));
        if (stopFails)
            QVERIFY2(seen[1].startsWith("La consola termina ahora. ") && !seen[1].contains("apagados ahora"), qPrintable(seen[1]));
        else
            QCOMPARE(seen[1], QString("Los relés están apagados ahora: la parada ha llegado a ellos.\n"
                                      "La consola termina cuando cierre este mensaje."));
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
