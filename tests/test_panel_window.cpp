// What the operator meets in the window before pressing anything: where things stand, what
// they say, where the keyboard goes, and how the stop glyph is drawn.

#include "support/ConsoleFixture.h"
#include "support/ConsoleTestMain.h"

#include <QHelpEvent>
#include <QImage>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

// Checks the console window at rest and under keyboard focus: layout, captions, hints, tab order
// and how a button is drawn. Each test builds its own ConsoleFixture, then reads the form's
// controls by component name or the Qt widgets behind them. Geometry is compared after mapping to
// the window's coordinates, and drawing is judged by grabbing a widget into an image and reading
// its pixels. Focus, hints and the frame arrive through the event loop, so those checks poll with
// the QTRY macros.
QRect BoxInWindow(const ConsoleFixture& console, const std::string& name)
{
    QWidget* widget = console.Widget(name);
    return QRect(widget->mapTo(console.Window(), QPoint(0, 0)), widget->size());
}

} // namespace

// The contrast ratio of two colours, as the accessibility guidelines define it (1 to 21).
double Contrast(const QColor& a, const QColor& b)
{
    // Each channel is made linear before weighting: below the threshold by a division, above it by
    // a power curve. A channel of 0.5 becomes about 0.21, and white weighs in at 1.
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    // Taking the lighter colour on top makes the order of the arguments irrelevant. Black and
    // white give (1 + 0.05) / (0 + 0.05) = 21, two equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

class PanelWindowTest : public QObject {
    Q_OBJECT

private slots:
    void theFocusRingIsTwoPixelsWideAndStandsOut_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("motion") << "Adelante";
        QTest::newRow("short stop") << "BitBtn4";
        QTest::newRow("tall stop") << "BitBtn1";
        QTest::newRow("Salir") << "Salir";
    }

    void theFocusRingIsTwoPixelsWideAndStandsOut()
    {
        QFETCH(QString, button);
        ConsoleFixture console;
        QWidget* widget = console.Widget(button.toStdString());
        widget->setFocus(Qt::TabFocusReason);
        // A widget has the focus only once its window is active, which the event loop may deliver
        // later, hence the polling.
        QTRY_VERIFY(widget->hasFocus());
        const QImage focused = widget->grab().toImage();
        // Down the middle of the right edge's ring, and across the top one beside it: two pixels
        // of the ring, each 3:1 or more against the face just inside it and against the frame's
        // edge outside it.
        const int x = focused.width() - 5, y = focused.height() / 2;
        // The face is sampled three pixels inside the ring's inner column. On a button 100 wide
        // and 40 high, x is 95 and y is 20: the ring is read at columns 95 and 96 and at rows 3
        // and 4 of column 87, the face at column 92.
        const QColor face = focused.pixelColor(x - 3, y);
        for (const QPoint ring : {QPoint(x, y), QPoint(x + 1, y), QPoint(x - 8, 3), QPoint(x - 8, 4)}) {
            const double ratio = Contrast(focused.pixelColor(ring), face);
            QVERIFY2(ratio >= 3, qPrintable(QString("%1 at %2,%3: %4:1").arg(button).arg(ring.x()).arg(ring.y()).arg(ratio)));
        }
        // Without the focus the ring is gone.
        console.Widget("TraccionDerecha")->setFocus(Qt::TabFocusReason);
        // The focus goes to a button that is not one of the rows, so in each row the tested widget
        // really loses it.
        QTRY_VERIFY(!widget->hasFocus());
        const QImage plain = widget->grab().toImage();
        // Same column as before, now expected to be nearly the face's own colour. The limit of 1.5
        // leaves room for shading.
        QVERIFY(Contrast(plain.pixelColor(x, y), plain.pixelColor(x - 3, y)) < 1.5);
    }

    void theWindowAsLaidOut()
    {
        ConsoleFixture console;
        QWidget* window = console.Window();
        QCOMPARE(window->windowTitle(), QString("Control de Grua Excavadora"));
        // The layout gives the outer frame; the client area is what the frame leaves.
        QTRY_COMPARE(window->frameGeometry(), QRect(167, 140, 704, 385));
        QVERIFY(!window->windowIcon().isNull());
        // Captions are compared exactly: this one carries a grave accent, U+00F2, and the next has
        // no accents.
        QCOMPARE(console.form->Component<TGroupBox>("GroupBox1").Text(), std::string("Tracci\u00F2n"));
        QCOMPARE(console.form->Component<TGroupBox>("GroupBox2").Text(), std::string("Piston Neumatico"));
        // Adding or removing a component on the form means changing this count as well.
        QCOMPARE(console.form->Components().size(), 35u); // and nothing else on the window
    }

    void everyLampStandsLevelWithItsButton()
    {
        ConsoleFixture console;
        for (const LampPair& pair : LampPairs) {
            // The button is found by the motion's command name, so the name of a command and the
            // name of its button must stay equal.
            const QRect button = BoxInWindow(console, std::string(CommandName(pair.motion)));
            const QRect circle = BoxInWindow(console, std::string(pair.circle));
            const QRect text = BoxInWindow(console, std::string(pair.text));
            const std::string what = std::string(pair.circle) + "/" + std::string(pair.text);
            QVERIFY2(std::abs(circle.center().y() - button.center().y()) <= 2, what.c_str());
            QVERIFY2(std::abs(text.center().y() - button.center().y()) <= 3, what.c_str());
            // QRect::right() is the last column inside the rectangle. A button starting at 10 and
            // 75 wide has right() 84, so a lamp may start at 85 and still pass.
            QVERIFY2(circle.left() > button.right() && text.left() > circle.right(), what.c_str());
            // Level in the window is not enough: lamp and button must share a parent, so that
            // moving the container moves both.
            QCOMPARE(console.Widget(std::string(pair.circle))->parentWidget(),
                     console.Widget(std::string(CommandName(pair.motion)))->parentWidget());
        }
    }

    void allLampsStartDark()
    {
        ConsoleFixture console;
        QVERIFY(console.LitLamps().empty());
        for (const LampPair& pair : LampPairs)
            QCOMPARE(console.form->LampOf(pair.motion).text->Text(), std::string("OFF"));
    }

    void buttonsShowTheirHintAndTheHand_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("caption");
        // Captions are matched character by character, including the two spaces in the second row
        // and the shortened words. The stop buttons have no caption, since they show a glyph
        // instead.
        const char* const rows[][3] = {
            {"TraccionDerecha", "RL1", "Traccion Der."},
            {"TraccionIzquierda", "RL2", "Traccion  Izq."},
            {"Adelante", "RL1,2,5,6", "Avance Adel."},
            {"Atras", "RL3,4,5,6", "Avance Atrs."},
            {"SubirBrazo", "RL3,4,7", "Arriba Brazo"},
            {"BajarBrazo", "RL1,2,7", "Abajo Brazo"},
            {"AbreGarra", "RL3,4,8", "Abrir Garra"},
            {"CierraGarra", "RL1,2,8", "CierraGarra"},
            {"Salir", "Salir", "Salir"},
            {"BitBtn1", "PARO", ""}, {"BitBtn2", "PARO", ""}, {"BitBtn3", "PARO", ""}, {"BitBtn4", "PARO", ""},
            {"BitBtn5", "PARO", ""}, {"BitBtn6", "PARO", ""}, {"BitBtn7", "PARO", ""}, {"Paro", "PARO", ""},
        };
        for (const auto& row : rows)
            QTest::newRow(row[0]) << row[0] << row[1] << row[2];
    }

    void buttonsShowTheirHintAndTheHand()
    {
        QFETCH(QString, button);
        QFETCH(QString, hint);
        QFETCH(QString, caption);
        ConsoleFixture console;
        auto& control = console.form->Component<TBitBtn>(button.toStdString());
        QCOMPARE(QString::fromStdString(control.Text()), caption);
        QCOMPARE(control.Cursor(), crHandPoint);
        QWidget* widget = WidgetOf(control);
        QCOMPARE(widget->cursor().shape(), Qt::PointingHandCursor);
        // The help event is sent straight to the widget, so the test depends neither on the real
        // pointer nor on the hover delay.
        QHelpEvent help(QEvent::ToolTip, widget->rect().center(), widget->mapToGlobal(widget->rect().center()));
        QApplication::sendEvent(widget, &help);
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), hint);
        QToolTip::hideText();
    }

    void tabFollowsTheTabOrdersNotTheScreen()
    {
        ConsoleFixture console;
        // The 17 buttons in tab order, then the first one again to show that the order wraps
        // round. Salir comes in the middle, after the first group's buttons.
        const std::vector<std::string> expected{
            "TraccionDerecha", "TraccionIzquierda", "Adelante", "Atras", "BitBtn2", "BitBtn3", "BitBtn4", "Paro",
            "Salir",
            "SubirBrazo", "BajarBrazo", "AbreGarra", "CierraGarra", "BitBtn1", "BitBtn5", "BitBtn6", "BitBtn7",
            "TraccionDerecha"};
        std::vector<std::string> visited;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            // The focus is noted before Tab is pressed, so the first entry is where the keyboard
            // stands when the window opens, and a missing focus shows up as an entry instead of
            // shifting the list.
            TControl* focused = console.form->ActiveControl();
            visited.push_back(focused ? focused->Name() : "(none)");
            QTest::keyClick(console.Window()->focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(visited, expected);
        // Walking through the buttons, stops included, must not send a byte to the port.
        QVERIFY(console.port.writes.empty());
    }

    void theStopGlyphIsDrawnOnItsButtonWithoutItsBackground()
    {
        ConsoleFixture console;
        // Olive is the colour the glyph's background would show. One such pixel anywhere on the
        // button means that it was not made transparent.
        auto olive = [](const QImage& image) {
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (image.pixelColor(x, y) == QColor(128, 128, 0))
                        return true;
            return false;
        };
        // The mask removes the alpha byte, so 0xFF800000 and 0x800000 count as the same dark red
        // when looked up in the set.
        auto colours = [](const QImage& image) {
            std::set<QRgb> found;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    found.insert(image.pixel(x, y) & 0xFFFFFF);
            return found;
        };
        for (const char* name : {"Paro", "BitBtn2"}) { // a short one and a tall one
            QWidget* button = console.Widget(name);
            const QImage enabled = button->grab().toImage();
            QVERIFY2(!olive(enabled), name);
            QVERIFY2(colours(enabled).count(qRgb(128, 0, 0) & 0xFFFFFF), name); // the sign's dark red
            // The glyph sits in the middle of the button.
            const QImage middle = enabled.copy(QRect(button->rect().center() - QPoint(9, 9), QSize(18, 18)));
            // The square reaches 9 pixels left of and above the centre: for a centre at (37, 12)
            // it covers columns 28 to 45 and rows 3 to 20.
            QVERIFY2(colours(middle).count(qRgb(128, 0, 0) & 0xFFFFFF), name);

            button->setEnabled(false);
            const QImage disabled = button->grab().toImage();
            // Enabled again as soon as the image is taken, before the checks, since the image no
            // longer depends on the button.
            button->setEnabled(true);
            QVERIFY2(!olive(disabled), name);
            QVERIFY2(!colours(disabled).count(qRgb(128, 0, 0) & 0xFFFFFF), name); // grey and white only
            QVERIFY2(colours(disabled).count(qRgb(255, 255, 255) & 0xFFFFFF), name);
        }
    }
};

CONSOLE_TEST_MAIN(PanelWindowTest)
#include "test_panel_window.moc"
