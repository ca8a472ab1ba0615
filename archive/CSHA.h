#pragma once
#include <windows.h>

// SHA-256. After FinalDigest the object starts over, so it can hash the next
// message at once. Errors are thrown as std::runtime_error.
class CSHA
{
public:
    CSHA();

    void Init();
    void Reset() { Init(); }
    void AddData(const BYTE* data, UINT length);
    void FinalDigest(BYTE out[32]);

    static void PutUInt32BigEndian(UINT32 value, BYTE* out);
    static UINT32 GetUInt32BigEndian(const BYTE* in);

private:
    void Transform(const BYTE* block);

    UINT32 m_H[8];
    ULONGLONG m_ullBits;  // message length so far
    BYTE m_block[64];
    bool m_bAdded;
};
