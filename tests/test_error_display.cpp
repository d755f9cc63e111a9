// The console's errors as the operator meets them on a 1024 x 768 screen: the message box stands
// where it covers no lamp, speaks Spanish, and leaves every button usable.

#include "FakeSystemCalls.h"
#include "relay/linux/PpdevPort.h"
#include "support/ConsoleFixture.h"
#include "support/ConsoleTestMain.h"
#include "toolkit/qt/ErrorBox.h"

#include <QApplication>
#include <QPushButton>
#include <QScreen>

namespace {

QRect OnScreen(QWidget* widget)
{
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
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
        QCOMPARE(ErrorBox::Open(), box); // the stop did not need the box out of the way
        box->accept();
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
