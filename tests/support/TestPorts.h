/*
 * Stands in for the relay port in tests: it keeps the writes in order, so that a test can compare
 * the whole sequence, and refuses the ones a test picks by number. A printer for such a sequence
 * lets a failed QCOMPARE show both sides.
 */
#pragma once

#include "relay/PortOutput.h"
#include "support/Bytes.h"
#include "toolkit/Exception.h"

#include <cstdint>
#include <set>
#include <vector>

struct PortWrite {
    std::uint16_t port;
    std::uint16_t value;
    friend bool operator==(const PortWrite&, const PortWrite&) = default;
};

namespace QTest {
template <>
inline char* toString(const std::vector<PortWrite>& writes)
{
    QByteArray text = "{";
    for (std::size_t i = 0; i < writes.size(); ++i)
        text += (i ? ", " : "") + ByteInHex(writes[i].value) + " to " + "0x" + QByteArray::number(writes[i].port, 16).toUpper();
    // QTest frees the text with delete[], so it must be a qstrdup copy.
    return qstrdup((text + "}").constData());
}
} // namespace QTest

// Records every write; the writes whose numbers (from 1) are in `failing` raise an Exception
// instead, as a refused port would.
class RecordingPort : public PortOutput {
public:
    void Write(std::uint16_t port, std::uint16_t value) override
    {
        // Counted before the check, so a refused write uses up a number too: with failing = {1},
        // the first write throws and the next, number 2, is recorded.
        ++attempts;
        if (failing.count(attempts))
            throw Exception("Fallo de escritura simulado en el puerto de prueba.");
        writes.push_back({port, value});
    }

    std::vector<std::uint16_t> Values() const
    {
        std::vector<std::uint16_t> values;
        for (const PortWrite& write : writes)
            values.push_back(write.value);
        return values;
    }

    void Clear()
    {
        writes.clear();
        failing.clear();
        attempts = 0;
    }

    std::vector<PortWrite> writes;
    std::set<int> failing;
    int attempts = 0;
};
