#include "CZipCryptograph.h"

#include <zlib.h>

namespace {

// One step of the CRC-32 the keys are built with (the table of zlib).
inline DWORD CrcStep(DWORD crc, BYTE c, const z_crc_t* table)
{
    return table[(crc ^ c) & 0xFF] ^ (crc >> 8);
}

}  // namespace

void CZipCryptograph::UpdateKeys(BYTE c)
{
    static const z_crc_t* table = get_crc_table();
    m_keys[0] = CrcStep(m_keys[0], c, table);
    m_keys[1] = (m_keys[1] + (m_keys[0] & 0xFF)) * 134775813 + 1;
    m_keys[2] = CrcStep(m_keys[2], static_cast<BYTE>(m_keys[1] >> 24), table);
}

void CZipCryptograph::Init(const char* password, size_t length)
{
    m_keys[0] = 305419896;
    m_keys[1] = 591751049;
    m_keys[2] = 878082192;
    for (size_t i = 0; i < length; i++)
        UpdateKeys(static_cast<BYTE>(password[i]));
}

void CZipCryptograph::MakeHeader(BYTE header[kHeaderSize], BYTE checkByte)
{
    // The first eleven bytes only need to differ between entries.
    LARGE_INTEGER seed;
    QueryPerformanceCounter(&seed);
    DWORD r = seed.LowPart ^ GetCurrentThreadId() ^ GetTickCount();
    for (UINT i = 0; i < kHeaderSize - 1; i++) {
        r = r * 1103515245 + 12345;
        header[i] = static_cast<BYTE>(r >> 16);
    }
    header[kHeaderSize - 1] = checkByte;
    Encode(header, kHeaderSize);
}

bool CZipCryptograph::CheckHeader(BYTE header[kHeaderSize], BYTE checkByte)
{
    Decode(header, kHeaderSize);
    return header[kHeaderSize - 1] == checkByte;
}

void CZipCryptograph::Encode(BYTE* p, size_t n)
{
    for (size_t i = 0; i < n; i++) {
        BYTE c = p[i];
        p[i] = static_cast<BYTE>(c ^ DecryptByte());
        UpdateKeys(c);
    }
}

void CZipCryptograph::Decode(BYTE* p, size_t n)
{
    for (size_t i = 0; i < n; i++) {
        BYTE c = static_cast<BYTE>(p[i] ^ DecryptByte());
        UpdateKeys(c);
        p[i] = c;
    }
}
