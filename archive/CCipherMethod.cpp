/*
 * Holds the settings and block arithmetic that concrete block ciphers build on. The setters,
 * getters, Xor and Pad first go through CheckInitialized, so a derived cipher must have set
 * m_bKeyInit before its mode or padding can be changed or even read. Failures leave as exceptions,
 * before the setting or buffer is touched.
 */
#include "CCipherMethod.h"

#include <stdexcept>
#include <string.h>

void CCipherMethod::CheckInitialized() const
{
    if (!m_bKeyInit)
        throw std::runtime_error("FileCrypt ERROR: Encryption/Decryption Object not Initialized!");
}

void CCipherMethod::SetMode(int mode)
{
    CheckInitialized();
    if (mode < ECB || mode > CFB)
        throw std::runtime_error("FileCrypt ERROR: Illegal Operation Mode!");
    m_iMode = mode;
}

void CCipherMethod::SetPadding(int padding)
{
    CheckInitialized();
    if (padding < ZEROES || padding > PKCS7)
        throw std::runtime_error("FileCrypt ERROR: Illegal Padding Mode!");
    m_iPadding = padding;
}

int CCipherMethod::GetKeyLength() const
{
    CheckInitialized();
    return m_iKeyLength;
}

int CCipherMethod::GetBlockSize() const
{
    CheckInitialized();
    return m_iBlockSize;
}

int CCipherMethod::GetMode() const
{
    CheckInitialized();
    return m_iMode;
}

int CCipherMethod::GetPadding() const
{
    CheckInitialized();
    return m_iPadding;
}

// Works in place on exactly m_iBlockSize bytes, so both buffers must hold at least one block.
void CCipherMethod::Xor(BYTE* buf, const BYTE* other) const
{
    CheckInitialized();
    for (int i = 0; i < m_iBlockSize; ++i)
        buf[i] ^= other[i];
}

UINT CCipherMethod::Pad(BYTE* buf, UINT length) const
{
    CheckInitialized();
    UINT block = static_cast<UINT>(m_iBlockSize);
    UINT rest = length % block;
    if (rest == 0)
        return length;
    // With 16-byte blocks and length 20, rest is 4 and added is 12: PKCS7 writes twelve bytes of
    // value 12, and the result is 32.
    UINT added = block - rest;
    BYTE fill = 0;
    if (m_iPadding == BLANKS)
        fill = ' ';
    else if (m_iPadding == PKCS7)
        fill = static_cast<BYTE>(added);
    memset(buf + length, fill, added);
    return length + added;
}

void CCipherMethod::ThrowNotEncrypted(const std::string& name)
{
    throw std::runtime_error("FileCrypt ERROR: Not an FileCrypt Encrypted File " + name + "!");
}
