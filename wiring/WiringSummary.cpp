#include "wiring/WiringSummary.h"

#include "relay/CommandTable.h"
#include "toolkit/Exception.h"
#include "wiring/MotionCaptions.h"

#include <set>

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

std::string Relays(const std::set<int>& relays)
{
    std::vector<std::string> names;
    for (int relay : relays)
        names.push_back(Relay(relay));
    return Listed(names);
}

std::set<int> RelaysOf(RelayPattern pattern)
{
    std::set<int> relays;
    for (int line = 0; line < kDataLines; ++line)
        if (pattern & LineBit(line))
            relays.insert(RightRelay(line));
    return relays;
}

// The relays that `pattern` would energise on the board as it was found.
std::set<int> ReachedBy(RelayPattern pattern, const WiringMap& found)
{
    std::set<int> relays;
    for (int line = 0; line < kDataLines; ++line)
        if ((pattern & LineBit(line)) && found[line])
            relays.insert(*found[line]);
    return relays;
}

std::string Quoted(std::string_view text)
{
    return "«" + std::string(text) + "»";
}

std::vector<std::string> FaultsOf(const WiringMap& found)
{
    std::vector<std::string> faults;
    bool nothing = true;
    for (const auto& relay : found)
        nothing = nothing && !relay;
    // No relay at all: one cause, not eight.
    if (nothing)
        return {"Ninguna línea activa ningún relé: compruebe la alimentación de la placa de relés y el cable"};
    std::set<int> explained;
    // Pairs first: two lines that swapped their relays are one mistake at the connector.
    for (int a = 0; a < kDataLines; ++a)
        for (int b = a + 1; b < kDataLines; ++b)
            if (found[a] == RightRelay(b) && found[b] == RightRelay(a)) {
                faults.push_back(LineName(a) + " activa " + Relay(RightRelay(b)) + " y " + LineName(b) + " activa " +
                                 Relay(RightRelay(a)) + ": están cruzados");
                explained.insert({a, b});
            }
    for (int line = 0; line < kDataLines; ++line) {
        if (explained.count(line))
            continue;
        if (!found[line])
            faults.push_back(LineName(line) + " no activa ningún relé: debería activar " + Relay(RightRelay(line)));
        else if (*found[line] != RightRelay(line))
            faults.push_back(LineName(line) + " activa " + Relay(*found[line]) + " en vez de " +
                             Relay(RightRelay(line)));
    }
    std::set<int> unreached;
    for (int relay = 1; relay <= kDataLines; ++relay) {
        std::vector<std::string> lines;
        for (int line = 0; line < kDataLines; ++line)
            if (found[line] == relay)
                lines.push_back(LineName(line));
        if (lines.size() > 1)
            faults.push_back(Relay(relay) + " lo activan " + Listed(lines));
        // A relay that no line reaches, where its own line reaches another one: it is wired
        // elsewhere or not at all.
        if (lines.empty() && found[relay - 1])
            unreached.insert(relay);
    }
    if (!unreached.empty())
        faults.push_back("Ninguna línea activa " + Relays(unreached));
    return faults;
}

std::vector<std::string> ConsequencesOf(const WiringMap& found)
{
    std::vector<std::string> consequences;
    const std::set<int> pairA{1, 2};
    const std::set<int> pairB{3, 4};
    auto touches = [](const std::set<int>& relays, const std::set<int>& pair) {
        for (int relay : pair)
            if (relays.count(relay))
                return true;
        return false;
    };
    for (const CommandEntry& entry : CommandTable) {
        if (!IsMotion(entry.command))
            continue;
        const std::set<int> meant = RelaysOf(entry.code);
        const std::set<int> reached = ReachedBy(entry.code, found);
        if (reached == meant)
            continue;
        std::string text = Quoted(MotionCaption(entry.command)) + " (" + Relays(meant) + ") ";
        text += reached.empty() ? "no activaría ningún relé" : "activaría " + Relays(reached);
        if (touches(reached, pairA) && touches(reached, pairB))
            text += ": los dos pares de sentido a la vez";
        RelayPattern pattern = 0;
        for (int relay : reached)
            pattern |= LineBit(relay - 1);
        const auto same = CommandWithCode(pattern);
        if (same && IsMotion(*same))
            text += ", como " + Quoted(MotionCaption(*same));
        consequences.push_back(text);
    }
    if (consequences.empty())
        consequences.push_back("Cada orden de la consola activaría los mismos relés que con el cableado correcto.");
    return consequences;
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
    std::string name = "D";
    name += std::to_string(line);
    name += " (patilla ";
    name += std::to_string(line + 2);
    name += ")";
    return name;
}

WiringSummary Summarize(const WiringMap& found)
{
    WiringSummary summary;
    for (int line = 0; line < kDataLines; ++line) {
        std::string text = LineName(line) + ": ";
        if (!found[line])
            text += "ningún relé";
        else
            text += Relay(*found[line]);
        text += found[line] == RightRelay(line) ? ", correcto" : ", debería ser " + Relay(RightRelay(line));
        summary.map.push_back(text);
    }
    summary.faults = FaultsOf(found);
    summary.correct = summary.faults.empty();
    if (summary.correct)
        summary.faults.push_back("Cableado correcto");
    else
        summary.consequences = ConsequencesOf(found);
    return summary;
}

std::string WiringSummary::Text() const
{
    std::string text;
    for (const std::string& fault : faults)
        text += fault + "\n";
    text += "\nMapa del cableado:\n";
    for (const std::string& line : map)
        text += "    " + line + "\n";
    if (!consequences.empty()) {
        text += "\nLo que harían las órdenes de la consola:\n";
        for (const std::string& line : consequences)
            text += "    " + line + "\n";
    }
    return text;
}
