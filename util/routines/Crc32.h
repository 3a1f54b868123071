#pragma once

#include <QtGlobal>

namespace util {

// The zip CRC-32 (reflected, polynomial 0xEDB88320). `running` is the value
// returned by the previous chunk, so a file can be summed piece by piece;
// crc32(b, n, crc32(a, m, 0)) equals crc32 over a followed by b.
quint32 crc32(const void* data, qsizetype length, quint32 running);

}  // namespace util
