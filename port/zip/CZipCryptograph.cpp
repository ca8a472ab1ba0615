/*
 * Enciphers and deciphers entry data in place with a key stream drawn from three running keys.
 * Init comes first for each entry, then the header through MakeHeader or CheckHeader, then the
 * data through Encode or Decode in file order, since each call goes on from the keys the last one
 * left.
 */
#include "CZipCryptograph.h"

#include <wincrypt.h>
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
    // Takes the low byte of the key just updated, and the next line takes the high byte of this
    // one, so the three steps cannot be reordered.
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

bool CZipCryptograph::MakeHeader(BYTE header[kHeaderSize], BYTE checkByte)
{
    // Predictable header bytes would give away key stream bytes of every
    // entry, so they come from the system's cryptographic generator.
    if (!RandomBytes(header, kHeaderSize - 1))
        return false;
    header[kHeaderSize - 1] = checkByte;
    Encode(header, kHeaderSize);
    return true;
}

bool CZipCryptograph::RandomBytes(BYTE* out, DWORD n)
{
    struct Provider {
        HCRYPTPROV handle = 0;
        Provider()
        {
            if (!CryptAcquireContextA(&handle, NULL, NULL, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT | CRYPT_SILENT))
                handle = 0;
        }
        ~Provider()
        {
            if (handle != 0)
                CryptReleaseContext(handle, 0);
        }
    };
    // Acquired once, on first use; a failed acquire is kept too, and later calls then return
    // false.
    static Provider provider;
    return provider.handle != 0 && CryptGenRandom(provider.handle, n, out);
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
        // The keys advance on the plain byte, here the one before the XOR and in Decode the one
        // after it, which keeps both directions in step.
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
