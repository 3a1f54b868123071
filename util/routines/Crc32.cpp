/*
 * Sums bytes one at a time through a 256-entry table built at compile time.
 */
#include "util/routines/Crc32.h"

#include <array>

namespace util {

namespace {

constexpr std::array<quint32, 256> makeTable()
{
    std::array<quint32, 256> table{};
    for (quint32 n = 0; n < 256; ++n) {
        quint32 c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

constexpr std::array<quint32, 256> kTable = makeTable();

}  // namespace

quint32 crc32(const void* data, qsizetype length, quint32 running)
{
    const auto* p = static_cast<const unsigned char*>(data);
    // This undoes the closing inversion of the chunk before, so 0 starts a new sum and an empty
    // chunk returns running unchanged.
    quint32 c = running ^ 0xFFFFFFFFu;
    for (qsizetype i = 0; i < length; ++i)
        c = kTable[(c ^ p[i]) & 0xFFu] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

}  // namespace util
