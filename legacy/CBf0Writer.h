// Deciphers a ".bf0" stream into a file as its chunks arrive.
#pragma once
#include <afx.h>

#include <algorithm>
#include <vector>

#include "CBlowfish.h"

namespace extractor {

// Writes deciphered data of a ".bf0" stream, holding back the bytes after
// the plain size, and deciphers in whole blocks whatever chunk sizes the
// reader hands over.
class CBf0Writer
{
public:
    enum { kBlock = 8 };
    // With dropZeros the zero bytes at the very end are not written (a text
    // member without a recorded size).
    CBf0Writer(const CString& key, CFile& out, DWORD realSize, bool dropZeros)
        : m_cipher(key), m_out(out), m_realSize(realSize), m_written(0), m_dropZeros(dropZeros), m_pendingZeros(0)
    {
    }
    ~CBf0Writer() { SecureZeroMemory(m_buffer.data(), m_buffer.size()); }

    void Add(const BYTE* data, DWORD n)
    {
        m_buffer.insert(m_buffer.end(), data, data + n);
        const size_t whole = m_buffer.size() / kBlock * kBlock;
        Emit(whole);
    }
    // The final partial block of a damaged stream is deciphered with zero
    // fill; its length is checked by the caller.
    void Finish() { Emit(m_buffer.size()); }
    ULONGLONG Written() const { return m_written; }

private:
    void Emit(size_t n)
    {
        if (n == 0)
            return;
        const size_t rounded = (n + kBlock - 1) / kBlock * kBlock;
        m_buffer.resize(std::max(m_buffer.size(), rounded), 0);
        m_cipher.Decrypt(m_buffer.data(), static_cast<unsigned>(rounded), m_buffer.data());
        DWORD keep = static_cast<DWORD>(n);
        if (m_realSize != 0 && m_written + keep > m_realSize)
            keep = static_cast<DWORD>(m_realSize > m_written ? m_realSize - m_written : 0);
        m_written += keep;
        if (m_dropZeros) {
            DWORD data = keep;
            while (data > 0 && m_buffer[data - 1] == 0)
                --data;
            if (data > 0) {
                static const BYTE kZeros[256] = {};
                for (; m_pendingZeros > 0; m_pendingZeros -= std::min<ULONGLONG>(m_pendingZeros, sizeof(kZeros)))
                    m_out.Write(kZeros, static_cast<UINT>(std::min<ULONGLONG>(m_pendingZeros, sizeof(kZeros))));
                m_out.Write(m_buffer.data(), data);
            }
            m_pendingZeros += keep - data;
        } else if (keep > 0) {
            m_out.Write(m_buffer.data(), keep);
        }
        SecureZeroMemory(m_buffer.data(), rounded);
        m_buffer.erase(m_buffer.begin(), m_buffer.begin() + std::min(n, m_buffer.size()));
        if (m_buffer.size() < kBlock && rounded > n)
            m_buffer.clear();
    }

    CBlowfish m_cipher;
    CFile& m_out;
    ULONGLONG m_realSize;
    ULONGLONG m_written;
    bool m_dropZeros;
    ULONGLONG m_pendingZeros;
    std::vector<BYTE> m_buffer;
};

}  // namespace extractor
