// Base of the entry ciphers: a key text of at most 99 bytes, cleared when the
// object goes.
#pragma once
#include <windows.h>
#include <string.h>

namespace extractor {

class CBlockCipher
{
public:
    enum { kKeyFieldSize = 100 };

    CBlockCipher() { memset(m_szKey, 0, sizeof(m_szKey)); }
    virtual ~CBlockCipher() { SecureZeroMemory(m_szKey, sizeof(m_szKey)); }
    CBlockCipher(const CBlockCipher&) = delete;
    CBlockCipher& operator=(const CBlockCipher&) = delete;

    virtual unsigned Encrypt(const void* src, unsigned len, void* dst) = 0;
    virtual unsigned Decrypt(const void* src, unsigned len, void* dst) = 0;

protected:
    char m_szKey[kKeyFieldSize];
};

}  // namespace extractor
