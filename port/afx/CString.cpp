/*
 * A text string kept as bytes of the ANSI code page in the std::string m_str. Lengths and indexes
 * count bytes, while the searches and right-hand trims step over whole characters, so that half of
 * a double-byte character isn't taken for a match. Wide text, resource strings and BSTRs are
 * converted with CP_ACP on the way in or out. GetBuffer opens the storage to outside writers, and
 * ReleaseBuffer must then set the true length.
 */
#include "afx.h"

#include <mbstring.h>
#include <stdio.h>
#include <string.h>
#include <ctype.h>

namespace {

inline const unsigned char* U(LPCSTR p) { return reinterpret_cast<const unsigned char*>(p); }
inline unsigned char* U(LPSTR p) { return reinterpret_cast<unsigned char*>(p); }
inline bool IsSpace(char c) { return isspace(static_cast<unsigned char>(c)) != 0; }

int ClampIndex(int n, int len)
{
    // Out-of-range positions are pulled to the nearest end instead of failing.
    return n < 0 ? 0 : (n > len ? len : n);
}

}  // namespace

// A lead byte with nothing after it counts as one byte, so a walk can't step over the terminator.
int CString::CharSize(LPCSTR p)
{
    return (_ismbblead(static_cast<unsigned char>(*p)) && p[1] != '\0') ? 2 : 1;
}

CString::CString(LPCSTR psz)
{
    *this = psz;
}

CString::CString(LPCSTR pch, int nLength)
{
    // Copies exactly nLength bytes without looking for a terminator, so embedded zero bytes
    // survive and pch must have that many readable bytes.
    if (pch != NULL && nLength > 0)
        m_str.assign(pch, nLength);
}

CString::CString(LPCWSTR pwsz)
{
    *this = pwsz;
}

CString::CString(char ch, int nRepeat)
{
    if (nRepeat > 0)
        m_str.assign(nRepeat, ch);
}

CString& CString::operator=(LPCSTR psz)
{
    // A pointer value below 0x10000 is a resource number made by MAKEINTRESOURCE, not an address,
    // and loads that string. NULL would pass the same test, so it is excluded first.
    if (psz != NULL && IS_INTRESOURCE(psz))
        LoadString(LOWORD(reinterpret_cast<ULONG_PTR>(psz)));
    else if (psz == NULL)
        m_str.clear();
    else
        m_str.assign(psz);  // also right when psz points into this string
    return *this;
}

CString& CString::operator=(LPCWSTR pwsz)
{
    m_str.clear();
    if (pwsz == NULL || *pwsz == L'\0')
        return *this;
    // With -1 the count includes the terminator: L"abc" answers 4, the string is sized to 4 for
    // the conversion and then cut to 3.
    int n = WideCharToMultiByte(CP_ACP, 0, pwsz, -1, NULL, 0, NULL, NULL);
    if (n > 1) {
        m_str.resize(n);
        WideCharToMultiByte(CP_ACP, 0, pwsz, -1, &m_str[0], n, NULL, NULL);
        m_str.resize(n - 1);
    }
    return *this;
}

CString& CString::operator=(char ch)
{
    m_str.assign(1, ch);
    return *this;
}

CString& CString::operator+=(LPCSTR psz)
{
    if (psz != NULL)
        m_str.append(psz);
    return *this;
}

CString operator+(const CString& a, const CString& b)
{
    CString r;
    r.m_str.reserve(a.m_str.size() + b.m_str.size());
    // Appends by stored length, so zero bytes inside either operand are kept.
    r.m_str.append(a.m_str).append(b.m_str);
    return r;
}

CString operator+(const CString& a, LPCSTR b)
{
    CString r(a);
    r += b;
    return r;
}

CString operator+(LPCSTR a, const CString& b)
{
    CString r(a);
    r += b;
    return r;
}

CString operator+(const CString& a, char b)
{
    CString r(a);
    r += b;
    return r;
}

CString operator+(char a, const CString& b)
{
    CString r(a, 1);
    r += b;
    return r;
}

