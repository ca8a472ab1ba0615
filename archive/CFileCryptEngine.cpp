/*
 * Turns key text into a Rijndael cipher and runs entry data and entry headers through it. SetKey
 * fills the 32-byte key buffer and Init, or InitForKeySize with preset parameters, passes that
 * buffer to the cipher object, so the key has to be set first. Encrypt, Decrypt and ParseHeader
 * refuse to work until Init has made the cipher. Building and checking a header share two values:
 * the key-size code stored by Init and the signature the cipher gives for its key. Exceptions from
 * the cipher are caught and become a failure result or a stored text.
 */
#include "CFileCryptEngine.h"

#include "CRijndael.h"
#include "CZipAbstractFile.h"

#include <stdexcept>
#include <string.h>

namespace {

// Single characters without a terminator, so sizeof gives 4 and exactly these bytes are written
// and compared.
const char kMagic[4] = {'K', 'E', 'N', 'C'};
// Byte positions inside the stored header, used for building and for parsing alike. Moving one
// makes existing entries unreadable.
const int kCodeOffset = 7;
const int kPlainSizeOffset = 8;
const int kReservedOffset = 12;
const int kVerifierOffset = 32;

void PutUInt32(BYTE* p, UINT32 v)
{
    // Low byte first whatever the processor's own order: 0x00012345 is stored as 45 23 01 00.
    p[0] = static_cast<BYTE>(v);
    p[1] = static_cast<BYTE>(v >> 8);
    p[2] = static_cast<BYTE>(v >> 16);
    p[3] = static_cast<BYTE>(v >> 24);
}

UINT32 GetUInt32(const BYTE* p)
{
    // The casts come before the shifts because a BYTE would be promoted to a signed int, where a
    // top byte of 128 or more shifted by 24 reaches the sign bit.
    return p[0] | (UINT32(p[1]) << 8) | (UINT32(p[2]) << 16) | (UINT32(p[3]) << 24);
}

}  // namespace

// Not used by ECB; the value only has to stay the same.
const BYTE CFileCryptEngine::s_InitialChain[32] = {
    0x4b, 0x45, 0x4e, 0x43, 0x31, 0x9a, 0x07, 0xe2, 0x5c, 0x66, 0xd1, 0x2f, 0x80, 0x3b, 0xa4, 0x17,
    0xc9, 0x58, 0x0e, 0x73, 0xbd, 0x21, 0x94, 0x6a, 0xf0, 0x35, 0x8c, 0x4e, 0x12, 0xdb, 0x67, 0xa9,
};

CFileCryptEngine::CFileCryptEngine() : m_key{}, m_bOwnsCipher(false), m_pCipher(NULL), m_iKeySizeCode(0)
{
}

CFileCryptEngine::~CFileCryptEngine()
{
    if (m_bOwnsCipher)
        delete m_pCipher;
    // A plain memset on a dying object may be optimised away; SecureZeroMemory is not.
    SecureZeroMemory(m_key, sizeof(m_key));
}

// Answers FALSE so that a caller can record the text and return in one statement. BuildHeader
// ignores the answer because it returns a size.
BOOL CFileCryptEngine::Fail(const char* text)
{
    m_strError = text;
    return FALSE;
}

void CFileCryptEngine::SetKey(CString keyText, int form)
{
    // Zeroing first removes the rest of a longer earlier key and supplies the fill behind a short
    // one.
    memset(m_key, 0, sizeof(m_key));
    if (form == 1) {
        // An odd last digit is dropped: 7 characters give 3 pairs.
        int pairs = keyText.GetLength() / 2;
        if (pairs > 32)
            pairs = 32;
        HexToBytes(keyText.GetString(), m_key, pairs);
        return;
    }
    int n = keyText.GetLength();
    memcpy(m_key, keyText.GetString(), n < 32 ? n : 32);
}

