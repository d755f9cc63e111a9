// The toolkit's own promises: a layout mistake stops the window from being built, and an error
// inside a handler is shown and leaves the event loop running.

#include "support/ConsoleTestMain.h"
#include "support/MessageBoxWatcher.h"
#include "toolkit/FormLayout.h"
#include "toolkit/qt/Native.h"

#include <QPushButton>

namespace {

const ControlStyle kPlain{};

// A small window holding `controls`, its close event bound to `onClose`.
FormSpec TestWindow(std::span<const ControlSpec> controls, std::string_view onClose = "")
{
    return {"Prueba", 0, 0, 200, 100, clBtnFace, {"MS Sans Serif", -11, clWindowText, DEFAULT_CHARSET},
            nullptr, "", onClose, controls};
}

QString BuildError(std::span<const ControlSpec> controls, const EventTable& events)
{
    TForm form;
    try {
        BuildForm(form, TestWindow(controls), events);
    } catch (const Exception& error) {
        return QString::fromStdString(error.Message());
    }
    return {};
}

} // namespace

class ToolkitTest : public QObject {
    Q_OBJECT

private slots:
    void layoutMistakesStopTheBuild_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QString>("handler");
        QTest::addColumn<QString>("named");
        QTest::newRow("unknown class") << "TEdit" << "" << "" << "«TEdit»";
        QTest::newRow("unknown handler") << "TBitBtn" << "" << "NoSuchClick" << "«NoSuchClick»";
        QTest::newRow("unknown parent") << "TBitBtn" << "GroupBox9" << "" << "«GroupBox9»";
        QTest::newRow("handler on a label") << "TLabel" << "" << "Click" << "«Boton»";
    }

    void layoutMistakesStopTheBuild()
    {
        QFETCH(QString, className);
        QFETCH(QString, parent);
        QFETCH(QString, handler);
        QFETCH(QString, named);
        const std::string cls = className.toStdString(), par = parent.toStdString(), hnd = handler.toStdString();
        const ControlSpec rows[] = {{"Boton", cls, par, 1, 1, 50, 20, "A", "", 0, hnd, &kPlain}};
        EventTable events;
        events.notify["Click"] = [] {};
        const QString message = BuildError(rows, events);
        QVERIFY2(message.contains(named), qPrintable(message));
        QVERIFY2(message.contains("no se puede construir"), qPrintable(message));
    }

    void aRepeatedNameStopsTheBuild()
    {
        const ControlSpec rows[] = {{"Boton", "TBitBtn", "", 1, 1, 50, 20, "A", "", 0, "", &kPlain},
                                    {"Boton", "TBitBtn", "", 1, 30, 50, 20, "B", "", 1, "", &kPlain}};
        QVERIFY(BuildError(rows, {}).contains("«Boton»"));
    }

    void anErrorInAHandlerIsShownAndTheLoopGoesOn()
    {
        TForm form;
        const ControlSpec rows[] = {{"Boton", "TBitBtn", "", 1, 1, 50, 20, "A", "", 0, "Click", &kPlain}};
        int runs = 0;
        EventTable events;
        events.notify["Click"] = [&] {
            ++runs;
            if (runs == 1)
                throw Exception("Primer fallo");
            if (runs == 2)
                throw std::runtime_error("Segundo fallo");
        };
        BuildForm(form, TestWindow(rows), events);
        form.Show();
        MessageBoxWatcher boxes;
        auto* button = qobject_cast<QPushButton*>(WidgetOf(*form.FindComponent("Boton")));
        for (int i = 0; i < 3; ++i)
            QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(runs, 3);
        QCOMPARE(boxes.texts, (QStringList{"Primer fallo", "Segundo fallo"}));
    }

    void aCloseHandlerMayKeepTheWindowOpen()
    {
        TForm form;
        TCloseAction given = caFree;
        BuildForm(form, TestWindow({}, "Close"),
                  {{}, {{"Close", [&](TCloseAction& action) {
                             given = action;
                             action = caNone;
                         }}}});
        form.Show();
        form.Close();
        QCOMPARE(given, caHide);
        QVERIFY(form.Visible());
    }
};

CONSOLE_TEST_MAIN(ToolkitTest)
#include "test_toolkit.moc"
