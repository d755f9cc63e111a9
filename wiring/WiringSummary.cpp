#include "wiring/WiringSummary.h"

#include "relay/CommandTable.h"
#include "toolkit/Exception.h"
#include "wiring/MotionCaptions.h"

#include <bit>

namespace {

// The relay that line `line` drives when the board is wired as its table says.
int RightRelay(int line)
{
    return line + 1;
}

std::string Relay(int relay)
{
    return "RL" + std::to_string(relay);
}

// "a", "a y b", "a, b y c".
std::string Listed(const std::vector<std::string>& items)
{
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            text += i + 1 == items.size() ? " y " : ", ";
        text += items[i];
    }
    return text;
}

int Count(RelaySet relays)
{
    return std::popcount(unsigned(relays));
}

// The relays that `pattern` energises on a board wired right: bit n of the byte is RL(n+1).
RelaySet RelaysOf(RelayPattern pattern)
{
    return RelaySet(pattern);
}

// The relays that `pattern` would energise on the board as it was found.
RelaySet ReachedBy(RelayPattern pattern, const WiringMap& found)
{
    RelaySet relays = 0;
    for (int line = 0; line < kDataLines; ++line)
        if (pattern & LineBit(line))
            relays |= found[line];
    return relays;
}

// How the board drives the machine (see the command table): RL1+RL2 and RL3+RL4 are the two
// direction pairs, RL5 and RL6 the traction, RL7 the arm, RL8 the claw.
constexpr RelaySet kPairA = 0x03;
constexpr RelaySet kPairB = 0x0C;
constexpr RelaySet kTraction = 0x30;
constexpr RelaySet kLeftTraction = 0x10;
constexpr RelaySet kArm = 0x40;
constexpr RelaySet kClaw = 0x80;

bool BothPairs(RelaySet relays)
{
    return (relays & kPairA) && (relays & kPairB);
}

struct Actuator {
    RelaySet relays;
    const char* subject; // "la tracción no se movería"
    const char* of;      // "movimiento imprevisible de la tracción"
};
constexpr Actuator kActuators[] = {
    {kTraction, "la tracción", "de la tracción"},
    {kArm, "el brazo", "del brazo"},
    {kClaw, "la garra", "de la garra"},
};

// What one actuator would do with a whole direction pair: pair A or pair B.
std::string ActuatorMotion(RelaySet relays, bool pairA)
{
    if (relays == kTraction)
        return pairA ? "la tracción iría hacia adelante" : "la tracción iría hacia atrás";
    if (relays & kTraction) {
        const std::string side = relays == kLeftTraction ? "izquierda" : "derecha";
        return "la tracción giraría a la " + side + (pairA ? "" : " en marcha atrás");
    }
    if (relays == kArm)
        return pairA ? "el brazo bajaría" : "el brazo subiría";
    return pairA ? "la garra se cerraría" : "la garra se abriría";
}

// What the machine would do, in the operator's words, when `reached` pulls in for a motion
// meant to move `meant`'s actuator. `danger` is set where both direction pairs would pull in.
std::string MotionWords(RelaySet reached, RelaySet meant, bool& danger)
{
    if (BothPairs(reached)) {
        danger = true;
        return "los dos pares de sentido a la vez: peligro";
    }
    std::vector<std::string> moved;
    std::vector<std::string> movedOf;
    std::vector<std::string> motions;
    const RelaySet pair = reached & (kPairA | kPairB);
    const bool wholePair = pair == kPairA || pair == kPairB;
    for (const Actuator& actuator : kActuators) {
        const RelaySet on = reached & actuator.relays;
        if (!on)
            continue;
        movedOf.push_back(actuator.of);
        if (wholePair)
            motions.push_back(ActuatorMotion(on, pair == kPairA));
    }
    if (movedOf.empty()) {
        for (const Actuator& actuator : kActuators)
            if (meant & actuator.relays)
                return std::string(actuator.subject) + " no se movería";
        return "nada se movería";
    }
    if (!pair)
        return "movimiento imprevisible " + Listed(movedOf) + ": ningún relé de sentido";
    if (!wholePair)
        return "movimiento imprevisible " + Listed(movedOf) + ": solo " + RelayNames(pair) + " de su par de sentido";
    return Listed(motions) + (motions.size() > 1 ? " a la vez" : "");
}

std::vector<std::string> FaultsOf(const WiringMap& found)
{
    std::vector<std::string> faults;
    std::vector<bool> explained(kDataLines, false);
    // Pairs first: two lines that swapped their relays are one mistake at the connector.
    for (int a = 0; a < kDataLines; ++a)
        for (int b = a + 1; b < kDataLines; ++b)
            if (found[a] == RelayBit(RightRelay(b)) && found[b] == RelayBit(RightRelay(a))) {
                faults.push_back(LineName(a) + " activa " + Relay(RightRelay(b)) + " y " + LineName(b) + " activa " +
                                 Relay(RightRelay(a)) + ": están cruzados");
                explained[a] = explained[b] = true;
            }
    for (int line = 0; line < kDataLines; ++line) {
        if (explained[line])
            continue;
        const RelaySet right = RelayBit(RightRelay(line));
        if (!found[line])
            faults.push_back(LineName(line) + " no activa ningún relé: debería activar " + Relay(RightRelay(line)));
        else if (Count(found[line]) > 1)
            faults.push_back(LineName(line) + " activa a la vez " + RelayNames(found[line]) +
                             ((found[line] & right) ? ": línea puenteada, debería activar solo " + Relay(RightRelay(line))
                                                    : " en vez de " + Relay(RightRelay(line)) + ": línea puenteada"));
        else if (found[line] != right)
            faults.push_back(LineName(line) + " activa " + RelayNames(found[line]) + " en vez de " +
                             Relay(RightRelay(line)));
    }
    RelaySet unreached = 0;
    for (int relay = 1; relay <= kDataLines; ++relay) {
        // A bridged line is its own fault already: what it shares is not said again.
        std::vector<std::string> lines;
        bool reached = false;
        for (int line = 0; line < kDataLines; ++line)
            if (found[line] & RelayBit(relay)) {
                reached = true;
                if (Count(found[line]) == 1)
                    lines.push_back(LineName(line));
            }
        if (lines.size() > 1)
            faults.push_back(Relay(relay) + " lo activan " + Listed(lines));
        // A relay that no line reaches, where its own line reaches another one: it is wired
        // elsewhere or not at all.
        if (!reached && found[relay - 1])
            unreached |= RelayBit(relay);
    }
    if (unreached)
        faults.push_back("Ninguna línea activa " + RelayNames(unreached));
    return faults;
}

