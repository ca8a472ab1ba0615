#pragma once
#include <afx.h>

class CRijndael;
class CZipAbstractFile;

// Encrypts the entries of an archive. A stored entry is a 64-byte header
// followed by the Rijndael ECB encryption of the plain data, zero-padded to a
// whole block once at its end:
//   0  "KENC"        4  three zero bytes   7  key-size code (0, 1, 2)
//   8  plain size, u32 little-endian       12 reserved u32 (0)
//   16 sixteen zero bytes                  32 password verifier (32 bytes)
// No operation raises: cipher errors answer FALSE and leave their message in
// GetErrorText.
class CFileCryptEngine
{
public:
    enum { HEADER_SIZE = 64, CHUNK_SIZE = 57600 };  // a chunk is whole blocks for 16, 24 and 32
    static const BYTE s_InitialChain[32];

    CFileCryptEngine();
    CFileCryptEngine(const CFileCryptEngine&) = delete;
    CFileCryptEngine& operator=(const CFileCryptEngine&) = delete;
    virtual ~CFileCryptEngine();

    // form 0: the text's first 32 ANSI bytes, zero-filled; form 1: pairs of
    // upper-case hexadecimal digits (decoding stops at a bad pair).
    void SetKey(CString keyText, int form = 0);
    // FALSE (with the error text) when the cipher refuses the parameters.
    BOOL Init(int keyDataLength, const BYTE* chain, int keyLength, int blockSize, int mode, int padding);
    // The archive's parameters for a job key size: 16, 24 and 32 give a key
    // and block of that size, anything else a 32-byte key on 16-byte blocks;
    // ECB, zero padding, the fixed initial chain.
    BOOL InitForKeySize(int keySize);
    void ResetChain();

    // Pads a short last chunk in place (when the padded length fits into
    // capacity) and enciphers *length bytes of in into out.
    BOOL Encrypt(BYTE* in, BYTE* out, UINT* length, UINT capacity);
    BOOL Decrypt(const BYTE* in, BYTE* out, UINT length);
    // Zeros when no cipher was initialised.
    void GetKeySignature(BYTE out[32]);

    // Answer HEADER_SIZE, or 0 (nothing written) when out has less room or the
    // plain size does not fit the 32-bit field.
    UINT BuildHeader(BYTE* out, UINT capacity, ULONGLONG plainSize, UINT reserved);
    int WriteHeader(CZipAbstractFile& file, ULONGLONG plainSize, UINT reserved);
    int SkipHeader(CZipAbstractFile& file);
    // Reads the 64 header bytes without examining them.
    BOOL ReadHeader(CZipAbstractFile& file);
    // Checks a header against the entry's stored length (header included)
    // and answers the plain size it records; FALSE with the error text for a
    // header that is not ours, of another key size or password (verifier), or
    // that does not fit the stored length.
    BOOL ParseHeader(const BYTE* header, ULONGLONG storedLength, ULONGLONG& plainSize);
    // ReadHeader and ParseHeader over the file's own length.
    BOOL ReadHeader(CZipAbstractFile& file, ULONGLONG& plainSize);

    CString GetErrorText() const { return m_strError; }
    int GetKeySizeCode() const { return m_iKeySizeCode; }

private:
    BOOL Fail(const char* text);

    BYTE m_key[32];
    bool m_bOwnsCipher;
    CRijndael* m_pCipher;
    CString m_strError;
    int m_iKeySizeCode;
};

// Hexadecimal key text: digits "0"-"9" and upper-case "A"-"F" only.
BOOL HexPairToByte(const char* pair, BYTE& out);
// count pairs of text into out; FALSE at the first bad pair (the bytes before
// it stay written).
BOOL HexToBytes(const char* text, BYTE* out, int count);
void ByteToHex(BYTE value, char out[3]);
CString BytesToHex(const BYTE* bytes, int count);
