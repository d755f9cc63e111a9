// The wiring check: its summary over wiring maps, and its window walked through on a recording
// port, where no write ever has more than one bit set and a failed write moves nothing on.

#include "support/ConsoleTestMain.h"
#include "support/TestPorts.h"

#include "panel/Unit1.h"
#include "relay/PortSeam.h"
#include "toolkit/FormLayout.h"
#include "toolkit/System.h"
#include "toolkit/qt/Native.h"
#include "wiring/MotionCaptions.h"
#include "wiring/Prueba.h"
#include "wiring/WiringRecord.h"
#include "wiring/WiringSummary.h"

#include <QKeyEvent>
#include <QTest>

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <bit>
#include <ctime>
#include <functional>
#include <map>
#include <memory>

// Qt Test keeps each column's value in a QVariant, so the types handed to addColumn and QFETCH
// must be known to the meta-type system; without these lines the data tables further down would
// not compile.
Q_DECLARE_METATYPE(WiringMap)
Q_DECLARE_METATYPE(std::optional<RelaySet>)

namespace {

// The wiring every other map here is measured against: data line n drives relay n + 1, so D0 goes
// to RL1 and D7 to RL8. Lines count from 0 and relays from 1, which is why the index is shifted
// before RelayBit.
WiringMap Right()
{
    WiringMap map;
    for (int line = 0; line < kDataLines; ++line)
        map[line] = RelayBit(line + 1);
    return map;
}

// The right wiring but for `changes`: {line, {relays...}}, an empty list for none.
WiringMap With(std::initializer_list<std::pair<int, std::initializer_list<int>>> changes)
{
    WiringMap map = Right();
    for (const auto& [line, relays] : changes) {
        // The right relay is cleared first, so the list replaces it instead of adding to it. {2,
        // {4}} leaves D2 on RL4 alone, {1, {2, 3}} bridges D1 to RL2 and RL3, and {5, {}} leaves
        // D5 dead. Lines that are not named keep their right relay.
        map[line] = 0;
        for (int relay : relays)
            map[line] |= RelayBit(relay);
    }
    return map;
}

// Turns the summary's UTF-8 lines into a QStringList, so that QCOMPARE can set them against the
// expected lists and report the first entry that differs.
QStringList Strings(const std::vector<std::string>& lines)
{
    QStringList list;
    for (const std::string& line : lines)
        list << QString::fromStdString(line);
    return list;
}

// A file that cannot be opened reads as an empty string, so a missing record shows up as a failed
// comparison in the calling test. The bytes are read without newline translation, which lets the
// text be compared exactly with the window's.
QString ReadFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// A fixed clock, PC, user and folder for the record; the clock moves a second at each reading.
struct FixedRecord {
    // The order of the members matters: `folder` is initialised from `home`, and the lambdas in
    // `source` read `clock` and `folder` through `this`. Being declared last, `source` is also
    // destroyed first, while what its lambdas read still exists.
    QTemporaryDir home;
    std::time_t clock = 1798248645; // 2026-12-26 01:30:45 UTC
    std::string folder = home.path().toStdString();
    // The folder's lambda returns the member as it stands at each call, so a test can change
    // `record.folder` after the window is made and the next record goes there.
    ScopedRecordSource source{{[this] { return clock++; }, [] { return std::string("banco-3"); },
                               [] { return std::string("Ana Pérez"); }, [this] { return folder; }}};
};

// The check's window, created and shown as at start-up, on a recording port.
struct CheckFixture {
    // The port, its replacement and the record's source are declared before the form, so they are
    // in place when the form is built and outlive it when the fixture is torn down.
    RecordingPort port;
    ScopedRelayPortReplacement seam{port};
    FixedRecord record;
    std::unique_ptr<TPrueba> form;

    // DoCreate runs before Show, and the constructor then waits for the window to be exposed,
    // because the tests send mouse and key events to its widgets. A window that does not appear
    // gives only a warning here; the test's own checks decide the result.
    CheckFixture()
    {
        form = std::make_unique<TPrueba>();
        form->DoCreate();
        form->Show();
        if (!QTest::qWaitForWindowExposed(WidgetOf(*form)))
            qWarning("the check's window was not shown");
    }

    // Sends a mouse click to the middle of the widget instead of calling the handler, so a
    // disabled button stays without effect just as it would for the user. The name must be one of
    // the form's components, because the result of FindComponent is dereferenced unchecked.
    void Click(const std::string& name) const
    {
        QWidget* button = WidgetOf(*form->FindComponent(name));
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }

    // Answers the step that is on with `relays`: one button, "Ninguno", or "Varios" and a tick each.
    void AnswerWith(RelaySet relays) const
    {
        // The answer buttons must be enabled, so a line has to be on or the cable-out question
        // open. A set of 0 is a real answer, "no relay", and has its own button.
        if (relays == 0) {
            Click("Ninguno");
            return;
        }
        // With one relay, a click on its button is the whole answer. The button's number comes
        // from the bit's position: a set of 0x10 has four zeros below its bit, which gives RL5.
        // The cast is there because std::popcount and std::countr_zero accept only unsigned types.
        if (std::popcount(unsigned(relays)) == 1) {
            Click("RL" + std::to_string(std::countr_zero(unsigned(relays)) + 1));
            return;
        }
        // After "Varios" the same RL buttons only tick and untick; nothing is answered until
        // "Confirmar". There are as many relays as data lines, so kDataLines bounds this loop as
        // well.
        Click("Varios");
        for (int relay = 1; relay <= kDataLines; ++relay)
            if (relays & RelayBit(relay))
                Click("RL" + std::to_string(relay));
        Click("Confirmar");
    }

    // Begins at the step the form is on, not at 0, so it can finish a walk that was begun or
    // stepped back: after one "Anterior" at the end, only D7 is answered again. It counts on each
    // answer moving the form on by one step, since `line` is advanced separately.
    void Walk(const WiringMap& board) const
    {
        for (int line = form->Step(); line < kDataLines; ++line) {
            Click("Activar");
            AnswerWith(board[line]);
        }
    }

