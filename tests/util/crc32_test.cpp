#include "util/routines/Crc32.h"

#include <gtest/gtest.h>

#include <QByteArray>

// The check value of the zip CRC-32, and chunked summing giving the same figure.
TEST(Crc32, ZipCheckValueAndChunks)
{
    const QByteArray text("123456789");
    EXPECT_EQ(util::crc32(text.constData(), text.size(), 0), 0xCBF43926u);
    const quint32 first = util::crc32(text.constData(), 4, 0);
    EXPECT_EQ(util::crc32(text.constData() + 4, text.size() - 4, first), 0xCBF43926u);
    EXPECT_EQ(util::crc32(nullptr, 0, 0), 0u);
}
