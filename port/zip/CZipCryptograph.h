// The format's traditional password encryption ("ZIP 2.0"): three 32-bit
// keys updated by every plain byte, a 12-byte header in front of the data
// whose last byte lets a reader check the password.
#pragma once
#include <windows.h>

class CZipCryptograph
{
public:
    static const UINT kHeaderSize = 12;

    void Init(const char* password, size_t length);
    // Header for a new entry; checkByte is the crc's high byte, or the high
    // byte of the DOS time when the crc follows the data. FALSE when the
    // system gives no random bytes.
    bool MakeHeader(BYTE header[kHeaderSize], BYTE checkByte);
    // Deciphers the header read from an entry; TRUE when its check byte fits.
    bool CheckHeader(BYTE header[kHeaderSize], BYTE checkByte);

    void Encode(BYTE* p, size_t n);
    void Decode(BYTE* p, size_t n);

    // From the system's cryptographic generator.
    static bool RandomBytes(BYTE* out, DWORD n);

private:
    BYTE DecryptByte() const
    {
        DWORD t = (m_keys[2] & 0xFFFF) | 2;
        return static_cast<BYTE>((t * (t ^ 1)) >> 8);
    }
    void UpdateKeys(BYTE c);

    DWORD m_keys[3] = {0, 0, 0};
};
