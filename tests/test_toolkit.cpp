// The toolkit's own promises: a layout mistake stops the window from being built, an error
// inside a handler is shown and leaves the event loop running, and only a change repaints.

#include "support/ConsoleTestMain.h"
#include "toolkit/Backend.h"
#include "toolkit/FormLayout.h"
#include "toolkit/qt/AccessibilityWanted.h"
#include "toolkit/qt/BmpImage.h"
#include "toolkit/qt/ErrorBox.h"
#include "toolkit/qt/Native.h"
#include "toolkit/qt/Widgets.h"

#include "panel_embedded.h"

#include <QAccessible>
#include <QApplication>
#include <QBuffer>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <optional>
#include <utility>
#include <vector>

namespace {

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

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

    // A text of many lines, as a summary to read and copy: it keeps its lines, scrolls, can be
    // selected and cannot be changed; a long label goes on in its next line, as on Windows.
    void aMemoHoldsLinesToReadAndALabelWraps()
    {
        TForm form;
        const ControlSpec rows[] = {{"Texto", "TMemo", "", 1, 1, 150, 40, "", "", -1, "", &kPlain},
                                    {"Etiqueta", "TLabel", "", 1, 50, 60, 40, "", "", -1, "", &kPlain}};
        BuildForm(form, TestWindow(rows), {});
        form.Show();
        QString text;
        for (int line = 1; line <= 20; ++line)
            text += QString("Línea %1\n").arg(line);
        form.Component<TMemo>("Texto").SetText(text.toStdString());
        QCOMPARE(QString::fromStdString(form.Component<TMemo>("Texto").Text()), text);
        auto* memo = qobject_cast<QPlainTextEdit*>(WidgetOf(*form.FindComponent("Texto")));
        QVERIFY(memo && memo->isReadOnly());
        QVERIFY(memo->textInteractionFlags() & Qt::TextSelectableByMouse);
        QVERIFY(memo->verticalScrollBar()->maximum() > 0);
        auto* label = qobject_cast<QLabel*>(WidgetOf(*form.FindComponent("Etiqueta")));
        QVERIFY(label && label->wordWrap());
        // The focus goes where it is sent.
        const ControlSpec button[] = {{"Boton", "TBitBtn", "", 1, 1, 50, 20, "A", "", 0, "", &kPlain},
                                      {"Otro", "TBitBtn", "", 60, 1, 50, 20, "B", "", 1, "", &kPlain}};
        TForm other;
        BuildForm(other, TestWindow(button), {});
        other.Show();
        WidgetOf(other)->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(WidgetOf(other)));
        other.Component<TBitBtn>("Otro").SetFocus();
        QVERIFY(other.Component<TBitBtn>("Otro").Focused());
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
        auto* button = qobject_cast<QPushButton*>(WidgetOf(*form.FindComponent("Boton")));
        QTest::mouseClick(button, Qt::LeftButton);
        ErrorBox* box = ErrorBox::Open();
        QVERIFY(box);
        QCOMPARE(box->Message(), QString("Primer fallo"));
        // The box blocks nothing: the window's buttons still run their handlers.
        QVERIFY(!QApplication::activeModalWidget());
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(ErrorBox::Open(), box); // one box, with the newer message
        QCOMPARE(box->Message(), QString("Segundo fallo"));
        int boxes = 0;
        for (QWidget* window : QApplication::topLevelWidgets())
            boxes += window->isVisible() && dynamic_cast<ErrorBox*>(window);
        QCOMPARE(boxes, 1);
        // A handler that goes through ends what the box told of: the box goes with it.
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(runs, 3);
        QTRY_VERIFY(!ErrorBox::Open());
    }

    void theBoxSpeaksSpanishAndBearsTheWindowsCaption()
    {
        TForm form;
        BuildForm(form, TestWindow({}), {});
        form.Show();
        Application->ShowException(Exception("Algo ha fallado."));
        ErrorBox* box = ErrorBox::Open();
        QVERIFY(box);
        QCOMPARE(box->windowTitle(), QString("Prueba"));
        const QList<QPushButton*> buttons = box->findChildren<QPushButton*>();
        QCOMPARE(buttons.size(), 1);
        QCOMPARE(buttons.front()->text(), QString("Aceptar"));
        QTest::mouseClick(buttons.front(), Qt::LeftButton);
        QTRY_VERIFY(!ErrorBox::Open());
    }

    void keysForTheWindowNeverDismissTheBox()
    {
        TForm form;
        const ControlSpec rows[] = {{"Boton", "TBitBtn", "", 1, 1, 50, 20, "A", "", 0, "Click", &kPlain}};
        int runs = 0;
        EventTable events;
        events.notify["Click"] = [&] {
            ++runs;
            throw Exception("Fallo");
        };
        BuildForm(form, TestWindow(rows), events);
        form.Show();
        QWidget* window = WidgetOf(form);
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QWidget* button = WidgetOf(*form.FindComponent("Boton"));
        QTest::keyClick(button, Qt::Key_Space);
        QVERIFY(ErrorBox::Open());
        // Whatever the box would do on showing has been done once it is on the screen.
        QVERIFY(QTest::qWaitForWindowExposed(ErrorBox::Open()));
        QCOMPARE(QApplication::activeWindow(), window);
        QVERIFY(button->hasFocus());
        for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Escape})
            QTest::keyClick(QApplication::focusWidget(), key);
        QCOMPARE(runs, 3);
        QVERIFY(ErrorBox::Open());
        ErrorBox::Open()->accept();
    }

    void aFailedLastStepSaysTheConsoleEndsAndWaitsForTheOperator()
    {
        TForm form;
        BuildForm(form, TestWindow({}), {});
        form.Show();
        Application->ShowException(Exception("Un fallo anterior."));
        QString seenWhileOpen;
        bool blocked = true;
        QTimer::singleShot(50, [&] {
            if (ErrorBox* box = ErrorBox::Open()) {
                seenWhileOpen = box->Message();
                blocked = QApplication::activeModalWidget() != nullptr;
                box->accept();
            }
        });
        QVERIFY(!Application->GuardLastStep([] { throw Exception("No se han podido apagar los relés."); }));
        QCOMPARE(seenWhileOpen, QString("La consola termina ahora. No se han podido apagar los relés.\n"
                                        "Si la máquina se mueve, pulse la parada de emergencia."));
        QVERIFY(!blocked); // the window's stops stay usable
        QVERIFY(!ErrorBox::Open()); // the earlier box made way for the last one
    }

    // What the operator reads at each moment: while the console runs, every part in order; at
    // start-up, that it did not open, once, with the error's advice for that moment; at the end,
    // that it ends, with the emergency stop and what still works while the box is open, and
    // nothing that would hold only for a next order.
    void theMomentComesFirstAndIsSaidOnce_data()
    {
        QTest::addColumn<bool>("structured");
        QTest::addColumn<QString>("moment");
        QTest::addColumn<QString>("expected");
        const QString outcome = "No se han podido apagar los relés: el puerto no responde.";
        const QString safety = "No se sabe qué relés están activados.";
        QTest::newRow("running") << true << "running"
                                 << outcome + "\n" + safety + "\nCompruebe el cable. La próxima orden lo reabre.\n"
                                                              "Detalle técnico: PPWDATA 0x00."
                                 ;
        QTest::newRow("start-up") << true << "start-up"
                                  << "La consola no se ha abierto. " + outcome +
                                         "\nNo conecte la potencia.\nCompruebe el cable.\nDetalle técnico: PPWDATA 0x00.";
        QTest::newRow("ending") << true << "ending"
                                << "La consola termina ahora. " + outcome + "\n" + safety +
                                       "\nCompruebe el cable.\nDetalle técnico: PPWDATA 0x00.";
        QTest::newRow("ending beside the window") << true << "ending beside the window"
                                                  << "La consola termina ahora. " + outcome + "\n" + safety +
                                                         "\nLos paros siguen.\nCompruebe el cable.\nDetalle técnico: "
                                                         "PPWDATA 0x00.";
        QTest::newRow("start-up, a plain message") << false << "start-up"
                                                   << "La consola no se ha abierto. No hay pantalla.";
        QTest::newRow("ending, a plain message")
            << false << "ending"
            << "La consola termina ahora. No hay pantalla.\nSi la máquina se mueve, pulse la parada de emergencia.";
    }

    void theMomentComesFirstAndIsSaidOnce()
    {
        QFETCH(bool, structured);
        QFETCH(QString, moment);
        QFETCH(QString, expected);
        const Exception error = structured ? Exception(ErrorParts{"No se han podido apagar los relés: el puerto no responde.",
                                                                  "No se sabe qué relés están activados.",
                                                                  "Compruebe el cable.", "La próxima orden lo reabre.",
                                                                  "PPWDATA 0x00", "No conecte la potencia."})
                                           : Exception("No hay pantalla.");
        std::string message = moment == "running"    ? error.what()
                              : moment == "start-up" ? backend::StartUpMessage(error)
                              : moment == "ending"   ? backend::EndingMessage(error)
                                                     : backend::EndingMessage(error, "Los paros siguen.");
        QCOMPARE(QString::fromStdString(message), expected);
        QCOMPARE(QString::fromStdString(message).count("no se ha abierto"), moment == "start-up" ? 1 : 0);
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

    // The toolkit reads its bitmaps itself; what it reads must be what Qt's own reader reads.
    void bitmapsDecodeAsQtDecodesThem_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("stop glyph, 4 bits") << QByteArray(reinterpret_cast<const char*>(images::StopGlyph.bytes),
                                                           qsizetype(images::StopGlyph.size));
        QTest::newRow("icon, 4 bits") << QByteArray(reinterpret_cast<const char*>(images::ApplicationIcon.bytes),
                                                     qsizetype(images::ApplicationIcon.size));
        for (const auto& [name, format] : {std::pair{"1 bit", QImage::Format_Mono},
                                           std::pair{"8 bits", QImage::Format_Indexed8},
                                           std::pair{"24 bits", QImage::Format_RGB888}}) {
            // Odd widths, so that every row carries padding.
            QImage image(7, 5, QImage::Format_RGB32);
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    image.setPixel(x, y, qRgb(x * 36, y * 60, (x + y) % 2 ? 255 : 0));
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            QVERIFY(image.convertToFormat(format).save(&buffer, "BMP"));
            QTest::newRow(name) << bytes;
        }
    }

    void bitmapsDecodeAsQtDecodesThem()
    {
        QFETCH(QByteArray, file);
        QImage expected;
        QVERIFY(expected.loadFromData(file, "BMP"));
        const QImage decoded = DecodeBmp(reinterpret_cast<const unsigned char*>(file.constData()), std::size_t(file.size()));
        QCOMPARE(decoded.size(), expected.size());
        QCOMPARE(decoded.convertToFormat(QImage::Format_RGB32), expected.convertToFormat(QImage::Format_RGB32));
    }

    void aDamagedBitmapDecodesToNothing()
    {
        const QByteArray good(reinterpret_cast<const char*>(images::StopGlyph.bytes), qsizetype(images::StopGlyph.size));
        const auto decode = [](const QByteArray& file) {
            return DecodeBmp(reinterpret_cast<const unsigned char*>(file.constData()), std::size_t(file.size()));
        };
        QVERIFY(!decode(good).isNull());
        QVERIFY(decode(good.left(good.size() - 1)).isNull()); // pixels cut short
        QVERIFY(decode(good.left(60)).isNull());              // palette cut short
        QByteArray notBmp = good;
        notBmp[0] = 'X';
        QVERIFY(decode(notBmp).isNull());
        QByteArray compressed = good;
        compressed[14 + 16] = 2; // BI_RLE4
        QVERIFY(decode(compressed).isNull());
    }

    // A command goes out before the button is drawn pressed or released: Qt draws a button, and
    // sends the drawing to the display, before it tells of the press or the click.
    void aButtonActsBeforeItIsDrawnPressedOrReleased_data()
    {
        QTest::addColumn<bool>("actsOnPress");
        QTest::addColumn<bool>("bySpace");
        QTest::newRow("on release, mouse") << false << false;
        QTest::newRow("on release, Space") << false << true;
        QTest::newRow("on press, mouse") << true << false;
        QTest::newRow("on press, Space") << true << true;
    }

    void aButtonActsBeforeItIsDrawnPressedOrReleased()
    {
        QFETCH(bool, actsOnPress);
        QFETCH(bool, bySpace);
        const ControlStyle style{.actsOnPress = actsOnPress};
        const ControlSpec rows[] = {{"Boton", "TBitBtn", "", 1, 1, 50, 20, "A", "", 0, "Click", &style}};
        TForm form;
        int runs = 0;
        int paintsWhenRun = -1;
        PaintCounter* paints = nullptr;
        EventTable events;
        events.notify["Click"] = [&] {
            ++runs;
            paintsWhenRun = paints->paints;
        };
        BuildForm(form, TestWindow(rows), events);
        form.Show();
        QVERIFY(QTest::qWaitForWindowExposed(WidgetOf(form)));
        auto* button = qobject_cast<QPushButton*>(WidgetOf(*form.FindComponent("Boton")));
        button->setFocus();
        QTRY_VERIFY(button->hasFocus());
        PaintCounter counter(button);
        paints = &counter;
        if (bySpace)
            QTest::keyPress(button, Qt::Key_Space);
        else
            QTest::mousePress(button, Qt::LeftButton, {}, button->rect().center());
        const int paintsAfterPress = counter.paints;
        QVERIFY(paintsAfterPress > 0); // drawn pressed, after acting or not
        if (bySpace)
            QTest::keyRelease(button, Qt::Key_Space);
        else
            QTest::mouseRelease(button, Qt::LeftButton, {}, button->rect().center());
        QCOMPARE(runs, 1);
        QCOMPARE(paintsWhenRun, actsOnPress ? 0 : paintsAfterPress);
        QVERIFY(counter.paints > paintsAfterPress); // and drawn released
    }

    // A press through the window, as the display delivers it: a button that acts on the press
    // acts before Qt moves the focus to it (whose focus events and repaints would come first),
    // once; the focus still follows the click, and a button that acts on the release is run once.
    void aPressActsBeforeTheFocusMoves_data()
    {
        QTest::addColumn<bool>("actsOnPress");
        QTest::newRow("acts on the press") << true;
        QTest::newRow("acts on the release") << false;
    }

    void aPressActsBeforeTheFocusMoves()
    {
        QFETCH(bool, actsOnPress);
        const ControlStyle style{.actsOnPress = actsOnPress};
        const ControlSpec rows[] = {{"Otro", "TBitBtn", "", 1, 1, 50, 20, "B", "", 0, "Other", nullptr},
                                    {"Boton", "TBitBtn", "", 1, 40, 50, 20, "A", "", 1, "Click", &style}};
        TForm form;
        int runs = 0, others = 0;
        QWidget* focusWhenRun = nullptr;
        EventTable events;
        events.notify["Click"] = [&] {
            ++runs;
            focusWhenRun = QApplication::focusWidget();
        };
        events.notify["Other"] = [&] { ++others; };
        BuildForm(form, TestWindow(rows), events);
        form.Show();
        QWidget* window = WidgetOf(form);
        QVERIFY(QTest::qWaitForWindowActive(window));
        auto* other = WidgetOf(*form.FindComponent("Otro"));
        auto* button = WidgetOf(*form.FindComponent("Boton"));
        other->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), other);
        const QPoint at = button->mapTo(window, button->rect().center());
        QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, at);
        QCOMPARE(runs, actsOnPress ? 1 : 0);
        if (actsOnPress)
            QCOMPARE(focusWhenRun, other);
        QCOMPARE(QApplication::focusWidget(), button); // the click still takes the focus
        QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, at);
        QCOMPARE(runs, 1);
        QCOMPARE(others, 0);
        // A second press is acted on afresh: nothing of the first one's is left to swallow it.
        QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, at);
        QCOMPARE(runs, 2);
    }

    // The group box paints from a copy of its frame; it must look as Qt's own does, also after
    // what the copy depends on has changed.
    void aGroupBoxLooksAsQtsOwn_data()
    {
        QTest::addColumn<int>("change");
        QTest::newRow("as built") << 0;
        QTest::newRow("new title") << 1;
        QTest::newRow("new size") << 2;
        QTest::newRow("disabled") << 3;
        QTest::newRow("new font") << 4;
    }

    void aGroupBoxLooksAsQtsOwn()
    {
        QFETCH(int, change);
        QWidget window;
        window.resize(400, 200);
        auto* ours = new GroupBoxWidget(&window);
        auto* theirs = new QGroupBox(&window);
        ours->SetTitle("Tracci\u00F2n");
        theirs->setTitle("Tracci\u00F2n");
        for (QGroupBox* box : {static_cast<QGroupBox*>(ours), theirs})
            box->resize(150, 120);
        theirs->move(200, 0);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const auto shot = [&](QWidget* box) {
            return window.grab(box->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
        };
        (void)shot(ours); // the copy is made for the first look
        for (QGroupBox* box : {static_cast<QGroupBox*>(ours), theirs}) {
            switch (change) {
            case 1:
                if (box == ours)
                    ours->SetTitle("Piston Neumatico");
                else
                    box->setTitle("Piston Neumatico");
                break;
            case 2: box->resize(170, 100); break;
            case 3: box->setEnabled(false); break;
            case 4: box->setFont(QFont("DejaVu Sans", 15)); break;
            default: break;
            }
        }
        QCOMPARE(shot(ours), shot(theirs));
    }

    // The title reaches Qt's group box only at its first paint; a screen reader reads it all along.
    void aGroupBoxIsNamedByItsTitleBeforeAndAfterItPaints()
    {
        QWidget window;
        window.resize(200, 150);
        auto* box = new GroupBoxWidget(&window);
        box->resize(150, 120);
        box->SetTitle("Tracci\u00F2n");
        const auto name = [&] { return QAccessible::queryAccessibleInterface(box)->text(QAccessible::Name); };
        QCOMPARE(name(), QString("Tracci\u00F2n"));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        (void)window.grab(); // painted
        QCOMPARE(box->title(), QString("Tracci\u00F2n"));
        QCOMPARE(name(), QString("Tracci\u00F2n"));
        box->SetTitle("Brazo");
        QCOMPARE(name(), QString("Brazo"));
        QCOMPARE(box->Title(), QString("Brazo"));
    }

    // A handler may set every lamp on every click; only what changed may cost a repaint.
    void settingTheSameLookAgainRepaintsNothing_data()
    {
        QTest::addColumn<int>("change");
        QTest::newRow("brush colour") << 0;
        QTest::newRow("pen colour") << 1;
        QTest::newRow("pen width") << 2;
        QTest::newRow("label text") << 3;
    }

    void settingTheSameLookAgainRepaintsNothing()
    {
        QFETCH(int, change);
        TForm form;
        const ControlSpec rows[] = {{"Figura", "TShape", "", 1, 1, 20, 20, "", "", -1, "", &kPlain},
                                    {"Texto", "TLabel", "", 30, 1, 40, 20, "OFF", "", -1, "", &kPlain}};
        BuildForm(form, TestWindow(rows), {});
        form.Show();
        QVERIFY(QTest::qWaitForWindowExposed(WidgetOf(form)));
        auto& shape = form.Component<TShape>("Figura");
        auto& label = form.Component<TLabel>("Texto");
        QWidget* changed = change == 3 ? WidgetOf(label) : WidgetOf(shape);
        QWidget* other = change == 3 ? WidgetOf(shape) : WidgetOf(label);
        PaintCounter paints(changed);
        // The window paints everything it has to in one pass: once the other control, asked to
        // repaint, has painted, a repaint that the change asked for would have come with it.
        PaintCounter otherPaints(other);
        const auto paintPassDone = [&] {
            const int before = otherPaints.paints;
            other->update();
            return QTest::qWaitFor([&] { return otherPaints.paints > before; });
        };
        const auto set = [&](bool other) {
            switch (change) {
            case 0: shape.Brush().SetColor(other ? clRed : kPlain.brushColor); break;
            case 1: shape.Pen().SetColor(other ? clRed : kPlain.penColor); break;
            case 2: shape.Pen().SetWidth(other ? 3 : kPlain.penWidth); break;
            default: label.SetText(other ? "ON" : "OFF"); break;
            }
        };
        set(false);
        QVERIFY(paintPassDone());
        QCOMPARE(paints.paints, 0);
        set(true);
        QTRY_COMPARE(paints.paints, 1);
        set(true);
        QVERIFY(paintPassDone());
        QCOMPARE(paints.paints, 1);
    }

    // What the session says of accessibility, read from the environment as Qt reads the same
    // variables (here without X, so the display's root window says nothing).
    void accessibilityIsWantedWhereTheSessionSaysSo_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value"); // "-": not set at all
        QTest::addColumn<bool>("wanted");
        QTest::newRow("nothing set") << "QT_ACCESSIBILITY" << "-" << false;
        QTest::newRow("the session's QT_ACCESSIBILITY=1") << "QT_ACCESSIBILITY" << "1" << true;
        QTest::newRow("QT_ACCESSIBILITY=0") << "QT_ACCESSIBILITY" << "0" << false;
        QTest::newRow("QT_ACCESSIBILITY empty") << "QT_ACCESSIBILITY" << "" << false;
        QTest::newRow("Qt's override, even empty") << "QT_LINUX_ACCESSIBILITY_ALWAYS_ON" << "" << true;
        QTest::newRow("a named bus") << "AT_SPI_BUS_ADDRESS" << "unix:path=/run/a11y" << true;
        QTest::newRow("an empty bus address") << "AT_SPI_BUS_ADDRESS" << "" << false;
    }
    void accessibilityIsWantedWhereTheSessionSaysSo()
    {
        QFETCH(QString, name);
        QFETCH(QString, value);
        QFETCH(bool, wanted);
        static const char* const signs[] = {"QT_ACCESSIBILITY", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "AT_SPI_BUS_ADDRESS"};
        std::vector<std::pair<const char*, std::optional<QByteArray>>> saved;
        for (const char* sign : signs) {
            saved.emplace_back(sign, qEnvironmentVariableIsSet(sign) ? std::optional(qgetenv(sign)) : std::nullopt);
            qunsetenv(sign);
        }
        if (value != "-")
            qputenv(name.toLatin1().constData(), value.toLocal8Bit());
        const bool seen = AccessibilityWanted(ReadAccessibilitySigns());
        for (const auto& [sign, old] : saved) {
            if (old)
                qputenv(sign, *old);
            else
                qunsetenv(sign);
        }
        QCOMPARE(seen, wanted);
    }
};

CONSOLE_TEST_MAIN(ToolkitTest)
#include "test_toolkit.moc"
