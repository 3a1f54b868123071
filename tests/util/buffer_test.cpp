/*
 * Exercises a byte buffer that is created or filled from text, grown, cut and summed, and reads it
 * back through sections. Sections count from 1 and include both ends. The last test repeats
 * resizing on random bytes, since zero bytes are data here and must not end a copy.
 */
#include "util/routines/BufferClass.h"
#include "util/routines/Crc32.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

using util::vsBufferClass;

TEST(Buffer, NewCreateAndSections)
{
    vsBufferClass b;
    EXPECT_EQ(b.BufferSize(), 0u);
    EXPECT_EQ(b.BufferDataSize(), 0u);
    EXPECT_EQ(b.GetBufferCRC(), 0u);
    EXPECT_EQ(b.GetBuffer(), nullptr);
    EXPECT_TRUE(b.GetBufferSection(1, 10).isEmpty());
    b.DisposeBuffer();
    EXPECT_EQ(b.BufferSize(), 0u);

    ASSERT_TRUE(b.CreateBuffer(10));
    EXPECT_EQ(b.BufferSize(), 10u);
    const QByteArray zeros(10, '\0');
    // The buffer's own sum starts from 1, so the expected figure passes 1 as the start value.
    EXPECT_EQ(b.BufferCRC(), util::crc32(zeros.constData(), 10, 1));
    b.CopyStringToBuffer("abcdefghij");
    // An end past the data is cut to the size, while a start of 0 or past the end gives nothing.
    EXPECT_EQ(b.GetBufferSection(3, 100), "cdefghij");
    EXPECT_EQ(b.GetBufferSection(3), "cdefghij");
    EXPECT_TRUE(b.GetBufferSection(0, 5).isEmpty());
    EXPECT_TRUE(b.GetBufferSection(11, 12).isEmpty());
    EXPECT_TRUE(b.GetBufferSection(5, 4).isEmpty());
    b.ClearBufferSection(2, 3);
    EXPECT_EQ(b.GetBufferSection(1, 4), QByteArray("a\0\0d", 4));
}

TEST(Buffer, CopyAppendAndResize)
{
    vsBufferClass b;
    // Trailing blanks are dropped when text is copied in: 8 characters become 5 bytes.
    b.CopyStringToBuffer("hello   ");
    EXPECT_EQ(b.BufferSize(), 5u);
    EXPECT_EQ(b.BufferDataSize(), 5u);
    b.AppendStringToBuffer(" there", true);
    EXPECT_EQ(b.GetBufferSection(1, 11), "hello there");
    EXPECT_EQ(b.BufferSize(), 11u);
    EXPECT_EQ(b.BufferCRC(), vsBufferClass::GetCRC("hello there", 11));

    vsBufferClass c;
    c.CopyStringToBuffer("0123456789");
    // With false a smaller size still returns true but changes nothing; true is needed to cut.
    EXPECT_TRUE(c.ResizeBuffer(3, false));
    EXPECT_EQ(c.BufferSize(), 10u);
    EXPECT_TRUE(c.ResizeBuffer(3, true));
    EXPECT_EQ(c.GetBufferSection(1), "012");

    vsBufferClass d;
    ASSERT_TRUE(d.CreateBuffer(4));
    // The full 8 bytes are added, 4 + 8 = 12, and the six zero bytes read back as blanks.
    d.AppendToBuffer(QByteArray("ab\0\0\0\0\0\0", 8), false);
    EXPECT_EQ(d.BufferSize(), 12u);
    EXPECT_EQ(d.GetBufferSection(5, 12), "ab      ");
}

// Resizing keeps every byte up to the new size, zero bytes included.
TEST(Buffer, ResizeRoundTripsRandomBytes)
{
    // A fixed seed gives the same bytes on each run, so a failure can be repeated.
    QRandomGenerator random(121);
    for (int round = 0; round < 100; ++round) {
        QByteArray bytes(random.bounded(1, 200), '\0');
        for (char& c : bytes)
            c = char(random.bounded(4) == 0 ? 0 : random.bounded(256));
        vsBufferClass b;
        ASSERT_TRUE(b.CreateBuffer(quint32(bytes.size())));
        std::copy(bytes.begin(), bytes.end(), b.GetBuffer());
        const quint32 bigger = quint32(bytes.size() + random.bounded(1, 50));
        ASSERT_TRUE(b.ResizeBuffer(bigger, false));
        EXPECT_EQ(b.GetBufferSection(1, quint32(bytes.size())), bytes);
        EXPECT_EQ(b.GetBufferSection(quint32(bytes.size()) + 1), QByteArray(bigger - bytes.size(), '\0'));
        // The upper bound is excluded, so the new size runs from 1 to the old size and is never 0.
        const quint32 smaller = quint32(random.bounded(1, int(bytes.size()) + 1));
        ASSERT_TRUE(b.ResizeBuffer(smaller, true));
        EXPECT_EQ(b.GetBufferSection(1), bytes.left(smaller));
    }
}