BOOL CFileCryptEngine::Init(int keyDataLength, const BYTE* chain, int keyLength, int blockSize, int mode,
                            int padding)
{
    // The cipher object is made once; a further Init reuses it and just sets new parameters.
    if (m_pCipher == NULL) {
        m_pCipher = new CRijndael;
        m_bOwnsCipher = true;
    }
    // The code goes into the header and is compared on reading, so these numbers belong to the
    // stored format. Lengths other than 24 and 32 share code 0, 16 among them.
    switch (keyDataLength) {
    case 24: m_iKeySizeCode = 1; break;
    case 32: m_iKeySizeCode = 2; break;
    default: m_iKeySizeCode = 0; break;
    }
    // The key buffer holds 32 bytes; longer key data would read past it.
    if (keyDataLength > static_cast<int>(sizeof(m_key)))
        keyDataLength = sizeof(m_key);
    try {
        m_pCipher->MakeKey(reinterpret_cast<const char*>(m_key), keyDataLength, chain, keyLength, blockSize, mode,
                           padding);
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
    return TRUE;
}

BOOL CFileCryptEngine::InitForKeySize(int keySize)
{
    int keyData = 32, keyLength = 32, block = 16;
    if (keySize == 16 || keySize == 24 || keySize == 32)
        keyData = keyLength = block = keySize;
    return Init(keyData, s_InitialChain, keyLength, block, CCipherMethod::ECB, CCipherMethod::ZEROES);
}

void CFileCryptEngine::ResetChain()
{
    if (m_pCipher != NULL)
        m_pCipher->ResetChain();
}

BOOL CFileCryptEngine::Encrypt(BYTE* in, BYTE* out, UINT* length, UINT capacity)
{
    if (m_pCipher == NULL)
        return Fail("FileCrypt ERROR: Encryption/Decryption Object not Initialized!");
    try {
        // A capacity of 0, or a buffer that is already full, skips the padding. A full chunk of
        // 57600 bytes therefore reaches the cipher unchanged, and only a short last chunk grows.
        if (capacity != 0 && *length < capacity) {
            UINT block = static_cast<UINT>(m_pCipher->GetBlockSize());
            // With 16-byte blocks and 100 bytes of data, rest is 4 and twelve bytes are missing to
            // the next boundary.
            UINT rest = *length % block;
            // Padding writes behind the data in `in`; the caller's room ends at capacity.
            if (rest == 0 || *length <= capacity - (block - rest))
                *length = m_pCipher->Pad(in, *length);
        }
        m_pCipher->Encrypt(in, out, *length);
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
    return TRUE;
}

// Padding is not removed here: out receives all length bytes, and the plain size answered by
// ParseHeader tells where the real data ends.
BOOL CFileCryptEngine::Decrypt(const BYTE* in, BYTE* out, UINT length)
{
    if (m_pCipher == NULL)
        return Fail("FileCrypt ERROR: Encryption/Decryption Object not Initialized!");
    try {
        m_pCipher->Decrypt(in, out, length);
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
    return TRUE;
}

void CFileCryptEngine::GetKeySignature(BYTE out[32])
{
    // Cleared before the cipher test, so the early return leaves 32 defined zero bytes.
    memset(out, 0, 32);
    if (m_pCipher == NULL)
        return;
    try {
        m_pCipher->GetKeySignature(out);
    } catch (const std::exception& e) {
        m_strError = e.what();
    }
}

UINT CFileCryptEngine::BuildHeader(BYTE* out, UINT capacity, ULONGLONG plainSize, UINT reserved)
{
    if (out == NULL || capacity < HEADER_SIZE) {
        Fail("FileCrypt ERROR: No room for the entry header!");
        return 0;
    }
    // The size field has 32 bits, so 4294967295 bytes is the largest entry accepted.
    if (plainSize > 0xFFFFFFFFull) {
        Fail("FileCrypt ERROR: Entry too large for encryption!");
        return 0;
    }
    // This supplies the zero bytes between the fields; ParseHeader insists on those at 4, 5 and 6.
    memset(out, 0, HEADER_SIZE);
    memcpy(out, kMagic, sizeof(kMagic));
    out[kCodeOffset] = static_cast<BYTE>(m_iKeySizeCode);
    PutUInt32(out + kPlainSizeOffset, static_cast<UINT32>(plainSize));
    PutUInt32(out + kReservedOffset, reserved);
    GetKeySignature(out + kVerifierOffset);
    return HEADER_SIZE;
}

int CFileCryptEngine::WriteHeader(CZipAbstractFile& file, ULONGLONG plainSize, UINT reserved)
{
    BYTE header[HEADER_SIZE];
    if (BuildHeader(header, sizeof(header), plainSize, reserved) != HEADER_SIZE)
        return 0;
    file.Seek(0, CZipAbstractFile::begin);
    // Writing from offset 0 leaves the position at 64, where the ciphertext starts.
    file.Write(header, sizeof(header));
    return 1;
}

int CFileCryptEngine::SkipHeader(CZipAbstractFile& file)
{
    file.Seek(HEADER_SIZE, CZipAbstractFile::begin);
    return 1;
}

BOOL CFileCryptEngine::ReadHeader(CZipAbstractFile& file)
{
    BYTE header[HEADER_SIZE];
    file.Seek(0, CZipAbstractFile::begin);
    UINT n = file.Read(header, sizeof(header));
    if (n == sizeof(header))
        return TRUE;
    // A short read moved the position, so it is put back to the start; a read of 0 bytes moved
    // nothing.
    if (n != 0)
        file.Seek(0, CZipAbstractFile::begin);
    return FALSE;
}

BOOL CFileCryptEngine::ReadHeader(CZipAbstractFile& file, ULONGLONG& plainSize)
{
    plainSize = 0;
    BYTE header[HEADER_SIZE];
    file.Seek(0, CZipAbstractFile::begin);
    UINT n = file.Read(header, sizeof(header));
    if (n != sizeof(header)) {
        file.Seek(0, CZipAbstractFile::begin);
        return Fail("FileCrypt ERROR: Not an FileCrypt Encrypted Entry!");
    }
    return ParseHeader(header, file.GetLength(), plainSize);
}

// The checks run from the format to the key size, the password and the length, so the error text
// names the first thing that does not match.
BOOL CFileCryptEngine::ParseHeader(const BYTE* header, ULONGLONG storedLength, ULONGLONG& plainSize)
{
    plainSize = 0;
    if (m_pCipher == NULL)
        return Fail("FileCrypt ERROR: Encryption/Decryption Object not Initialized!");
    // The length is tested first, so an entry shorter than a header is turned down before its
    // bytes are looked at.
    if (storedLength < HEADER_SIZE || memcmp(header, kMagic, sizeof(kMagic)) != 0 || header[4] != 0 ||
        header[5] != 0 || header[6] != 0 || header[kCodeOffset] > 2)
        return Fail("FileCrypt ERROR: Not an FileCrypt Encrypted Entry!");
    if (header[kCodeOffset] != m_iKeySizeCode)
        return Fail("FileCrypt ERROR: Entry Encrypted with another Key Size!");
    // ECB under another key deciphers without error, to wrong bytes.
    BYTE verifier[32];
    GetKeySignature(verifier);
    if (memcmp(header + kVerifierOffset, verifier, sizeof(verifier)) != 0)
        return Fail("FileCrypt ERROR: Entry Encrypted with another Password!");
    // A plain size of 100 with 16-byte blocks needs 112 bytes of ciphertext. With 128 the
    // difference of 28 is a block or more and the entry is refused. The test for plain above
    // cipherLength precedes the subtraction, which would wrap in unsigned arithmetic.
    ULONGLONG cipherLength = storedLength - HEADER_SIZE;
    ULONGLONG plain = GetUInt32(header + kPlainSizeOffset);
    ULONGLONG block = static_cast<ULONGLONG>(m_pCipher->GetBlockSize());
    // The ciphertext is the plain data padded once to a whole block.
    if (cipherLength % block != 0 || plain > cipherLength || cipherLength - plain >= block)
        return Fail("FileCrypt ERROR: Entry Length does not match its Header!");
    plainSize = plain;
    return TRUE;
}

// "2F" gives 2 * 16 + 15 = 47. On a bad digit out keeps its old value.
BOOL HexPairToByte(const char* pair, BYTE& out)
{
    int value = 0;
    for (int i = 0; i < 2; ++i) {
        char ch = pair[i];
        int digit;
        if (ch >= '0' && ch <= '9')
            digit = ch - '0';
        else if (ch >= 'A' && ch <= 'F')
            digit = ch - 'A' + 10;
        else
            return FALSE;
        value = value * 16 + digit;
    }
    out = static_cast<BYTE>(value);
    return TRUE;
}

// A terminated text that is too short stops at its terminator, which is no digit, so nothing
// behind it is read.
BOOL HexToBytes(const char* text, BYTE* out, int count)
{
    for (int i = 0; i < count; ++i) {
        if (!HexPairToByte(text + 2 * i, out[i]))
            return FALSE;
    }
    return TRUE;
}

void ByteToHex(BYTE value, char out[3])
{
    static const char kDigits[] = "0123456789ABCDEF";
    // The high half comes first: 0xA7 gives "A7".
    out[0] = kDigits[value >> 4];
    out[1] = kDigits[value & 15];
    out[2] = '\0';
}

CString BytesToHex(const BYTE* bytes, int count)
{
    CString text;
    char pair[3];
    for (int i = 0; i < count; ++i) {
        ByteToHex(bytes[i], pair);
        text += pair;
    }
    return text;
}
