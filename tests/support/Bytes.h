#pragma once
// Bytes for the port as QTest shows them when a comparison fails: in hex, as the relay board's
// codes are written ("0x3C", "{0x00, 0x33}"), never in decimal.

#include <QByteArray>
#include <QTest>

#include <cstdint>
#include <vector>

inline QByteArray ByteInHex(unsigned value)
{
    return "0x" + QByteArray::number(value, 16).toUpper().rightJustified(2, '0');
}

// One byte compared as a byte: QCOMPARE(Byte(CodeOf(c)), Byte(0x33)).
struct Byte {
    explicit Byte(unsigned byte) : value(byte) {}
    unsigned value;
    friend bool operator==(Byte, Byte) = default;
};

// Found by QCOMPARE through argument-dependent lookup.
inline char* toString(Byte byte)
{
    return qstrdup(ByteInHex(byte.value).constData());
}

namespace QTest {
template <>
inline char* toString(const std::vector<std::uint16_t>& values)
{
    QByteArray text = "{";
    for (std::size_t i = 0; i < values.size(); ++i)
        text += (i ? ", " : "") + ByteInHex(values[i]);
    return qstrdup((text + "}").constData());
}
} // namespace QTest
