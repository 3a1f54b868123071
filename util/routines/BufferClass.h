#pragma once

#include <QByteArray>

#include <optional>

namespace util {

// One owned block of text bytes with its data size and CRC. Positions are
// 1-based; the block has two bytes beyond its size (the terminating zero and
// one spare).
class vsBufferClass {
public:
    vsBufferClass() = default;
    ~vsBufferClass() { DisposeBuffer(); }

    bool CreateBuffer(quint32 size);
    void DisposeBuffer();
    void ClearBuffer() { ClearBufferSection(1); }
    void ClearBufferSection(quint32 start, quint32 end);
    void ClearBufferSection(quint32 start) { ClearBufferSection(start, BufferSize_); }
    // Whether the range can be used; an end beyond the block is trimmed.
    bool SetSafeRange(quint32& start, quint32* end = nullptr) const;
    QByteArray GetBufferSection(quint32 start, std::optional<quint32> end = std::nullopt) const;
    // The block, lent to the caller: null when there is none.
    const char* GetBuffer() const { return hasBlock_ ? block_.constData() : nullptr; }
    char* GetBuffer() { return hasBlock_ ? block_.data() : nullptr; }
    // A zero-terminated text of the given declared size (copied up to its first zero byte).
    void SetBuffer(const QByteArray& text, quint32 size);
    void SetBuffer(const QByteArray& text) { SetBuffer(text, quint32(text.size())); }
    void CopyStringToBuffer(const QByteArray& text);
    void AppendStringToBuffer(const QByteArray& text, bool atDataEnd);
    void AppendToBuffer(const QByteArray& text, bool atDataEnd);
    bool ResizeBuffer(quint32 newSize, bool allowShrink);
    void SetBufferSize();
    void SetBufferDataSize();
    static quint32 GetCRC(const QByteArray& data, qint32 length);
    quint32 GetBufferCRC() const;
    void SetBufferCRC() { BufferCRC_ = GetBufferCRC(); }

    quint32 BufferCRC() const { return BufferCRC_; }
    quint32 BufferSize() const { return BufferSize_; }
    quint32 BufferDataSize() const { return BufferDataSize_; }

private:
    void appendAt(quint32 base, const QByteArray& piece);

    QByteArray block_;  // BufferSize + 2 bytes while there is a block
    bool hasBlock_ = false;
    quint32 BufferCRC_ = 0;
    quint32 BufferSize_ = 0;
    quint32 BufferDataSize_ = 0;
};

}  // namespace util