int CString::Compare(LPCSTR psz) const
{
    // NULL compares as empty text. The comparison ends at the first zero byte, even if m_str holds
    // more.
    return _mbscmp(U(m_str.c_str()), U(psz ? psz : ""));
}

int CString::CompareNoCase(LPCSTR psz) const
{
    return _mbsicmp(U(m_str.c_str()), U(psz ? psz : ""));
}

int CString::Collate(LPCSTR psz) const
{
    return _mbscoll(U(m_str.c_str()), U(psz ? psz : ""));
}

int CString::CollateNoCase(LPCSTR psz) const
{
    return _mbsicoll(U(m_str.c_str()), U(psz ? psz : ""));
}

CString CString::Mid(int nFirst) const
{
    // The full length is more than can follow nFirst, and the other overload cuts it down.
    return Mid(nFirst, GetLength());
}

CString CString::Mid(int nFirst, int nCount) const
{
    int len = GetLength();
    nFirst = ClampIndex(nFirst, len);
    if (nCount < 0)
        nCount = 0;
    // Compared with the room left rather than adding nFirst and nCount, which could overflow. For
    // "abcdef", Mid(4, 10) has 2 bytes left and gives "ef".
    if (nCount > len - nFirst)
        nCount = len - nFirst;
    return CString(m_str.data() + nFirst, nCount);
}

CString CString::Left(int nCount) const
{
    return CString(m_str.data(), ClampIndex(nCount, GetLength()));
}

CString CString::Right(int nCount) const
{
    int n = ClampIndex(nCount, GetLength());
    return CString(m_str.data() + GetLength() - n, n);
}

CString CString::SpanIncluding(LPCSTR pszCharSet) const
{
    // The _mbs span is a byte length, which is what Left expects.
    return Left(static_cast<int>(_mbsspn(U(m_str.c_str()), U(pszCharSet))));
}

CString CString::SpanExcluding(LPCSTR pszCharSet) const
{
    return Left(static_cast<int>(_mbscspn(U(m_str.c_str()), U(pszCharSet))));
}

void CString::MakeUpper()
{
    if (!m_str.empty())
        _mbsupr(U(&m_str[0]));
}

void CString::MakeLower()
{
    if (!m_str.empty())
        _mbslwr(U(&m_str[0]));
}

void CString::MakeReverse()
{
    if (!m_str.empty())
        _mbsrev(U(&m_str[0]));
}

int CString::Replace(char chOld, char chNew)
{
    int n = 0;
    if (chOld == chNew)
        return 0;
    // Steps by whole characters, so a trail byte that happens to equal chOld, such as a backslash
    // value in a Japanese code page, is left alone.
    for (size_t i = 0; i < m_str.size(); i += CharSize(m_str.c_str() + i)) {
        if (m_str[i] == chOld) {
            m_str[i] = chNew;
            ++n;
        }
    }
    return n;
}

// Builds the result in out and swaps it in at the end, so pszOld and pszNew may point into this
// string. Inserted text is not searched again: replacing "aa" by "b" in "aaa" matches at 0, goes
// on at 2 and gives "ba" with a count of 1.
int CString::Replace(LPCSTR pszOld, LPCSTR pszNew)
{
    size_t oldLen = pszOld ? strlen(pszOld) : 0;
    if (oldLen == 0)
        return 0;
    if (pszNew == NULL)
        pszNew = "";
    std::string out;
    int n = 0;
    size_t pos = 0;
    for (;;) {
        const unsigned char* hit = _mbsstr(U(m_str.c_str() + pos), U(pszOld));
        if (hit == NULL)
            break;
        size_t at = reinterpret_cast<LPCSTR>(hit) - m_str.c_str();
        out.append(m_str, pos, at - pos).append(pszNew);
        pos = at + oldLen;
        ++n;
    }
    if (n > 0) {
        out.append(m_str, pos, std::string::npos);
        m_str.swap(out);
    }
    return n;
}

