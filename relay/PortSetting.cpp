/*
 * Settles which I/O address the relay port has and holds it for the whole process. At start-up
 * ConfigurePortAddress passes the program's arguments and the setting file to PortAddressFrom,
 * which lets the option win over the file and the file over the default. Both sources go through
 * ParsePortAddress, so one set of rules decides what counts as an address. A bad value leaves
 * through Refuse as a SettingError before the shared address changes, so ConfiguredPortAddress
 * still returns the earlier one.
 */
#include "relay/PortSetting.h"

#include "relay/PortErrors.h"
#include "relay/RelayUser.h"
#include "relay/Unit2.h"

#include <cctype>

namespace {

// Holds the default until UsePortAddress replaces it.
std::uint16_t configured = RelayPortAddress;

// What a bad setting leaves: the program has written nothing anywhere.
const char* const kNothingWritten =
    "No se ha escrito nada en el puerto paralelo. Si la máquina se está moviendo, pulse la parada de emergencia "
    "de la máquina.";

const char* const kHowToWriteAnAddress =
    "Escriba la dirección del puerto en hexadecimal, como 0x378 o 0xD010 (o en decimal, como 888): un múltiplo "
    "de 4 entre 0x4 y 0xFFFC.";

// Does not return, and callers rely on that: they go on to dereference optionals that a refusal
// has ruled out being empty.
[[noreturn]] void Refuse(const std::string& what, const std::string& remedy, const std::string& detail)
{
    // What is wrong comes first; the toolkit says before it that the program did not open.
    std::string outcome = what + ".";
    if (outcome.rfind("la ", 0) == 0 || outcome.rfind("el ", 0) == 0 || outcome.rfind("a ", 0) == 0)
        outcome[0] = char(std::toupper(static_cast<unsigned char>(outcome[0])));
    throw SettingError(ErrorParts{outcome, kNothingWritten, remedy, "", detail});
}

// Strips whitespace at both ends, which also takes the carriage return off a line that ends in
// CRLF. Text of nothing but whitespace gives an empty string.
std::string Trimmed(const std::string& text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    // The cast matters: isspace is undefined for negative values, which bytes of accented UTF-8
    // letters can be where char is signed.
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    return text.substr(begin, end - begin);
}

std::string Lowered(std::string text)
{
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The address the file names, if it names one. Blank lines and comments (# or ;) are allowed, and
// a section header such as "[consola]" as an .ini file has one; anything else is a mistake the
// plant must see, since a misspelt line would otherwise leave the console on the default port.
std::optional<std::uint16_t> AddressInFile(const SettingFile& file)
{
    if (!file.contents) {
        // No contents and no error means the file is absent, which is allowed: the default then
        // stands.
        if (file.error == 0)
            return std::nullopt;
        Refuse("no se ha podido leer el fichero de configuración " + file.path,
               "Pida al técnico que deje leer el fichero a todos los usuarios (o que lo quite, para usar el puerto " +
                   HexAddress(RelayPortAddress) + "); después, abra el programa de nuevo.",
               "lectura de " + file.path + ": " + SystemErrorText(file.error));
    }
    std::string text = *file.contents;
    // Left in place, the mark would become part of the first line's key, and a correct «puerto»
    // line there would be refused.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) // the byte-order mark an editor may put first
        text.erase(0, 3);
    std::optional<std::uint16_t> address;
    int number = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        // Without a final newline, find gives npos and min cuts the line at the end of the text;
        // start then passes the size and ends the loop.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string line = Trimmed(text.substr(start, end - start));
        start = end + 1;
        ++number;
        if (line.empty() || line[0] == '#' || line[0] == ';' || (line.front() == '[' && line.back() == ']'))
            continue;
        const std::string where = "la línea " + std::to_string(number) + " de " + file.path;
        const std::size_t equals = line.find('=');
        // With no '=' in the line, substr(0, npos) takes it whole, so the npos test below is what
        // refuses a bare «puerto».
        const std::string key = Lowered(Trimmed(line.substr(0, equals)));
        if (equals == std::string::npos || key != "puerto")
            Refuse(where + " no es un ajuste que " + std::string(TheRelayUser().called) + " conozca",
                   "Pida al técnico que deje en el fichero solo la línea «puerto = " + HexAddress(RelayPortAddress) +
                       "», con la dirección del puerto de la placa de relés.",
                   where + ": «" + line + "»");
        // A second address is refused even when it equals the first.
        if (address)
            Refuse("el fichero " + file.path + " da la dirección del puerto más de una vez",
                   "Pida al técnico que deje en el fichero una sola línea «puerto = ...».", where + ": «" + line + "»");
        const std::string value = Trimmed(line.substr(equals + 1));
        address = ParsePortAddress(value);
        if (!address)
            Refuse("«" + value + "», en " + where + ", no es una dirección de puerto válida", kHowToWriteAnAddress,
                   where + ": «" + line + "»");
    }
    return address;
}

} // namespace

std::uint16_t ConfiguredPortAddress()
{
    return configured;
}

void UsePortAddress(std::uint16_t address)
{
    configured = address;
}

// Takes no surrounding whitespace: AddressInFile trims its value first, while an option's value
// arrives as typed.
std::optional<std::uint16_t> ParsePortAddress(const std::string& text)
{
    std::string digits = Lowered(text);
    int base = 10;
    if (digits.rfind("0x", 0) == 0) {
        digits.erase(0, 2);
        // A lone "0" gets past this test and is refused below for its value.
        base = 16;
    } else if (digits.size() > 1 && digits[0] == '0') {
        return std::nullopt; // "0378": octal to C, hexadecimal to whoever wrote it
    }
    // Six digits are at most 0xFFFFFF, so the sum below cannot overflow an unsigned long. Leading
    // zeros count: "0x000378" just fits.
    if (digits.empty() || digits.size() > 6)
        return std::nullopt;
    unsigned long value = 0;
    for (char c : digits) {
        const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                          : (base == 16 && c >= 'a' && c <= 'f') ? c - 'a' + 10
                                                                 : -1;
        if (digit < 0)
            return std::nullopt;
        // "0x378" runs 3, then 3 * 16 + 7 = 55, then 55 * 16 + 8 = 888.
        value = value * unsigned(base) + unsigned(digit);
    }
    // 0x37A is 890, which leaves 2 when divided by 4, so it is refused; 0xFFFC is the highest
    // address that passes.
    if (value == 0 || value > 0xFFFF || value % 4 != 0)
        return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

std::uint16_t PortAddressFrom(const std::vector<std::string>& arguments, const SettingFile& file,
                              std::vector<std::string>* operands)
{
    std::optional<std::uint16_t> fromOption;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        std::optional<std::string> value;
        if (argument == "--port") {
            if (i + 1 == arguments.size())
                Refuse("a la opción --port le falta la dirección del puerto", kHowToWriteAnAddress,
                       "argumentos: --port sin valor");
            // Stepping i here keeps the value from being read again as an argument of its own.
            // Whatever follows is taken, even another option, which ParsePortAddress then refuses.
            value = arguments[++i];
        } else if (argument.rfind("--port=", 0) == 0) {
            value = argument.substr(7);
        } else if (!argument.empty() && argument[0] == '-') {
            Refuse("la opción «" + argument + "» no existe",
                   "Abra el programa sin opciones, o con --port y la dirección del puerto (por ejemplo, --port 0x378).",
                   "argumento «" + argument + "»");
        } else if (operands) {
            // Operands are added as they are met, so a refusal further on leaves the earlier ones
            // in the caller's vector.
            operands->push_back(argument);
            continue;
        } else {
            Refuse("el programa no admite el argumento «" + argument + "»",
                   "Abra el programa sin argumentos, o con --port y la dirección del puerto (por ejemplo, --port "
                   "0x378).",
                   "argumento «" + argument + "»");
        }
        // Each --port is checked as it comes; if several are valid, the last one counts.
        fromOption = ParsePortAddress(*value);
        if (!fromOption)
            Refuse("«" + *value + "», en la opción --port, no es una dirección de puerto válida", kHowToWriteAnAddress,
                   "argumento --port «" + *value + "»");
    }
    // The file is read even when the option overrides it: a broken setting is never hidden.
    const auto fromFile = AddressInFile(file);
    return fromOption ? *fromOption : fromFile.value_or(RelayPortAddress);
}

std::uint16_t ConfigurePortAddress(int argc, char** argv, std::vector<std::string>* operands)
{
    // With argc 0 both ends of the range are argv, giving an empty list instead of stepping past
    // the program name.
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
    const std::uint16_t address = PortAddressFrom(arguments, ReadSettingFile(), operands);
    UsePortAddress(address);
    return address;
}

std::string NameTheAddressRemedy(std::optional<std::uint16_t> listed)
{
    if (listed)
        return "Si la placa de relés está en el puerto de " + HexAddress(*listed) +
               ", pida al técnico que ponga esa dirección en " + SettingFileInWords() + " con una línea «puerto = " +
               HexAddress(*listed) + "», o abra " + std::string(TheRelayUser().called) + " con --port " + HexAddress(*listed) + ".";
    return "Pida al técnico que compruebe en qué dirección está el puerto de la placa de relés y que la ponga en " +
           SettingFileInWords() + " con una línea como «puerto = 0xD010», o abra " + std::string(TheRelayUser().called) +
           " con --port y esa dirección.";
}