std::vector<std::string> ConsequencesOf(const WiringMap& found, bool& danger)
{
    std::vector<std::string> consequences;
    for (const CommandEntry& entry : CommandTable) {
        if (!IsMotion(entry.command))
            continue;
        const RelaySet meant = RelaysOf(entry.code);
        const RelaySet reached = ReachedBy(entry.code, found);
        if (reached == meant)
            continue;
        const std::string detail = reached ? "activaría " + RelayNames(reached) : "no activaría ningún relé";
        consequences.push_back(MotionCaption(entry.command) + ": " + MotionWords(reached, meant, danger) +
                               " (" + detail + ")");
    }
    if (consequences.empty())
        consequences.push_back("Cada botón de la consola activaría los relés de su movimiento; aun así, corrija "
                               "el cableado para que siga el esquema.");
    return consequences;
}

std::string Faults(std::size_t count)
{
    return std::to_string(count) + (count == 1 ? " fallo" : " fallos");
}

} // namespace

RelayPattern LineBit(int line)
{
    if (line < 0 || line >= kDataLines)
        throw Exception("La línea de datos D" + std::to_string(line) +
                        " no existe. Es un error del programa: avise a quien lo mantiene.");
    return RelayPattern(1u << line);
}

std::string LineName(int line)
{
    // The data lines leave the DB-25 connector on pins 2 to 9, D0 first.
    // Appended piece by piece: GCC 12 warns falsely about a chain of + starting from a literal.
    std::string name = "D";
    name += std::to_string(line);
    name += " (patilla ";
    name += std::to_string(line + 2);
    name += ")";
    return name;
}

std::string RelayNames(RelaySet relays)
{
    std::vector<std::string> names;
    for (int relay = 1; relay <= kDataLines; ++relay)
        if (relays & RelayBit(relay))
            names.push_back(Relay(relay));
    return names.empty() ? "ningún relé" : Listed(names);
}

WiringSummary Summarize(const WiringMap& found, std::optional<RelaySet> cableOut)
{
    WiringSummary summary;
    bool nothing = true;
    for (RelaySet relays : found)
        nothing = nothing && !relays;
    bool danger = false;
    if (nothing) {
        // A board that answers nothing has one cause to look at, not eight faults.
        summary.faults.push_back("Ninguna línea activa ningún relé: compruebe que la placa de relés tiene "
                                 "alimentación y que el cable está conectado en los dos extremos; después repita "
                                 "la prueba");
    } else {
        for (int line = 0; line < kDataLines; ++line) {
            const RelaySet right = RelayBit(RightRelay(line));
            summary.map.push_back(LineName(line) + ": " + RelayNames(found[line]) +
                                  (found[line] == right ? ", correcto" : ", debería ser " + Relay(RightRelay(line))));
        }
        summary.faults = FaultsOf(found);
        if (!summary.faults.empty())
            summary.consequences = ConsequencesOf(found, danger);
    }
    if (danger)
        summary.dangers.push_back("No dé potencia a la máquina hasta corregir el cableado: alguna orden pondría "
                                  "los dos pares de sentido a la vez.");
    if (!cableOut) {
        summary.cableOut = "Paso con el cable quitado: no se ha hecho (botón «Sin cable»).";
    } else if (*cableOut) {
        summary.faults.push_back(std::string("Con el cable quitado se ") + (Count(*cableOut) == 1 ? "activa " : "activan ") +
                                 RelayNames(*cableOut) +
                                 ": las entradas de la placa quedan flotantes (sin nivel definido) y activan relés "
                                 "sin orden del PC");
        summary.dangers.push_back("No dé potencia a la máquina mientras la placa active relés con el cable quitado: "
                                  "si el PC se apaga o el cable se suelta, la máquina puede moverse sola.");
    } else {
        summary.cableOut = "Con el cable quitado no se ha activado ningún relé: correcto.";
    }
    summary.correct = summary.faults.empty();
    if (nothing)
        summary.verdict = "Prueba sin resultado: la placa no ha activado ningún relé";
    else
        summary.verdict = summary.correct ? "Cableado correcto" : "Cableado incorrecto: " + Faults(summary.faults.size());
    return summary;
}

std::string WiringSummary::Text() const
{
    std::string text = verdict + "\n";
    for (const std::string& line : dangers)
        text += line + "\n";
    auto section = [&](const char* title, const std::vector<std::string>& lines) {
        if (lines.empty())
            return;
        text += std::string("\n") + title + "\n";
        for (const std::string& line : lines)
            text += "    " + line + "\n";
    };
    section("Fallos:", faults);
    section("Lo que harían los botones de la consola:", consequences);
    section("Mapa del cableado:", map);
    if (!cableOut.empty())
        text += "\n" + cableOut + "\n";
    return text;
}
