#pragma once
#include <windows.h>

#include <string>

// A block cipher with an operation mode and a padding rule. Every error is a
// std::runtime_error whose message starts "FileCrypt ERROR: " (or is one of
// the cipher's own short texts); the objects keep no error state.
class CCipherMethod
{
public:
    enum { ECB = 0, CBC = 1, CFB = 2 };
    enum { ZEROES = 0, BLANKS = 1, PKCS7 = 2 };

    CCipherMethod() = default;
    CCipherMethod(const CCipherMethod&) = delete;
    CCipherMethod& operator=(const CCipherMethod&) = delete;
    virtual ~CCipherMethod() = default;

    virtual void GetKeySignature(BYTE out[32]) = 0;
    virtual void Encrypt(const BYTE* in, BYTE* out, UINT length) = 0;
    virtual void Decrypt(const BYTE* in, BYTE* out, UINT length) = 0;
    virtual void EncryptFile(const std::string& in, const std::string& out) = 0;
    virtual void DecryptFile(const std::string& in, const std::string& out) = 0;
    virtual void ResetChain() = 0;

    void SetMode(int mode);
    void SetPadding(int padding);
    int GetKeyLength() const;
    int GetBlockSize() const;
    int GetMode() const;
    int GetPadding() const;

    // XOR of one block of `other` into buf.
    void Xor(BYTE* buf, const BYTE* other) const;
    // Fills buf from `length` up to the next whole block by the padding rule
    // and answers the new length; the caller provides the room.
    UINT Pad(BYTE* buf, UINT length) const;

    [[noreturn]] static void ThrowNotEncrypted(const std::string& name);

protected:
    void CheckInitialized() const;

    bool m_bKeyInit = false;
    int m_iBlockSize = 0;
    int m_iKeyLength = 0;
    int m_iMode = ECB;
    int m_iPadding = ZEROES;
};
