/*
 * Converts between bytes and Base64 text, keeping the last input and the last result in two
 * buffers that are reused from call to call. Encode copies the bytes into the binary buffer and
 * walks them in groups of three, writing four characters per group; Decode strips blanks into the
 * text buffer and walks it in groups of four. Both directions overwrite both buffers, so a pointer
 * from GetText or GetBinary holds only until the next conversion.
 */
#include "CBase64Converter.h"

#include <string.h>

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Both markers lie above 63, the highest sextet value, so neither can be confused with a decoded
// character.
const BYTE kNotInAlphabet = 0xFE;
const BYTE kPad = 0xFF;
const UINT kBufferStep = 4096;

// Shared by every converter; built on the first decoding. The high-bit forms
// of the characters decode like the characters themselves.
const BYTE* DecodeTable()
{
    static const struct Table
    {
        BYTE map[256];
        Table()
        {
            memset(map, kNotInAlphabet, sizeof(map));
            for (int i = 0; i < 64; ++i) {
                BYTE ch = static_cast<BYTE>(kAlphabet[i]);
                map[ch] = map[ch | 0x80] = static_cast<BYTE>(i);
            }
            map['='] = map['=' | 0x80] = kPad;
        }
    } table;
    return table.map;
}

}  // namespace

CBase64Converter::~CBase64Converter()
{
    delete[] m_pData;
    delete[] m_pText;
}

// Old contents are dropped, not copied, so callers fill the buffer afterwards. A size of 4096
// gives 8192 bytes, since the rounding goes strictly above the size. Clearing the whole capacity
// puts the zero byte after whatever is written later.
void CBase64Converter::Grow(BYTE*& buffer, UINT& capacity, UINT size)
{
    if (size == 0)
        return;
    if (capacity < size) {
        delete[] buffer;
        buffer = NULL;
        capacity = 0;
        UINT rounded = ((size >> 12) + 1) << 12;  // the next multiple of 4096 above size
        buffer = new BYTE[rounded];
        capacity = rounded;
    }
    memset(buffer, 0, capacity);
}

void CBase64Converter::AllocTextBuffer(UINT size)
{
    BYTE* p = reinterpret_cast<BYTE*>(m_pText);
    Grow(p, m_nTextCapacity, size);
    m_pText = reinterpret_cast<char*>(p);
    m_nTextLength = 0;
}

void CBase64Converter::AllocBinaryBuffer(UINT size)
{
    Grow(m_pData, m_nDataCapacity, size);
    m_nDataLength = 0;
}

void CBase64Converter::SetText(const char* data, UINT length)
{
    AllocTextBuffer(length + 1);
    for (UINT i = 0; i < length; ++i)
        if (!IsWhitespace(data[i]))
            m_pText[m_nTextLength++] = data[i];
}

// The source must not lie in m_pData, which is freed or cleared before the copy.
void CBase64Converter::SetBinary(const BYTE* data, UINT length)
{
    AllocBinaryBuffer(length + 1);
    if (length != 0)
        memcpy(m_pData, data, length);
    m_nDataLength = length;
}

BOOL CBase64Converter::IsWhitespace(char ch)
{
    return (ch >= 7 && ch <= 13) || ch == ' ';
}

// The bytes 4D 61 6E ("Man") give 19, 22, 5 and 46, which the alphabet turns into "TWFu".
void CBase64Converter::SplitGroup(BYTE* sextets, const BYTE* bytes)
{
    sextets[0] = bytes[0] >> 2;
    sextets[1] = static_cast<BYTE>(((bytes[0] & 0x03) << 4) | (bytes[1] >> 4));
    sextets[2] = static_cast<BYTE>(((bytes[1] & 0x0F) << 2) | (bytes[2] >> 6));
    sextets[3] = bytes[2] & 0x3F;
}

// The casts drop the bits shifted above a byte: 22 << 4 is 352, of which 96 remains, and 5 >> 2
// adds 1 to give 97.
void CBase64Converter::JoinGroup(BYTE* bytes, const BYTE* sextets)
{
    bytes[0] = static_cast<BYTE>((sextets[0] << 2) | (sextets[1] >> 4));
    bytes[1] = static_cast<BYTE>((sextets[1] << 4) | (sextets[2] >> 2));
    bytes[2] = static_cast<BYTE>((sextets[2] << 6) | sextets[3]);
}

void CBase64Converter::EncodeGroup(const Group& group, char* out)
{
    BYTE sextets[4];
    SplitGroup(sextets, group.bytes);
    for (int i = 0; i < 4; ++i)
        out[i] = kAlphabet[sextets[i]];
    // Unused input bytes are zero, so a lone "M" gives "TQAA" before the last two characters
    // become padding: "TQ==".
    if (group.count == 1)
        out[2] = '=';
    if (group.count < 3)
        out[3] = '=';
}

int CBase64Converter::DecodeGroup(const Group& group, BYTE* out)
{
    const BYTE* table = DecodeTable();
    BYTE sextets[4];
    for (int i = 0; i < 4; ++i) {
        BYTE v = i < group.count ? table[group.bytes[i]] : 0;
        // Padding counts as zero bits; unknown characters are not checked.
        sextets[i] = (v == kPad) ? 0 : (v & 0x3F);
    }
    JoinGroup(out, sextets);
    int data = 0;
    for (int i = 0; i < 3; ++i)
        if (out[i] != 0xFF)
            ++data;
    return data;
}

// NULL leaves the previous results in place.
void CBase64Converter::Encode(LPCSTR text)
{
    if (text != NULL)
        Encode(reinterpret_cast<const BYTE*>(text), static_cast<UINT>(strlen(text)));
}

void CBase64Converter::Encode(const BYTE* data, UINT length)
{
    SetBinary(data, length);
    // Room for four characters per started group and the final zero: one byte needs 5 and gets 6.
    AllocTextBuffer(2 * length + 4);
    for (UINT i = 0; i < length; i += 3) {
        Group group = {};
        group.count = static_cast<BYTE>(length - i >= 3 ? 3 : length - i);
        memcpy(group.bytes, m_pData + i, group.count);
        EncodeGroup(group, m_pText + m_nTextLength);
        m_nTextLength += 4;
    }
}

void CBase64Converter::Decode(LPCSTR text)
{
    if (text != NULL)
        Decode(text, static_cast<UINT>(strlen(text)));
}

void CBase64Converter::Decode(const char* data, UINT length)
{
    DecodeTable();
    // Blanks go first, so that groups of four run across line breaks.
    SetText(data, length);
    AllocBinaryBuffer(length + 4);
    for (UINT i = 0; i < m_nTextLength; i += 4) {
        Group group = {};
        group.count = static_cast<BYTE>(m_nTextLength - i >= 4 ? 4 : m_nTextLength - i);
        memcpy(group.bytes, m_pText + i, group.count);
        DecodeGroup(group, m_pData + m_nDataLength);
        // A complete group always adds three bytes, padding or not; a cut
        // group adds one per character.
        m_nDataLength += group.count == 4 ? 3 : group.count;
    }
}
