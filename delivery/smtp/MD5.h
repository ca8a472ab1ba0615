#pragma once
#include <windows.h>

// MD5 message digest (RFC 1321).
struct MD5_CTX
{
    UINT32 state[4];
    UINT32 count[2];  // bits, low word first
    BYTE buffer[64];
};

void MD5Init(MD5_CTX* context);
void MD5Update(MD5_CTX* context, const BYTE* data, UINT length);
// Writes the digest and clears the context.
void MD5Final(BYTE digest[16], MD5_CTX* context);

// HMAC-MD5 (RFC 2104); a key longer than one 64-byte block is replaced by its digest.
void ComputeHmacMd5(const char* data, int dataLength, const char* key, int keyLength,
                    BYTE digest[16]);
