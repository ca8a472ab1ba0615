// The Blowfish block cipher (16 rounds, 64-bit blocks, ECB) as the previous
// version applied it: each 4-byte half of a block is read little-endian,
// unlike the big-endian words of the published test vectors.
#pragma once
#include "CBlockCipher.h"

namespace extractor {

class CBlowfish : public CBlockCipher
{
public:
    // Up to 99 bytes of the key text, up to its first zero byte. A key of
    // length 0 builds no tables; such an object must not be used.
    explicit CBlowfish(const char* key);
    ~CBlowfish() override;

    // Copies len bytes, zero-fills to a multiple of 8 and enciphers; returns
    // the rounded length. dst needs room for it; src may equal dst.
    unsigned Encrypt(const void* src, unsigned len, void* dst) override;
    // Copies len bytes and deciphers ceil(len / 8) blocks in place; returns
    // len. Pass whole blocks: dst needs room for the rounded length.
    unsigned Decrypt(const void* src, unsigned len, void* dst) override;

    bool HasKey() const { return m_pP != NULL; }
    void EncryptBlock(DWORD& left, DWORD& right) const;
    void DecryptBlock(DWORD& left, DWORD& right) const;

private:
    enum { kRounds = 16 };
    DWORD F(DWORD x) const;

    DWORD* m_pP;         // 18 words
    DWORD (*m_pS)[256];  // 4 boxes
};

}  // namespace extractor
