// A bounds-checked reader over received bytes: every read past the end fails, so decoders of
// captured frames and headers cannot read beyond what was captured.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Reads fields in order from a byte range. A read that does not fit what is left returns zero
// (or false) and marks the reader failed; once failed, every later read fails too, so a
// decoder may read all its fields and check Ok() once at the end.
class ByteReader final {
public:
    ByteReader(const std::uint8_t* data, std::size_t size)
        : m_pData(data)
        , m_nSize(data ? size : 0)
    {
    }

    bool Ok() const { return m_bOk; }
    std::size_t Position() const { return m_nPos; }
    std::size_t Remaining() const { return m_bOk ? m_nSize - m_nPos : 0; }
    // The unread bytes (null when nothing is left or the reader failed).
    const std::uint8_t* Current() const { return Remaining() ? m_pData + m_nPos : nullptr; }

    std::uint8_t U8()
    {
        const std::uint8_t* p = nullptr;
        return Take(1, p) ? p[0] : 0;
    }
    std::uint16_t U16Le()
    {
        const std::uint8_t* p = nullptr;
        return Take(2, p) ? static_cast<std::uint16_t>(p[0] | (p[1] << 8)) : 0;
    }
    std::uint16_t U16Be()
    {
        const std::uint8_t* p = nullptr;
        return Take(2, p) ? static_cast<std::uint16_t>((p[0] << 8) | p[1]) : 0;
    }
    std::uint32_t U32Be()
    {
        const std::uint8_t* p = nullptr;
        if (!Take(4, p))
            return 0;
        return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
    }
    // Copies `count` bytes to `out`; on failure `out` is zero-filled.
    bool Copy(std::uint8_t* out, std::size_t count)
    {
        const std::uint8_t* p = nullptr;
        if (!Take(count, p)) {
            std::memset(out, 0, count);
            return false;
        }
        if (count)
            std::memcpy(out, p, count);
        return true;
    }
    bool Skip(std::size_t count)
    {
        const std::uint8_t* p = nullptr;
        return Take(count, p);
    }
    // A reader over the next `count` bytes, which this reader skips; a failed reader when they
    // are not all there.
    ByteReader Sub(std::size_t count)
    {
        const std::uint8_t* p = nullptr;
        const bool ok = Take(count, p);
        ByteReader sub(p, ok ? count : 0);
        sub.m_bOk = ok;
        return sub;
    }

private:
    // Points `p` at the next `count` bytes and moves past them; false (and the reader failed)
    // when fewer are left.
    bool Take(std::size_t count, const std::uint8_t*& p)
    {
        if (!m_bOk || count > m_nSize - m_nPos) {
            m_bOk = false;
            return false;
        }
        p = m_pData + m_nPos;
        m_nPos += count;
        return true;
    }

    const std::uint8_t* m_pData;
    std::size_t m_nSize;
    std::size_t m_nPos = 0;
    bool m_bOk = true;
};
