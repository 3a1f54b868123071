/*
 * Manages one block of bytes that is created, filled, appended to and resized as a whole.
 * BufferSize_ is the usable length, BufferDataSize_ the position of the last non-zero byte as
 * SetBufferDataSize finds it. Fills go through CreateBuffer, which drops the old contents; appends
 * to a filled buffer go through ResizeBuffer, which keeps them, and then copy the new bytes in.
 * Sections are addressed from 1, with both ends included.
 */
#include "util/routines/BufferClass.h"

#include "util/routines/Crc32.h"

#include <cstring>
#include <new>

namespace util {

bool vsBufferClass::CreateBuffer(quint32 size)
{
    DisposeBuffer();
    BufferSize_ = size;
    try {
        // Two zero bytes follow the usable size, so text that fills it is still terminated.
        block_ = QByteArray(qsizetype(size) + 2, '\0');
    } catch (const std::bad_alloc&) {
        BufferSize_ = BufferDataSize_ = 0;
        return false;
    }
    hasBlock_ = true;
    ClearBuffer();
    SetBufferCRC();
    return true;
}

void vsBufferClass::DisposeBuffer()
{
    if (!hasBlock_)
        return;
    block_ = QByteArray();
    hasBlock_ = false;
    // BufferDataSize_ stays as it is; ResizeBuffer compares it with the new size after this call.
    BufferSize_ = 0;
    BufferCRC_ = 0;
}

// Positions count from 1. With a size of 10, the range 8 to 15 becomes 8 to 10, while a start of 0
// or 11 is refused, as is an end before the start.
bool vsBufferClass::SetSafeRange(quint32& start, quint32* end) const
{
    if (start > BufferSize_ || BufferSize_ == 0 || start < 1)
        return false;
    if (!end)
        return true;
    if (*end > BufferSize_)
        *end = BufferSize_;
    return *end >= start;
}

QByteArray vsBufferClass::GetBufferSection(quint32 start, std::optional<quint32> end) const
{
    // Without an end the section runs to the end of the block.
    quint32 last = end.value_or(BufferSize_);
    if (!SetSafeRange(start, &last))
        return {};
    // In ABCDE, 2 to 4 gives offset 1 and length 3: BCD.
    return block_.mid(qsizetype(start) - 1, qsizetype(last) - start + 1);
}

void vsBufferClass::ClearBufferSection(quint32 start, quint32 end)
{
    if (!SetSafeRange(start, &end))
        return;
    std::memset(block_.data() + start - 1, 0, std::size_t(end - start + 1));
}

void vsBufferClass::SetBuffer(const QByteArray& text, quint32 size)
{
    if (!CreateBuffer(size))
        return;
    const qsizetype zero = text.indexOf('\0');
    const qsizetype n = std::min<qsizetype>(zero < 0 ? text.size() : zero, block_.size() - 1);
    std::memcpy(block_.data(), text.constData(), std::size_t(n));
    SetBufferCRC();
}

void vsBufferClass::CopyStringToBuffer(const QByteArray& text)
{
    qsizetype n = text.size();
    while (n > 0 && text[n - 1] == ' ')
        --n;
    if (!CreateBuffer(quint32(n)))
        return;
    std::memcpy(block_.data(), text.constData(), std::size_t(n));
    SetBufferDataSize();
    SetBufferCRC();
}

void vsBufferClass::AppendStringToBuffer(const QByteArray& text, bool atDataEnd)
{
    if (BufferSize_ == 0)
        CopyStringToBuffer(text);
    else
        appendAt(atDataEnd ? BufferDataSize_ : BufferSize_, text);
}

void vsBufferClass::AppendToBuffer(const QByteArray& text, bool atDataEnd)
{
    if (BufferSize_ == 0) {
        SetBuffer(text);
        return;
    }
    // The text up to its terminating zero, blank-padded to its declared size.
    const qsizetype zero = text.indexOf('\0');
    QByteArray piece = text.left(zero < 0 ? text.size() : zero);
    // Eight bytes holding AB and then a zero become AB and six blanks.
    piece.append(QByteArray(text.size() - piece.size(), ' '));
    appendAt(atDataEnd ? BufferDataSize_ : BufferSize_, piece);
}

void vsBufferClass::appendAt(quint32 base, const QByteArray& piece)
{
    // Shrinking is allowed because an append at the data end may need less room: size 10 with 4
    // data bytes and a piece of 3 becomes size 7.
    if (!ResizeBuffer(base + quint32(piece.size()), true))
        return;
    std::memcpy(block_.data() + base, piece.constData(), std::size_t(BufferSize_ - base));
    SetBufferDataSize();
    SetBufferCRC();
}

bool vsBufferClass::ResizeBuffer(quint32 newSize, bool allowShrink)
{
    if (newSize == BufferSize_ || (!allowShrink && BufferSize_ > newSize))
        return true;
    QByteArray work;
    try {
        // The new block is made before the old one goes, so a failed allocation leaves the buffer
        // unchanged.
        work = QByteArray(qsizetype(newSize) + 2, '\0');
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (hasBlock_)
        std::memcpy(work.data(), block_.constData(), std::size_t(std::min(BufferSize_, newSize)));
    // Every byte up to the new size stays, zero bytes included.
    DisposeBuffer();
    block_ = std::move(work);
    hasBlock_ = true;
    BufferSize_ = newSize;
    // Growth adds only zeros, which leave the data end where it was; only a cut can move it.
    if (BufferDataSize_ > BufferSize_)
        SetBufferDataSize();
    SetBufferCRC();
    return true;
}

void vsBufferClass::SetBufferSize()
{
    BufferSize_ = hasBlock_ ? quint32(block_.size()) : 0;
    if (BufferDataSize_ > BufferSize_)
        SetBufferDataSize();
}

void vsBufferClass::SetBufferDataSize()
{
    BufferDataSize_ = BufferSize_;
    while (BufferDataSize_ > 0 && block_[qsizetype(BufferDataSize_) - 1] == '\0')
        --BufferDataSize_;
}

quint32 vsBufferClass::GetCRC(const QByteArray& data, qint32 length)
{
    // A negative length counts as 0, and one beyond the data as all of it.
    return crc32(data.constData(), std::clamp<qsizetype>(length, 0, data.size()), 1);
}

quint32 vsBufferClass::GetBufferCRC() const
{
    if (BufferSize_ == 0)
        return 0;
    return crc32(block_.constData(), qsizetype(BufferSize_), 1);
}

}  // namespace util
