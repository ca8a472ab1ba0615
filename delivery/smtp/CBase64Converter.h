#pragma once
#include <afx.h>

// Base64 (RFC 2045 alphabet) over two reusable buffers. Both buffers keep a
// zero byte after their data, so either result reads as a zero-terminated text.
// Decoding does not reject characters outside the alphabet.
class CBase64Converter
{
public:
    // Four bytes of one group and how many of them carry data.
    struct Group
    {
        BYTE bytes[4];
        BYTE count;
    };

    CBase64Converter() = default;
    CBase64Converter(const CBase64Converter&) = delete;
    CBase64Converter& operator=(const CBase64Converter&) = delete;
    virtual ~CBase64Converter();

    virtual void Encode(LPCSTR text);
    virtual void Encode(const BYTE* data, UINT length);
    virtual void Decode(LPCSTR text);
    virtual void Decode(const char* data, UINT length);
    virtual const BYTE* GetBinary() const { return m_pData; }
    virtual LPCSTR GetText() const { return m_pText; }
    virtual UINT GetBinarySize() const { return m_nDataLength; }
    virtual UINT GetTextSize() const { return m_nTextLength; }

protected:
    virtual void AllocTextBuffer(UINT size);
    virtual void AllocBinaryBuffer(UINT size);
    virtual void SetText(const char* data, UINT length);
    virtual void SetBinary(const BYTE* data, UINT length);
    virtual void EncodeGroup(const Group& group, char* out);
    virtual int DecodeGroup(const Group& group, BYTE* out);
    virtual void SplitGroup(BYTE* sextets, const BYTE* bytes);
    virtual void JoinGroup(BYTE* bytes, const BYTE* sextets);
    virtual BOOL IsWhitespace(char ch);

private:
    static void Grow(BYTE*& buffer, UINT& capacity, UINT size);

    BYTE* m_pData = NULL;
    UINT m_nDataCapacity = 0;
    UINT m_nDataLength = 0;
    char* m_pText = NULL;
    UINT m_nTextCapacity = 0;
    UINT m_nTextLength = 0;
};
