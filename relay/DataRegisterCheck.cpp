/*
 * Judges a write to the parallel port by reading its data register back. BeforeWrite compares what
 * the register holds now with what was last seen there, and AfterWrite compares it with the byte
 * just written. Both return a finished refusal for the operator, or nothing when there is no
 * objection. They share seen_, which AfterWrite sets and BeforeWrite only reads, so a write needs
 * both calls, in that order.
 */
#include "relay/DataRegisterCheck.h"

#include "relay/PortSetting.h"
#include "relay/RelayUser.h"

#include <cstdio>

std::string HexByte(std::uint8_t byte)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", byte);
    return text;
}

namespace {

PortRefusal NothingAnswers(std::uint16_t address, std::uint8_t byte, const std::string& detail)
{
    return {"en la dirección " + HexAddress(address) + " no responde ningún puerto paralelo", NameTheAddressRemedy(),
            detail, 0, "", byte};
}

} // namespace

std::optional<PortRefusal> DataRegisterWatch::BeforeWrite(std::uint16_t address, std::uint8_t held,
                                                          std::uint8_t byte, const std::string& call) const
{
    // With nothing seen yet, or after Forget, there is no byte to compare with, so the write may
    // go ahead.
    if (!seen_ || held == *seen_)
        return std::nullopt;
    // All ones where a byte was: the port has stopped answering (a card pulled, its power gone).
    if (held == 0xFF)
        return NothingAnswers(address, byte, call + " antes de escribir " + HexByte(byte) + ": 0xFF");
    // With 0x33 last seen and 0x00 held now, the write is refused. seen_ stays at 0x33, so a retry
    // is refused too while the register differs.
    return PortRefusal{"otro programa o controlador ha escrito en el puerto paralelo " + HexAddress(address) +
                           ", que ahora tiene " + HexByte(held) + " en lugar del " + HexByte(*seen_) +
                           " que escribió " + std::string(TheRelayUser().called),
                       "Cierre el otro programa que escribe en el puerto paralelo, o pida al técnico que quite el "
                       "controlador que lo usa; después, cierre " + std::string(TheRelayUser().called) + " y ábrala de nuevo.",
                       call + " antes de escribir " + HexByte(byte) + ": " + HexByte(held) + ", se esperaba " +
                           HexByte(*seen_),
                       0, "", byte};
}

std::optional<PortRefusal> DataRegisterWatch::AfterWrite(std::uint16_t address, std::uint8_t held, std::uint8_t byte,
                                                         const std::string& call)
{
    // Remembered before the comparison, so a refused write also counts: if 0x33 was written and
    // 0x13 is read, the next BeforeWrite expects 0x13.
    seen_ = held;
    if (held == byte)
        return std::nullopt;
    const std::string detail = call + " tras escribir " + HexByte(byte) + ": " + HexByte(held);
    // An address where no port answers reads all ones: the data lines of nothing.
    if (held == 0xFF)
        return NothingAnswers(address, byte, detail);
    return PortRefusal{"el puerto paralelo " + HexAddress(address) + " no ha tomado el byte: tiene " + HexByte(held) +
                           " en lugar de " + HexByte(byte),
                       remedy::CheckPort, detail, 0, "", byte};
}
