/*
 * Builds the text and file name of a wiring check's record. RecordText takes the summary's own
 * text and splices the facts in below its opening lines, then appends the timed answers. The
 * clock, names and folder come through a replaceable source, held in one file-wide pointer.
 */
#include "wiring/WiringRecord.h"

#include "toolkit/System.h"

namespace {

const RecordSource* replacement = nullptr;

std::string Formatted(std::time_t at, const char* format)
{
    // Zeroed, so a time that localtime cannot convert gives an empty string.
    char text[64] = {};
    if (const std::tm* local = std::localtime(&at))
        std::strftime(text, sizeof text, format, local);
    return text;
}

std::string OrUnknown(const std::string& text)
{
    return text.empty() ? "(no se sabe)" : text;
}

} // namespace

const RecordSource& CurrentRecordSource()
{
    static const RecordSource system{
        [] { return std::time(nullptr); },
        HostName,
        UserRealName,
        DocumentsFolder,
    };
    // Looked up on each call; a reference to a replacement is valid only while its scope lives.
    return replacement ? *replacement : system;
}

ScopedRecordSource::ScopedRecordSource(RecordSource source) : previous_(replacement), source_(std::move(source))
{
    replacement = &source_;
}

ScopedRecordSource::~ScopedRecordSource()
{
    // Nested scopes must end in reverse order, as each restores the pointer it found.
    replacement = previous_;
}

std::string RecordFileName(std::time_t at)
{
    return Formatted(at, "prueba-de-cableado-%Y-%m-%d-%H%M%S.txt");
}

std::string ClockTime(std::time_t at)
{
    return Formatted(at, "%H:%M:%S");
}

std::string RecordText(const WiringSummary& summary, const RecordFacts& facts, const std::vector<RecordedAnswer>& answers)
{
    // The summary's own text leads: verdict and danger first, then faults, consequences and map.
    std::string text = summary.Text();
    // The first blank line ends the verdict and dangers.
    const std::size_t head = text.find("\n\n");
    std::string fields;
    if (facts.replaces)
        fields += "Este resumen sustituye al anterior de esta misma prueba, hecho a las " + ClockTime(*facts.replaces) +
                  ".\n";
    fields += "\nPrueba de cableado de la placa de relés\n";
    fields += "    Fecha y hora: " + Formatted(facts.at, "%Y-%m-%d %H:%M:%S") + "\n";
    fields += "    PC: " + OrUnknown(facts.host) + "\n";
    fields += "    Programa: control-grua-prueba " CHECK_VERSION "\n";
    fields += "    Puerto: " + OrUnknown(facts.port) + "\n";
    fields += "    Técnico: " + OrUnknown(facts.user) + "\n";
    // With head + 1 the fields go between the two newlines: their own leading newline opens the
    // block, and the second one still separates the section that follows.
    text.insert(head == std::string::npos ? text.size() : head + 1, fields);
    text += "\nRespuestas:\n";
    for (const RecordedAnswer& answer : answers)
        text += "    " + ClockTime(answer.at) + "  " + answer.what + "\n";
    return text;
}