    bool Enabled(const std::string& name) const { return form->Component<TBitBtn>(name).Enabled(); }
    std::string Text(const std::string& name) const { return form->FindComponent(name)->Text(); }
    QString Summary() const { return QString::fromStdString(Text("Resultado")); }
};

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// one it is named after. The tests that need the window build a CheckFixture of their own, so no
// step, port write or record file passes from one test to the next.
class WiringTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The record's times in a known zone, whatever the machine's.
        qputenv("TZ", "UTC");
        // The C library may hold on to the zone it read earlier, and localtime_r need not look at
        // TZ again, so the change is applied explicitly before any record is written.
        tzset();
    }

    // Each row gives a wiring map and a cable-out answer with the summary expected for them. The
    // consequences can be worked out by hand: join the relays found on the lines a motion drives.
    // "Traccion Der." drives D0, D1 and D5, so with D1 on RL3 it would put on RL1, RL3 and RL6. A
    // motion whose relays come out unchanged is not listed.
    void theSummaryLeadsWithItsVerdict_data()
    {
        QTest::addColumn<WiringMap>("found");
        QTest::addColumn<std::optional<RelaySet>>("cableOut");
        QTest::addColumn<QString>("verdict");
        QTest::addColumn<bool>("danger");
        QTest::addColumn<QStringList>("faults");
        QTest::addColumn<QStringList>("consequences");
        // An empty optional means that the cable-out step was not taken. It differs from a set of
        // 0, which means it was taken and no relay pulled in.
        const std::optional<RelaySet> notDone;
        const QString kDanger = "los dos pares de sentido a la vez: peligro";
        QTest::newRow("correct") << Right() << notDone << "Cableado correcto" << false << QStringList{} << QStringList{};
        // Crossed within one direction pair: every motion still energises the same relays.
        QTest::newRow("D2 and D3 crossed")
            << With({{2, {4}}, {3, {3}}}) << notDone << "Cableado incorrecto: 1 fallo" << false
            << QStringList{"D2 (patilla 4) activa RL4 y D3 (patilla 5) activa RL3: están cruzados"}
            << QStringList{"Cada botón de la consola activaría los relés de su movimiento; aun así, corrija el "
                           "cableado para que siga el esquema."};
        // Crossed across the pairs: each motion puts both direction pairs on together.
        QTest::newRow("D1 and D2 crossed")
            << With({{1, {3}}, {2, {2}}}) << notDone << "Cableado incorrecto: 1 fallo" << true
            << QStringList{"D1 (patilla 3) activa RL3 y D2 (patilla 4) activa RL2: están cruzados"}
            << QStringList{"Traccion Der.: " + kDanger + " (activaría RL1, RL3 y RL6)",
                           "Traccion Izq.: " + kDanger + " (activaría RL1, RL3 y RL5)",
                           "Avance Adel.: " + kDanger + " (activaría RL1, RL3, RL5 y RL6)",
                           "Avance Atrs.: " + kDanger + " (activaría RL2, RL4, RL5 y RL6)",
                           "Arriba Brazo: " + kDanger + " (activaría RL2, RL4 y RL7)",
                           "Abajo Brazo: " + kDanger + " (activaría RL1, RL3 y RL7)",
                           "Abrir Garra: " + kDanger + " (activaría RL2, RL4 y RL8)",
                           "CierraGarra: " + kDanger + " (activaría RL1, RL3 y RL8)"};
        // The two direction pairs swapped whole: forward goes backward and the arm the wrong way.
        QTest::newRow("the direction pairs swapped")
            << With({{0, {3}}, {1, {4}}, {2, {1}}, {3, {2}}}) << notDone << "Cableado incorrecto: 2 fallos" << false
            << QStringList{"D0 (patilla 2) activa RL3 y D2 (patilla 4) activa RL1: están cruzados",
                           "D1 (patilla 3) activa RL4 y D3 (patilla 5) activa RL2: están cruzados"}
            << QStringList{"Traccion Der.: la tracción giraría a la derecha en marcha atrás (activaría RL3, RL4 y RL6)",
                           "Traccion Izq.: la tracción giraría a la izquierda en marcha atrás (activaría RL3, RL4 y RL5)",
                           "Avance Adel.: la tracción iría hacia atrás (activaría RL3, RL4, RL5 y RL6)",
                           "Avance Atrs.: la tracción iría hacia adelante (activaría RL1, RL2, RL5 y RL6)",
                           "Arriba Brazo: el brazo bajaría (activaría RL1, RL2 y RL7)",
                           "Abajo Brazo: el brazo subiría (activaría RL3, RL4 y RL7)",
                           "Abrir Garra: la garra se cerraría (activaría RL1, RL2 y RL8)",
                           "CierraGarra: la garra se abriría (activaría RL3, RL4 y RL8)"};
        // "Traccion Der." drives D5, which now reaches RL5, so it turns left, and "Traccion Izq."
        // the reverse. The two "Avance" motions drive both D4 and D5 and still end up with RL5 and
        // RL6 together, so they do not appear among the consequences.
        QTest::newRow("the traction motors swapped")
            << With({{4, {6}}, {5, {5}}}) << notDone << "Cableado incorrecto: 1 fallo" << false
            << QStringList{"D4 (patilla 6) activa RL6 y D5 (patilla 7) activa RL5: están cruzados"}
            << QStringList{"Traccion Der.: la tracción giraría a la izquierda (activaría RL1, RL2 y RL5)",
                           "Traccion Izq.: la tracción giraría a la derecha (activaría RL1, RL2 y RL6)"};
        // "Traccion Der." is left with the direction pair alone and moves nothing, while each
        // "Avance" motion keeps RL5 only and becomes a turn to the left. "Traccion Izq." does not
        // use D5 and is not listed. RL6 is not reported again as a relay without a line, since
        // D5's own fault already names it.
        QTest::newRow("dead traction line")
            << With({{5, {}}}) << notDone << "Cableado incorrecto: 1 fallo" << false
            << QStringList{"D5 (patilla 7) no activa ningún relé: debería activar RL6"}
            << QStringList{"Traccion Der.: la tracción no se movería (activaría RL1 y RL2)",
                           "Avance Adel.: la tracción giraría a la izquierda (activaría RL1, RL2 y RL5)",
                           "Avance Atrs.: la tracción giraría a la izquierda en marcha atrás (activaría RL3, RL4 y RL5)"};
        // D6 is used by the two arm motions alone, so these are the only consequences; the
        // direction relays still pull in, but no actuator is selected.
        QTest::newRow("dead arm line")
            << With({{6, {}}}) << notDone << "Cableado incorrecto: 1 fallo" << false
            << QStringList{"D6 (patilla 8) no activa ningún relé: debería activar RL7"}
            << QStringList{"Arriba Brazo: el brazo no se movería (activaría RL3 y RL4)",
                           "Abajo Brazo: el brazo no se movería (activaría RL1 y RL2)"};
        // Half a direction pair: what the actuator would do cannot be told.
        QTest::newRow("dead direction line")
            << With({{1, {}}}) << notDone << "Cableado incorrecto: 1 fallo" << false
            << QStringList{"D1 (patilla 3) no activa ningún relé: debería activar RL2"}
            << QStringList{"Traccion Der.: movimiento imprevisible de la tracción: solo RL1 de su par de sentido (activaría RL1 y RL6)",
                           "Traccion Izq.: movimiento imprevisible de la tracción: solo RL1 de su par de sentido (activaría RL1 y RL5)",
                           "Avance Adel.: movimiento imprevisible de la tracción: solo RL1 de su par de sentido (activaría RL1, RL5 y RL6)",
                           "Abajo Brazo: movimiento imprevisible del brazo: solo RL1 de su par de sentido (activaría RL1 y RL7)",
                           "CierraGarra: movimiento imprevisible de la garra: solo RL1 de su par de sentido (activaría RL1 y RL8)"};
        // Not a crossing, because D6 still drives RL7 as it should. The one wrong wire therefore
        // counts as three faults: D4 on the wrong relay, RL7 driven by two lines, and RL5 driven
        // by none. "Avance Adel." joins RL1, RL2, RL7 and RL6, which is a right turn together with
        // the arm going down.
        QTest::newRow("wrong relay")
            << With({{4, {7}}}) << notDone << "Cableado incorrecto: 3 fallos" << false
            << QStringList{"D4 (patilla 6) activa RL7 en vez de RL5", "RL7 lo activan D4 (patilla 6) y D6 (patilla 8)",
                           "Ninguna línea activa RL5"}
            << QStringList{"Traccion Izq.: el brazo bajaría (activaría RL1, RL2 y RL7)",
                           "Avance Adel.: la tracción giraría a la derecha y el brazo bajaría a la vez (activaría RL1, RL2, RL6 y RL7)",
                           "Avance Atrs.: la tracción giraría a la derecha en marcha atrás y el brazo subiría a la vez (activaría RL3, RL4, RL6 y RL7)"};
        // A bridged line, answered with "Varios": two actuators at once.
        QTest::newRow("bridged line")
            << With({{6, {7, 8}}}) << notDone << "Cableado incorrecto: 1 fallo" << false
            << QStringList{"D6 (patilla 8) activa a la vez RL7 y RL8: línea puenteada, debería activar solo RL7"}
            << QStringList{"Arriba Brazo: el brazo subiría y la garra se abriría a la vez (activaría RL3, RL4, RL7 y RL8)",
                           "Abajo Brazo: el brazo bajaría y la garra se cerraría a la vez (activaría RL1, RL2, RL7 y RL8)"};
        // RL3 is now driven by both D1 and D2, yet the bridge counts as a single fault and the
        // shared relay is not listed again. Only the five motions that use D1 get both direction
        // pairs; those that use D2 and D3 still put on RL3 and RL4 and are left out.
        QTest::newRow("bridged across the pairs")
            << With({{1, {2, 3}}}) << notDone << "Cableado incorrecto: 1 fallo" << true
            << QStringList{"D1 (patilla 3) activa a la vez RL2 y RL3: línea puenteada, debería activar solo RL2"}
            << QStringList{"Traccion Der.: " + kDanger + " (activaría RL1, RL2, RL3 y RL6)",
                           "Traccion Izq.: " + kDanger + " (activaría RL1, RL2, RL3 y RL5)",
                           "Avance Adel.: " + kDanger + " (activaría RL1, RL2, RL3, RL5 y RL6)",
                           "Abajo Brazo: " + kDanger + " (activaría RL1, RL2, RL3 y RL7)",
                           "CierraGarra: " + kDanger + " (activaría RL1, RL2, RL3 y RL8)"};
        // Five faults: one each for D1, D2 and D3, one for RL1 being shared by three lines, and
        // one for RL2 and RL3 having no line. RL4 has none either, but D3's fault already says so.
        // Both direction pairs shrink to RL1 alone, so all eight motions become unpredictable.
        QTest::newRow("two lines on one relay, two relays on none")
            << With({{1, {1}}, {2, {1}}, {3, {}}}) << notDone << "Cableado incorrecto: 5 fallos" << false
            << QStringList{"D1 (patilla 3) activa RL1 en vez de RL2", "D2 (patilla 4) activa RL1 en vez de RL3",
                           "D3 (patilla 5) no activa ningún relé: debería activar RL4",
                           "RL1 lo activan D0 (patilla 2), D1 (patilla 3) y D2 (patilla 4)",
                           "Ninguna línea activa RL2 y RL3"}
            << QStringList{"Traccion Der.: movimiento imprevisible de la tracción: solo RL1 de su par de sentido (activaría RL1 y RL6)",
                           "Traccion Izq.: movimiento imprevisible de la tracción: solo RL1 de su par de sentido (activaría RL1 y RL5)",
                           "Avance Adel.: movimiento imprevisible de la tracción: solo RL1 de su par de sentido (activaría RL1, RL5 y RL6)",
                           "Avance Atrs.: movimiento imprevisible de la tracción: solo RL1 de su par de sentido (activaría RL1, RL5 y RL6)",
                           "Arriba Brazo: movimiento imprevisible del brazo: solo RL1 de su par de sentido (activaría RL1 y RL7)",
                           "Abajo Brazo: movimiento imprevisible del brazo: solo RL1 de su par de sentido (activaría RL1 y RL7)",
                           "Abrir Garra: movimiento imprevisible de la garra: solo RL1 de su par de sentido (activaría RL1 y RL8)",
                           "CierraGarra: movimiento imprevisible de la garra: solo RL1 de su par de sentido (activaría RL1 y RL8)"};
        // A board without power, or with the cable out: one line says it.
        QTest::newRow("nothing reaches the board")
            << WiringMap{} << notDone << "Prueba sin resultado: la placa no ha activado ningún relé" << false
            << QStringList{"Ninguna línea activa ningún relé: compruebe que la placa de relés tiene alimentación y "
                           "que el cable está conectado en los dos extremos; después repita la prueba"}
            << QStringList{};
        // Inputs that float on: relays pull in with no order from the PC.
        QTest::newRow("inputs float on") << Right() << std::optional<RelaySet>(RelayBit(3)) << "Cableado incorrecto: 1 fallo"
                                         << true
                                         << QStringList{"Con el cable quitado se activa RL3: las entradas de la placa "
                                                        "quedan flotantes (sin nivel definido) y activan relés sin orden del PC"}
                                         << QStringList{};
        // The step was taken and its answer is 0, so the verdict stays correct and the text must
        // not say that the step was left out.
        QTest::newRow("cable out, nothing on") << Right() << std::optional<RelaySet>(0) << "Cableado correcto" << false
                                               << QStringList{} << QStringList{};
    }

    // Compares the parts of the summary one by one and then checks the joined text for the order
    // and the wording that the parts alone cannot show.
    void theSummaryLeadsWithItsVerdict()
    {
        QFETCH(WiringMap, found);
        QFETCH(std::optional<RelaySet>, cableOut);
        QFETCH(QString, verdict);
        QFETCH(bool, danger);
        QFETCH(QStringList, faults);
        QFETCH(QStringList, consequences);
        const WiringSummary summary = Summarize(found, cableOut);
        QCOMPARE(QString::fromStdString(summary.verdict), verdict);
        QCOMPARE(Strings(summary.faults), faults);
        QCOMPARE(Strings(summary.consequences), consequences);
        // The flag must agree with the list: a summary is correct exactly when it has no faults,
        // whether these come from the map or from the cable-out step.
        QCOMPARE(summary.correct, faults.isEmpty());
        QCOMPARE(!summary.dangers.empty(), danger);
        for (const std::string& line : summary.dangers)
            QVERIFY2(QString::fromStdString(line).startsWith("No dé potencia a la máquina"), line.c_str());
        // The verdict and the danger come first; "Cableado correcto" stands only as a verdict.
        const QString text = QString::fromStdString(summary.Text());
        QVERIFY(text.startsWith(verdict + "\n"));
        // section('\n', 1, 1) is the second line of the text, so a danger has to stand directly
        // under the verdict, before the list of faults.
        if (danger)
            QVERIFY(text.section('\n', 1, 1).startsWith("No dé potencia a la máquina"));
        // "Cableado incorrecto" does not contain the phrase searched for, so the count is 1 for a
        // correct wiring and 0 for the rest. This keeps the words from turning up in a later line
        // of a faulty summary, where a hurried reader could take them for the result.
        QCOMPARE(text.count("Cableado correcto"), verdict == "Cableado correcto" ? 1 : 0);
        // The texts spell the word "solo" without an accent throughout.
        QVERIFY(!text.contains("sólo"));
        // A map with no relay on any line counts as no result, and its summary carries no
        // line-by-line map; one relay anywhere is enough to bring all eight lines back.
        const bool answered = found != WiringMap{};
        QCOMPARE(summary.map.size(), std::size_t(answered ? kDataLines : 0));
        QCOMPARE(text.contains("Paso con el cable quitado: no se ha hecho"), !cableOut.has_value());
    }

    void theMapGivesEveryLineItsPinAndRelays()
    {
        // D2 shares RL4 with D3, D5 is dead and D6 is bridged, so one map shows every form a
        // line's entry takes: right, wrong relay, no relay and too many. The cable-out answer is
        // left to its default.
        const WiringSummary summary = Summarize(With({{2, {4}}, {5, {}}, {6, {7, 8}}}));
        QCOMPARE(Strings(summary.map), (QStringList{
                                           "D0 (patilla 2): RL1, correcto",
                                           "D1 (patilla 3): RL2, correcto",
                                           "D2 (patilla 4): RL4, debería ser RL3",
                                           "D3 (patilla 5): RL4, correcto",
                                           "D4 (patilla 6): RL5, correcto",
                                           "D5 (patilla 7): ningún relé, debería ser RL6",
                                           "D6 (patilla 8): RL7 y RL8, debería ser RL7",
                                           "D7 (patilla 9): RL8, correcto",
                                       }));
        const QString text = QString::fromStdString(summary.Text());
        // The five faults are D2 on the wrong relay, D5 dead, D6 bridged, RL4 driven by two lines
        // and RL3 by none. The checks that follow pin the headings and the indent of four spaces
        // as well as the words.
        QVERIFY(text.startsWith("Cableado incorrecto: 5 fallos\n"));
        QVERIFY(text.contains("\nFallos:\n    D2 (patilla 4) activa RL4 en vez de RL3\n"));
        QVERIFY(text.contains("\nMapa del cableado:\n    D0 (patilla 2): RL1, correcto\n"));
        QVERIFY(text.indexOf("\nLo que harían los botones de la consola:\n") < text.indexOf("\nMapa del cableado:\n"));
    }

    void aStepEnergisesOneLineOnly()
    {
        // D0 gives 0x01 and D7 gives 0x80. The numbers just outside the range, -1 and 8, must
        // throw instead of giving a shifted value that could reach the port.
        for (int line = 0; line < kDataLines; ++line)
            QCOMPARE(int(LineBit(line)), 1 << line);
        for (int line : {-1, 8, 100})
            QVERIFY_THROWS_EXCEPTION(Exception, LineBit(line));
    }

    void theMotionsAreNamedAsTheConsolesButtons()
    {
        // Goes through the console's own layout, so the names in the check cannot drift from the
        // buttons. Whatever has a handler and a caption and is not "Salir" is taken for a motion,
        // so a new console button of another kind fails here until it is left out too.
        for (const ControlSpec& row : TfsLayout().controls) {
            if (row.onClick.empty() || row.caption.empty() || row.name == "Salir")
                continue;
            // simplified() trims the caption and turns each run of spaces or line breaks into one
            // space, so the layout's padding does not count as a difference. The length is passed
            // along because the caption's end is given by its size.
            QString caption = QString::fromUtf8(row.caption.data(), int(row.caption.size())).simplified();
            // A lambda called on the spot, so the search can return from inside its loop; a button
            // whose name is not in CommandTable gives an empty optional, and the check below then
            // names it.
            const auto motion = [&]() -> std::optional<MachineCommand> {
                for (const CommandEntry& entry : CommandTable)
                    if (entry.name == row.name)
                        return entry.command;
                return std::nullopt;
            }();
            QVERIFY2(motion, row.name.data());
            QCOMPARE(QString::fromUtf8(MotionCaption(*motion).data(), int(MotionCaption(*motion).size())), caption);
        }
    }

    // Between them the boards take each route through AnswerWith: a single relay, "Ninguno" for
    // the dead line, and "Varios" with ticks for the bridged one.
    void walkingTheEightLinesFilesTheRecord_data()
    {
        QTest::addColumn<WiringMap>("board");
        QTest::newRow("correct") << Right();
        QTest::newRow("crossed") << With({{2, {4}}, {3, {3}}});
        QTest::newRow("dead line") << With({{5, {}}});
        QTest::newRow("bridged line") << With({{6, {7, 8}}});
    }

    void walkingTheEightLinesFilesTheRecord()
    {
        QFETCH(WiringMap, board);
        CheckFixture check;
        // Creating and showing the window writes 0 exactly once, so the check starts with every
        // line off.
        QCOMPARE(check.port.Values(), (std::vector<std::uint16_t>{0}));
        QVERIFY(!check.Enabled("RL1") && !check.Enabled("Ninguno") && !check.Enabled("Anterior") && !check.Enabled("Copiar"));
        // A button that cannot be pressed now looks so.
        const QPalette palette = WidgetOf(*check.form->FindComponent("RL1"))->palette();
        QVERIFY(palette.color(QPalette::Disabled, QPalette::ButtonText) != palette.color(QPalette::Active, QPalette::ButtonText));
        // The whole history of the port is compared after each click, so an extra write fails at
        // the step that made it. A full walk gives 0, 0x01, 0, 0x02, 0 and so on up to 0x80, 0,
        // which is 17 writes.
        std::vector<std::uint16_t> expected{0};
        for (int line = 0; line < kDataLines; ++line) {
            // Twelve characters hold the text up to the colon as long as both numbers have one
            // digit, as in "Paso 1 de 8:".
            QCOMPARE(QString::fromStdString(check.Text("Paso")).left(12), QString("Paso %1 de 8:").arg(line + 1));
            // An answer before the line is on does nothing.
            check.Click("RL1");
            check.Click("Activar");
            expected.push_back(std::uint16_t(1 << line));
            QCOMPARE(check.port.Values(), expected);
            QVERIFY(check.form->LineEnergised() && !check.Enabled("Activar") && check.Enabled("Ninguno"));
            // A second press while it is on writes nothing more.
            check.Click("Activar");
            // The answer itself switches the line off: one 0 is written before the next line can
            // be put on, so two lines are never on together.
            check.AnswerWith(board[line]);
            expected.push_back(0);
            QCOMPARE(check.port.Values(), expected);
        }
        QCOMPARE(check.form->Step(), kDataLines);
        QCOMPARE(check.form->Answers(), board);
        QVERIFY(!check.Enabled("Activar") && check.Enabled("Copiar"));
        // value & (value - 1) clears the lowest set bit, so the result is 0 only for 0 or a single
        // bit: 0x08 & 0x07 is 0, while 0x0A & 0x09 leaves 0x08.
        for (const PortWrite& write : check.port.writes) {
            QCOMPARE(write.port, RelayPortAddress);
            QVERIFY((write.value & (write.value - 1)) == 0);
        }
        // The record: in the documents folder, named by the time, the window's text in it.
        const QString path = QString::fromStdString(check.form->RecordPath());
        // The clock starts at 01:30:45 and moves on at each reading, so the name keeps this minute
        // only if its time is among the first fifteen readings. Code that reads the clock more
        // often would need another expected name here.
        QVERIFY2(path.startsWith(check.record.home.path() + "/prueba-de-cableado-2026-12-26-0130"), qPrintable(path));
        QVERIFY(path.endsWith(".txt"));
        const QString record = ReadFile(path);
        QCOMPARE(record, check.Summary());
        const WiringSummary summary = Summarize(board);
        QVERIFY(record.startsWith(QString::fromStdString(summary.verdict) + "\n"));
        // Times are matched by their beginning only, since the seconds depend on how often the
        // clock has been read. The first answer has to fall between 01:30:45 and 01:30:49, that
        // is, within the first five readings.
        for (const char* field : {"\n    Fecha y hora: 2026-12-26 01:3", "\n    PC: banco-3\n", "\n    Programa: control-grua-prueba ",
                                  "\n    Puerto: 0x378\n", "\n    Técnico: Ana Pérez\n", "\nMapa del cableado:\n",
                                  "\nRespuestas:\n    01:30:4", "  D7 (patilla 9): ", "Paso con el cable quitado: no se ha hecho"})
            QVERIFY2(record.contains(QString::fromUtf8(field)), field);
        // A first summary replaces nothing, so it must not carry the note that a later one of the
        // same walk gets.
        QVERIFY(!record.contains("sustituye"));
        QCOMPARE(QString::fromStdString(check.Text("Registro")), "Registro guardado en " + path);
        // The copy button puts the same text on the clipboard.
        check.Click("Copiar");
        QCOMPARE(QGuiApplication::clipboard()->text(), record);
    }

    void aLaterSummaryOfTheSameWalkReplacesTheRecord()
    {
        CheckFixture check;
        // Leaves D7 without a relay, so the first record holds a fault that must be gone from its
        // replacement.
        check.Walk(With({{7, {}}}));
        const std::string path = check.form->RecordPath();
        QVERIFY(ReadFile(QString::fromStdString(path)).contains("D7 (patilla 9) no activa ningún relé"));
        // Back to step 8, answered again: the same file, saying that it replaces the first summary.
        check.Click("Anterior");
        // While the last step is open again, the window still shows a summary and warns that the
        // next one will take its place.
        QVERIFY(check.Summary().contains("sustituirá al anterior"));
        check.Walk(Right());
        // The path belongs to the walk, not to the summary: the second summary overwrites the
        // first in the same file, and the folder holds one file.
        QCOMPARE(check.form->RecordPath(), path);
        const QString record = ReadFile(QString::fromStdString(path));
        QVERIFY(record.startsWith("Cableado correcto\nEste resumen sustituye al anterior de esta misma prueba, hecho a las 01:3"));
        QVERIFY(!record.contains("D7 (patilla 9) no activa"));
        QCOMPARE(QDir(check.record.home.path()).entryList(QDir::Files).size(), 1);
        // Starting again makes a new walk, with a file of its own.
        check.Click("Reiniciar");
        QCOMPARE(check.form->Step(), 0);
        QCOMPARE(check.form->Answers(), WiringMap{});
        check.Walk(Right());
        // The two walks lie only seconds apart on the fixed clock, and the second must still get a
        // name of its own so that the finished record is kept.
        QVERIFY(check.form->RecordPath() != path);
        QCOMPARE(QDir(check.record.home.path()).entryList(QDir::Files).size(), 2);
    }

    void aRecordThatCannotBeWrittenSaysSoAndKeepsTheAnswers()
    {
        CheckFixture check;
        // Set after the window exists, which works because the folder is asked for when the record
        // is written. The subfolder does not exist and is not created, so the save fails.
        check.record.folder = check.record.home.path().toStdString() + "/no-existe";
        check.Walk(With({{2, {4}}, {3, {3}}}));
        const QString where = QString::fromStdString(check.Text("Registro"));
        QVERIFY2(where.startsWith("No se ha guardado el registro de la prueba: pulse «Copiar»"), qPrintable(where));
        QVERIFY(check.Summary().contains("\nNo se ha guardado el registro de la prueba. Las respuestas siguen en pantalla"));
        QVERIFY(check.Summary().contains("/no-existe/prueba-de-cableado-"));
        // The failure to save does not displace the verdict, which stays the first line. The walk
        // also counts as finished, so its text can still be copied or the last step taken again.
        QVERIFY(check.Summary().startsWith("Cableado incorrecto: 1 fallo\n"));
        QCOMPARE(check.form->Step(), kDataLines);
        QVERIFY(check.Enabled("Copiar") && check.Enabled("Anterior"));
    }

    void theCableOutStepGoesIntoTheSummary()
    {
        CheckFixture check;
        // Drops the 0 written at start-up, so the values compared below begin with the first
        // click.
        check.port.Clear();
        // Taken in the middle of the walk: the line goes off, the step stays.
        check.Click("Activar");
        check.Click("SinCable");
        QVERIFY(!check.form->LineEnergised() && !check.Enabled("Activar") && check.Enabled("Ninguno"));
        QVERIFY(QString::fromStdString(check.Text("Estado")).contains("¿Se ha activado algún relé con el cable quitado?"));
        check.AnswerWith(RelayBit(3) | RelayBit(5));
        QCOMPARE(check.form->CableOutAnswer(), std::optional<RelaySet>(RelayBit(3) | RelayBit(5)));
        QCOMPARE(check.form->Step(), 0);
        // 0x01 comes from "Activar"; the question and its answer add nothing but zeros. With the
        // cable out no line may be on, or a relay that pulled in could not be told from one that
        // was ordered.
        QCOMPARE(check.port.Values(), (std::vector<std::uint16_t>{0x01, 0x00, 0x00}));
        check.Walk(Right());
        QVERIFY(check.Summary().startsWith("Cableado incorrecto: 1 fallo\nNo dé potencia a la máquina mientras"));
        QVERIFY(check.Summary().contains("Con el cable quitado: RL3 y RL5"));
        // Taken again after the summary: the summary and its record take the new answer.
        check.Click("SinCable");
        // The walk is already complete, so the new answer alone redoes the summary: the fault and
        // the danger go, and the record is replaced as it would be after a step taken again.
        check.AnswerWith(0);
        QVERIFY(check.Summary().startsWith("Cableado correcto\nEste resumen sustituye"));
        QVERIFY(ReadFile(QString::fromStdString(check.form->RecordPath())).contains("Con el cable quitado no se ha activado ningún relé: correcto."));
    }

    void severalRelaysAreTickedOneByOne()
    {
        CheckFixture check;
        check.Click("Activar");
        check.Click("Varios");
        // "Confirmar" stays disabled while nothing is ticked, and "Ninguno" is disabled during the
        // ticking, so an empty set cannot be given by way of "Varios".
        QVERIFY(!check.Enabled("Ninguno") && !check.Enabled("Confirmar") && check.Enabled("RL4"));
        // Each click toggles: RL3 goes on, off and on again while RL4 is clicked once, so both are
        // ticked at the end, whatever the order of the clicks.
        check.Click("RL3");
        check.Click("RL4");
        check.Click("RL3");
        check.Click("RL3");
        QCOMPARE(QString::fromStdString(check.Text("RL3")), "RL3 sí");
        QCOMPARE(QString::fromStdString(check.Text("RL5")), "RL5");
        // Still on the same step until confirmed, with the line on.
        QCOMPARE(check.form->Step(), 0);
        QVERIFY(check.form->LineEnergised());
        check.Click("Confirmar");
        QCOMPARE(check.form->Step(), 1);
        QCOMPARE(check.form->Answers()[0], RelaySet(RelayBit(3) | RelayBit(4)));
        // The ticks belong to the step that was confirmed; the next one starts with plain
        // captions.
        QCOMPARE(QString::fromStdString(check.Text("RL3")), "RL3");
    }

    void apagarKeepsTheWalk()
    {
        CheckFixture check;
        check.port.Clear();
        check.Click("Activar");
        check.Click("RL1");
        check.Click("Activar");
        // "Repetir" switches the line off and stays on step 1, so the next "Activar" puts 0x02 on
        // again. That is why 0x02 appears twice among the writes below.
        check.Click("Repetir");
        QCOMPARE(check.form->Step(), 1);
        QVERIFY(!check.form->LineEnergised());
        check.Click("Activar");
        check.Click("Apagar");
        // The stop writes 0 and keeps the step and the answers.
        QCOMPARE(check.port.Values(), (std::vector<std::uint16_t>{0x01, 0x00, 0x02, 0x00, 0x02, 0x00}));
        QCOMPARE(check.form->Step(), 1);
        QCOMPARE(check.form->Answers()[0], RelayBit(1));
        QVERIFY(QString::fromStdString(check.Text("Estado")).startsWith("Apagado: el puerto está a 0"));
        QVERIFY(check.Enabled("Activar") && !check.Enabled("RL2"));
        // It stops a cable-out question and a ticking too, and acts on press, as the console's stops do.
        check.Click("SinCable");
        check.Click("Apagar");
        QVERIFY(!check.Enabled("Ninguno"));
        QVERIFY(check.form->Component<TBitBtn>("Apagar").ActsOnPress());
        check.Click("Anterior");
        QCOMPARE(check.form->Step(), 0);
        // Going back discards the answer of the step it returns to: step 0 held RL1 and now reads
        // 0 until it is answered again.
        QCOMPARE(check.form->Answers()[0], RelaySet(0));
    }

    void spaceAloneWalksTheCheck()
    {
        CheckFixture check;
        // Keyboard focus is only reported for the active window, so the test waits for activation
        // before it relies on Focused().
        WidgetOf(*check.form)->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(WidgetOf(*check.form)));
        check.form->Component<TBitBtn>("Activar").SetFocus();
        for (int line = 0; line < kDataLines; ++line) {
            QVERIFY(check.form->Component<TBitBtn>("Activar").Focused());
            // Keys go to whatever widget has the focus, not to a named button, so a focus that
            // lands in the wrong place makes the walk fail. At the start of each round it must be
            // back on "Activar".
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
            QVERIFY(check.form->LineEnergised());
            // The focus is on the first answer, not on the stop.
            QVERIFY(check.form->Component<TBitBtn>("RL1").Focused());
            // Tab to the relay that pulled in, then Space.
            for (int relay = 1; relay <= line; ++relay)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            // RL1 has the focus to begin with, so it takes as many tabs as the line's index: none
            // for D0 and seven for D7, which ends on RL8. This also pins the tab order of the
            // relay buttons.
            QVERIFY(check.form->Component<TBitBtn>("RL" + std::to_string(line + 1)).Focused());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        }
        QCOMPARE(check.form->Answers(), Right());
        // After the last answer "Activar" is disabled, so the focus moves to "Copiar", the next
        // thing to do.
        QVERIFY(check.form->Component<TBitBtn>("Copiar").Focused());
    }

    void everyTextFitsItsControl()
    {
        CheckFixture check;
        check.record.folder = "/nonexistent/a/rather/long/folder/name/that/the/technician/may/have/for/documents";
        // Every state's texts: waiting, a line on, ticking, the cable-out question, the end.
        std::vector<std::function<void()>> states{
            [] {},
            [&] { check.Click("Activar"); },
            [&] { check.Click("Varios"); },
            [&] { check.Click("Repetir"); },
            [&] { check.Click("SinCable"); },
            [&] { check.Click("Apagar"); },
            [&] { check.Walk(With({{7, {}}})); },
            [&] { check.Click("Copiar"); },
        };
        // The states run in this order on one window and each builds on the one before: "Varios"
        // needs the line put on just before it, and the walk starts from the step that "Apagar"
        // kept. The folder cannot be written to, so the last two states show the long text of a
        // failed save.
        for (const auto& enter : states) {
            enter();
            for (const auto& control : check.form->Components()) {
                QWidget* widget = WidgetOf(*control);
                const QString text = QString::fromStdString(control->Text());
                if (dynamic_cast<TLabel*>(control.get())) {
                    // A label wraps its text, so it is measured at the label's width with almost
                    // unlimited height, and the height it needs is compared with the real one. The
                    // width is checked too, because a single long word, such as a path, cannot be
                    // wrapped.
                    const QRect needed = widget->fontMetrics().boundingRect(QRect(0, 0, widget->width(), 10000),
                                                                            Qt::TextWordWrap, text);
                    QVERIFY2(needed.height() <= widget->height() && needed.width() <= widget->width(),
                             qPrintable(QString::fromStdString(control->Name()) + ": " + text));
                } else if (auto* button = dynamic_cast<TBitBtn*>(control.get()); button && !text.isEmpty()) {
                    // Button captions stand on one line and need 8 pixels to spare for the
                    // button's edges.
                    QVERIFY2(widget->fontMetrics().horizontalAdvance(text) + 8 <= widget->width(), qPrintable(text));
                }
            }
        }
    }

    void theWindowFitsASmallScreen()
    {
        // Its frame on 800 x 600 with a taskbar, and every control within the client area
        // that a Windows frame leaves (a border of 3 and a caption of 22).
        const FormSpec& layout = TPruebaLayout();
        QVERIFY(layout.left >= 0 && layout.top >= 0);
        // Of the 600 rows, 40 are kept for the taskbar.
        QVERIFY(layout.left + layout.width <= 800 && layout.top + layout.height <= 560);
        const QRect client(0, 0, layout.width - 6, layout.height - 25);
        std::map<std::string_view, QRect> placed;
        for (const ControlSpec& row : layout.controls) {
            // A control's position is relative to its parent, so the parent is taken as a
            // rectangle at 0,0 with its own size. Parents must come before their children in the
            // layout: one not yet placed would be looked up as an empty rectangle, and the check
            // below would fail.
            const QRect parent = row.parent.empty() ? client : QRect(QPoint(0, 0), placed[row.parent].size());
            const QRect rect(row.left, row.top, row.width, row.height);
            QVERIFY2(parent.contains(rect), row.name.data());
            // No control stands on another of the same parent.
            for (const ControlSpec& other : layout.controls) {
                // Stopping at the control itself compares it with the earlier ones only, so each
                // pair is looked at once. Controls that merely touch pass: one at 0 with width 10
                // covers pixels 0 to 9, and the next may start at 10.
                if (other.name == row.name)
                    break;
                if (other.parent == row.parent)
                    QVERIFY2(!rect.intersects(QRect(other.left, other.top, other.width, other.height)),
                             qPrintable(QString::fromUtf8(row.name.data(), int(row.name.size())) + " on " +
                                        QString::fromUtf8(other.name.data(), int(other.name.size()))));
            }
            placed[row.name] = rect;
        }
    }

    void theDocumentsFolderIsTheUsersOwn()
    {
        QTemporaryDir home;
        // Both variables are kept because the test points them at a temporary home, and the tests
        // after it run in the same process.
        const QByteArray oldHome = qgetenv("HOME");
        const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", home.path().toUtf8());
        // Without this variable the settings are looked for in .config under HOME, which is where
        // the test puts its file.
        qunsetenv("XDG_CONFIG_HOME");
        // With no user-dirs.dirs file yet, the home folder itself is the answer.
        QCOMPARE(QString::fromStdString(DocumentsFolder()), home.path());
        QDir(home.path()).mkpath(".config");
        QFile dirs(home.path() + "/.config/user-dirs.dirs");
        QVERIFY(dirs.open(QIODevice::WriteOnly));
        // The documents line follows a comment and another folder's entry, so the right key has to
        // be picked out and its $HOME replaced by the real path.
        dirs.write("# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Escritorio\"\nXDG_DOCUMENTS_DIR=\"$HOME/Documentos\"\n");
        dirs.close();
        // Named but missing: the home folder still.
        QCOMPARE(QString::fromStdString(DocumentsFolder()), home.path());
        QDir(home.path()).mkpath("Documentos");
        QCOMPARE(QString::fromStdString(DocumentsFolder()), home.path() + "/Documentos");
        qputenv("HOME", oldHome);
        // qgetenv gives an empty array for a variable that was not set; it is then left unset, not
        // set to an empty value.
        if (!oldConfig.isEmpty())
            qputenv("XDG_CONFIG_HOME", oldConfig);
    }

    void aFailedWriteMovesNothingOn()
    {
        CheckFixture check;
        check.port.Clear();
        // The numbers count the writes made since Clear, failed ones included: the first "Activar"
        // is write 1, the second is write 2, and the write of 0 for the first answer is write 3.
        check.port.failing = {1};
        // The message box of the failure opens beside the window; it is closed with the window.
        check.Click("Activar");
        // The failed write leaves the step waiting, so the same button can be pressed again.
        QVERIFY(!check.form->LineEnergised());
        check.Click("Activar");
        QVERIFY(check.form->LineEnergised());
        check.port.failing = {3};
        check.Click("RL1");
        // The line may still be on: the step stays, and the answer can be given again.
        QCOMPARE(check.form->Step(), 0);
        QVERIFY(check.form->LineEnergised() && check.Enabled("RL1"));
        check.Click("RL1");
        QCOMPARE(check.form->Step(), 1);
        // Four writes were tried, but the recorded values hold only the two that succeeded, 0x01
        // and the final 0.
        QCOMPARE(check.port.Values(), (std::vector<std::uint16_t>{0x01, 0x00}));
    }

    void pauseSwitchesTheLineOffWhateverHasTheFocus()
    {
        // With a line on and the focus on an answer, Pause writes 0 on its press, once, and the
        // walk keeps its step, as with "Apagar".
        CheckFixture check;
        check.Click("Activar");
        check.Click("RL1");
        check.Click("Activar");
        check.port.Clear();
        QWidget* answer = WidgetOf(*check.form->FindComponent("RL5"));
        answer->setFocus();
        // The first event is the press itself and the other two are the repeats of a key held
        // down. Only the press may write, so the three events together leave a single 0.
        for (bool repeat : {false, true, true}) {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_Pause, Qt::NoModifier, QString(), repeat);
            QApplication::sendEvent(answer, &key);
        }
        QCOMPARE(check.port.Values(), (std::vector<std::uint16_t>{0}));
        QVERIFY(!check.form->LineEnergised());
        QCOMPARE(check.form->Step(), 1);
    }

    void closingTheWindowSwitchesOff()
    {
        CheckFixture check;
        check.Click("Activar");
        check.port.Clear();
        // FormClose takes the action by reference. It starts as caHide so that the last check can
        // show that the handler switches the line off without changing how the window closes.
        TCloseAction action = caHide;
        check.form->FormClose(action);
        QCOMPARE(check.port.Values(), (std::vector<std::uint16_t>{0}));
        QCOMPARE(action, caHide);
    }
};

// The test class is declared in this .cpp with Q_OBJECT, so the code moc generates for it has to
// be included here, after the whole class.
CONSOLE_TEST_MAIN(WiringTest)
#include "test_wiring.moc"