int CString::Remove(char ch)
{
    std::string out;
    out.reserve(m_str.size());
    int n = 0;
    for (size_t i = 0; i < m_str.size();) {
        int cb = CharSize(m_str.c_str() + i);
        // The size test keeps a double-byte character whose first byte equals ch.
        if (cb == 1 && m_str[i] == ch)
            ++n;
        else
            out.append(m_str, i, cb);
        i += cb;
    }
    m_str.swap(out);
    return n;
}

int CString::Insert(int nIndex, char ch)
{
    // A negative index inserts at the front and one past the end appends. The answer is the new
    // length.
    m_str.insert(ClampIndex(nIndex, GetLength()), 1, ch);
    return GetLength();
}

int CString::Insert(int nIndex, LPCSTR psz)
{
    if (psz != NULL)
        m_str.insert(ClampIndex(nIndex, GetLength()), psz);
    return GetLength();
}

int CString::Delete(int nIndex, int nCount)
{
    int len = GetLength();
    nIndex = ClampIndex(nIndex, len);
    // erase stops at the end of the string, so a count that is too large is harmless.
    if (nCount > 0)
        m_str.erase(nIndex, static_cast<size_t>(nCount));
    return GetLength();
}

void CString::TrimLeft()
{
    size_t i = 0;
    while (i < m_str.size() && IsSpace(m_str[i]))
        ++i;
    m_str.erase(0, i);
}

void CString::TrimLeft(char chTarget)
{
    size_t i = 0;
    while (i < m_str.size() && m_str[i] == chTarget)
        ++i;
    m_str.erase(0, i);
}

void CString::TrimLeft(LPCSTR pszTargets)
{
    if (pszTargets == NULL || *pszTargets == '\0')
        return;
    size_t i = 0;
    // _mbschr would find a zero byte at the terminator of pszTargets and take it for a target, so
    // the walk stops there first.
    while (i < m_str.size() && m_str[i] != '\0' &&
           _mbschr(U(pszTargets), static_cast<unsigned char>(m_str[i])) != NULL)
        i += CharSize(m_str.c_str() + i);
    m_str.erase(0, i);
}

// The right-hand trims walk forward so that a trail byte of a double-byte
// character is never taken for a target.
void CString::TrimRight()
{
    // Ends up just behind the last character that stays. For "a b " it goes to 1, then 3, and the
    // last blank leaves it at 3; a string of blanks leaves 0 and becomes empty.
    size_t keep = 0;
    for (size_t i = 0; i < m_str.size();) {
        int cb = CharSize(m_str.c_str() + i);
        if (!(cb == 1 && IsSpace(m_str[i])))
            keep = i + cb;
        i += cb;
    }
    m_str.resize(keep);
}

void CString::TrimRight(char chTarget)
{
    size_t keep = 0;
    for (size_t i = 0; i < m_str.size();) {
        int cb = CharSize(m_str.c_str() + i);
        if (!(cb == 1 && m_str[i] == chTarget))
            keep = i + cb;
        i += cb;
    }
    m_str.resize(keep);
}

void CString::TrimRight(LPCSTR pszTargets)
{
    if (pszTargets == NULL || *pszTargets == '\0')
        return;
    size_t keep = 0;
    for (size_t i = 0; i < m_str.size();) {
        int cb = CharSize(m_str.c_str() + i);
        // _mbschr expects a double-byte character as one value with the lead byte on top: bytes
        // 0x83 and 0x5C become 0x835C.
        unsigned int c = cb == 2 ? (static_cast<unsigned char>(m_str[i]) << 8) | static_cast<unsigned char>(m_str[i + 1])
                                 : static_cast<unsigned char>(m_str[i]);
        if (c == 0 || _mbschr(U(pszTargets), c) == NULL)
            keep = i + cb;
        i += cb;
    }
    m_str.resize(keep);
}

