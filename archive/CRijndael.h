#pragma once
#include "CCipherMethod.h"

// Rijndael with keys and blocks of 16, 24 or 32 bytes in every combination
// (the 16-byte block is AES), in ECB, CBC or CFB mode. Blocks are processed
// through round tables; the 16-byte block has its own unrolled path.
class CRijndael : public CCipherMethod
{
public:
    CRijndael();
    ~CRijndael() override;

    // The key is keyLength bytes taken cyclically from keyData; blockSize
    // bytes of chain become the initial chain (zeros when chain is null).
    void MakeKey(const char* keyData, int keyDataLength, const BYTE* chain, int keyLength, int blockSize,
                 int mode = ECB, int padding = ZEROES);

    void GetKeySignature(BYTE out[32]) override;
    void Encrypt(const BYTE* in, BYTE* out, UINT length) override;
    void Decrypt(const BYTE* in, BYTE* out, UINT length) override;
    void EncryptFile(const std::string& in, const std::string& out) override;
    void DecryptFile(const std::string& in, const std::string& out) override;
    void ResetChain() override;

    void EncryptBlock(const BYTE* in, BYTE* out);
    void DecryptBlock(const BYTE* in, BYTE* out);

private:
    enum { MAX_ROUNDS = 14, MAX_BC = 8 };

    void ExpandKey();
    void EncryptBlock16(const BYTE* in, BYTE* out) const;
    void DecryptBlock16(const BYTE* in, BYTE* out) const;
    void EncryptBlockN(const BYTE* in, BYTE* out) const;
    void DecryptBlockN(const BYTE* in, BYTE* out) const;
    void CheckLength(UINT length) const;

    BYTE m_key[32];
    UINT32 m_Ke[(MAX_ROUNDS + 1) * MAX_BC];  // encryption round keys, one row of block words per round
    UINT32 m_Kd[(MAX_ROUNDS + 1) * MAX_BC];  // decryption round keys, in the order they are applied
    BYTE m_chain0[32];
    BYTE m_chain[32];
    int m_iROUNDS;
    BYTE m_work[32];
};