int CString::Find(char ch, int nStart) const
{
    if (nStart < 0)
        nStart = 0;
    if (nStart >= GetLength())
        return -1;
    // The search starts at nStart, but the answer counts from the start of the string: in
    // "abcabc", Find('a', 1) gives 3.
    const unsigned char* p = _mbschr(U(m_str.c_str() + nStart), static_cast<unsigned char>(ch));
    return p == NULL ? -1 : static_cast<int>(reinterpret_cast<LPCSTR>(p) - m_str.c_str());
}

int CString::Find(LPCSTR pszSub, int nStart) const
{
    if (pszSub == NULL)
        return -1;
    if (nStart < 0)
        nStart = 0;
    // A start equal to the length is let through, because an empty pszSub still matches there.
    if (nStart > GetLength())
        return -1;
    const unsigned char* p = _mbsstr(U(m_str.c_str() + nStart), U(pszSub));
    return p == NULL ? -1 : static_cast<int>(reinterpret_cast<LPCSTR>(p) - m_str.c_str());
}

int CString::ReverseFind(char ch) const
{
    const unsigned char* p = _mbsrchr(U(m_str.c_str()), static_cast<unsigned char>(ch));
    return p == NULL ? -1 : static_cast<int>(reinterpret_cast<LPCSTR>(p) - m_str.c_str());
}

int CString::FindOneOf(LPCSTR pszCharSet) const
{
    const unsigned char* p = _mbspbrk(U(m_str.c_str()), U(pszCharSet));
    return p == NULL ? -1 : static_cast<int>(reinterpret_cast<LPCSTR>(p) - m_str.c_str());
}

// The CRT's own printf (msvcrt), as the rest of the system's texts assume.
void CString::FormatV(LPCSTR pszFormat, va_list args)
{
    va_list probe;
    // The measuring pass uses up its argument list, so it runs on a copy and args stays fresh for
    // the writing pass.
    va_copy(probe, args);
    int n = _vscprintf(pszFormat, probe);
    va_end(probe);
    if (n < 0) {
        m_str.clear();
        return;
    }
    // One byte more than the text, for the terminator that _vsnprintf writes; the resize drops it.
    // As m_str changes only in the swap, arguments may point to this string's own text.
    std::string out(static_cast<size_t>(n) + 1, '\0');
    _vsnprintf(&out[0], out.size(), pszFormat, args);
    out.resize(n);
    m_str.swap(out);
}

void CString::Format(LPCSTR pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    FormatV(pszFormat, args);
    va_end(args);
}

void CString::Format(UINT nFormatID, ...)
{
    CString fmt;
    // If the string can't be loaded, fmt is empty and so is the result.
    fmt.LoadString(nFormatID);
    va_list args;
    va_start(args, nFormatID);
    FormatV(fmt, args);
    va_end(args);
}

namespace {

void FormatMessageV(std::string& out, LPCSTR pszFormat, va_list* args)
{
    LPSTR buf = NULL;
    // Windows allocates the buffer and stores its address in buf, hence the odd cast. On failure n
    // is 0 and buf stays NULL, which makes out empty.
    DWORD n = ::FormatMessageA(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ALLOCATE_BUFFER, pszFormat,
                               0, 0, reinterpret_cast<LPSTR>(&buf), 0, args);
    out.assign(buf ? buf : "", n);
    if (buf)
        LocalFree(buf);
}

}  // namespace

void CString::FormatMessage(LPCSTR pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    FormatMessageV(m_str, pszFormat, &args);
    va_end(args);
}

void CString::FormatMessage(UINT nFormatID, ...)
{
    CString fmt;
    fmt.LoadString(nFormatID);
    va_list args;
    va_start(args, nFormatID);
    FormatMessageV(m_str, fmt, &args);
    va_end(args);
}

BOOL CString::LoadString(UINT nID)
{
    m_str.clear();
    // With a zero buffer length LoadStringW hands out the resource text itself,
    // so a string of any length loads in one step.
    LPCWSTR res = NULL;
    int n = ::LoadStringW(AfxGetResourceHandle(), nID, reinterpret_cast<LPWSTR>(&res), 0);
    if (n <= 0 || res == NULL)
        return FALSE;
    // The resource text has no terminator to rely on, so n is passed and cb counts text bytes
    // alone, with nothing to cut off afterwards.
    int cb = WideCharToMultiByte(CP_ACP, 0, res, n, NULL, 0, NULL, NULL);
    m_str.resize(cb);
    WideCharToMultiByte(CP_ACP, 0, res, n, &m_str[0], cb, NULL, NULL);
    return TRUE;
}

// Grows the string but never shrinks it. The caller may write up to the string's length and must
// then call ReleaseBuffer; until then the length includes the filler zeros.
LPSTR CString::GetBuffer(int nMinBufLength)
{
    if (nMinBufLength > GetLength())
        m_str.resize(nMinBufLength);
    return &m_str[0];
}

LPSTR CString::GetBufferSetLength(int nNewLength)
{
    m_str.resize(nNewLength < 0 ? 0 : nNewLength);
    return &m_str[0];
}

void CString::ReleaseBuffer(int nNewLength)
{
    // A negative length means the text ends at its first zero byte: "abc" written after
    // GetBuffer(256) is cut back to 3. Without a zero byte the whole buffer counts.
    if (nNewLength < 0)
        nNewLength = static_cast<int>(strnlen(m_str.c_str(), m_str.size()));
    if (nNewLength < GetLength())
        m_str.resize(nNewLength);
    else if (nNewLength > GetLength())
        m_str.resize(nNewLength);
}

void CString::AnsiToOem()
{
    // Converts in place by length, which works because the result has as many bytes as the source.
    if (!m_str.empty())
        ::CharToOemBuffA(m_str.c_str(), &m_str[0], static_cast<DWORD>(m_str.size()));
}

void CString::OemToAnsi()
{
    if (!m_str.empty())
        ::OemToCharBuffA(m_str.c_str(), &m_str[0], static_cast<DWORD>(m_str.size()));
}

BSTR CString::AllocSysString() const
{
    int n = MultiByteToWideChar(CP_ACP, 0, m_str.data(), GetLength(), NULL, 0);
    // Allocates n characters plus a terminator, to be filled below. The caller owns the BSTR and
    // frees it with SysFreeString; NULL means there was no memory.
    BSTR b = ::SysAllocStringLen(NULL, n);
    if (b != NULL)
        MultiByteToWideChar(CP_ACP, 0, m_str.data(), GetLength(), b, n);
    return b;
}

// Fills the markers %1 to %9 and %A to %Z from rglpsz, building the text apart so that the inputs
// may point into rString. A percent sign before anything else is copied as it stands.
void AfxFormatStrings(CString& rString, LPCSTR lpszFormat, LPCSTR const* rglpsz, int nString)
{
    CString out;
    for (LPCSTR p = lpszFormat; *p != '\0';) {
        char c = p[1];
        if (*p == '%' && ((c >= '1' && c <= '9') || (c >= 'A' && c <= 'Z'))) {
            // %1 maps to 0, %9 to 8, %A to 9 and %Z to 34. With one argument "x", "%1 of %2"
            // becomes "x of ?".
            int i = (c >= '1' && c <= '9') ? c - '1' : c - 'A' + 9;
            if (i >= nString)
                out += '?';
            else
                out += rglpsz[i];  // a NULL argument inserts nothing
            p += 2;
        } else {
            int cb = CString::CharSize(p);
            // Copies a double-byte character whole, so its second byte is never read as the start
            // of a marker.
            out += CString(p, cb);
            p += cb;
        }
    }
    rString = out;
}

void AfxFormatString1(CString& rString, UINT nIDS, LPCSTR lpsz1)
{
    CString fmt;
    fmt.LoadString(nIDS);
    AfxFormatStrings(rString, fmt, &lpsz1, 1);
}

void AfxFormatString2(CString& rString, UINT nIDS, LPCSTR lpsz1, LPCSTR lpsz2)
{
    CString fmt;
    fmt.LoadString(nIDS);
    LPCSTR args[2] = {lpsz1, lpsz2};
    AfxFormatStrings(rString, fmt, args, 2);
}
