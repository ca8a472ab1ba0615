/*
 * Keeps a text as one heap block of UTF-16 with a separate length, and a second block for the last
 * ANSI result. Changes of length end in Assign, AssignAnsi or Append, which put a new block in
 * place of the old one and set both lengths together. An empty string has no block at all, so code
 * here reads through GetBuffer or checks the length first. The narrow overloads for appending,
 * comparing and finding widen their argument through the ANSI code page and pass it to the wide
 * ones.
 */
#include <windows.h>

#include "CWideString.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

#include <afx.h>

namespace {

const int kFormatChars = 1024;
const int kLoadStep = 1024;

const wchar_t kEmpty[1] = {0};
const wchar_t kWhiteSpace[] = L" \t\r\n\v\f";

// The ANSI text as UTF-16 in a run-time heap block (NULL for NULL or "").
wchar_t* Widen(const char* psz, int* pnLength)
{
    *pnLength = 0;
    if (psz == NULL || *psz == 0)
        return NULL;
    // With -1 as the source length the count includes the terminator: "abc" gives 4, and *pnLength
    // becomes 3. A failed conversion gives 0 and is treated like an empty text.
    int n = MultiByteToWideChar(CP_ACP, 0, psz, -1, NULL, 0);
    if (n <= 1)
        return NULL;
    wchar_t* p = static_cast<wchar_t*>(malloc(n * sizeof(wchar_t)));
    if (p == NULL)
        return NULL;
    MultiByteToWideChar(CP_ACP, 0, psz, -1, p, n);
    *pnLength = n - 1;
    return p;
}

int Sign(int n)
{
    // The runtime's comparison functions promise only a sign, so their results are brought down to
    // -1, 0 or 1 here.
    return n < 0 ? -1 : (n > 0 ? 1 : 0);
}

}  // namespace

CWideString::CWideString() : m_nLength(0), m_nAllocLength(0), m_pszText(NULL), m_pszAnsi(NULL)
{
}

CWideString::CWideString(const wchar_t* psz) : CWideString()
{
    if (psz != NULL)
        Assign(psz, static_cast<int>(wcslen(psz)));
}

CWideString::CWideString(const wchar_t* pch, int nLength) : CWideString()
{
    if (pch != NULL && nLength > 0)
        Assign(pch, nLength);
}

CWideString::CWideString(const char* psz) : CWideString()
{
    AssignAnsi(psz);
}

CWideString::CWideString(wchar_t ch, int nRepeat) : CWideString()
{
    if (nRepeat <= 0)
        return;
    wchar_t* p = static_cast<wchar_t*>(malloc((nRepeat + 1) * sizeof(wchar_t)));
    // Out of memory leaves the string empty on this path; nothing is thrown.
    if (p == NULL)
        return;
    for (int i = 0; i < nRepeat; i++)
        p[i] = ch;
    p[nRepeat] = 0;
    m_pszText = p;
    m_nLength = m_nAllocLength = nRepeat;
}

CWideString::CWideString(const CWideString& src) : CWideString()
{
    Assign(src.m_pszText, src.m_nLength);
}

CWideString::~CWideString()
{
    free(m_pszText);
    free(m_pszAnsi);
}

CWideString& CWideString::operator=(const CWideString& src)
{
    if (this != &src)
        Assign(src.m_pszText, src.m_nLength);
    return *this;
}

CWideString& CWideString::operator=(const wchar_t* psz)
{
    Assign(psz, psz == NULL ? 0 : static_cast<int>(wcslen(psz)));
    return *this;
}

CWideString& CWideString::operator=(const char* psz)
{
    AssignAnsi(psz);
    return *this;
}

CWideString& CWideString::operator=(wchar_t ch)
{
    Assign(&ch, 1);
    return *this;
}

// Every change builds a new buffer before the old one goes, so the source may
// point into this string.
void CWideString::Assign(const wchar_t* pch, int nLength)
{
    // The exception comes before any member changes, so the string keeps its old value when memory
    // runs out. A NULL source or a length of 0 or less ends as NULL with length 0.
    wchar_t* p = NULL;
    if (pch != NULL && nLength > 0) {
        p = static_cast<wchar_t*>(malloc((static_cast<size_t>(nLength) + 1) * sizeof(wchar_t)));
        if (p == NULL)
            AfxThrowMemoryException();
        memcpy(p, pch, nLength * sizeof(wchar_t));
        p[nLength] = 0;
    } else {
        nLength = 0;
    }
    free(m_pszText);
    m_pszText = p;
    m_nLength = m_nAllocLength = nLength;
}

void CWideString::AssignAnsi(const char* psz)
{
    // Widen gives NULL and 0 for NULL, for "" and for a failed conversion or allocation, so each
    // of these leaves the string empty without an exception.
    int n = 0;
    wchar_t* p = Widen(psz, &n);
    free(m_pszText);
    m_pszText = p;
    m_nLength = m_nAllocLength = n;
}

void CWideString::Empty()
{
    Assign(NULL, 0);
}

const wchar_t* CWideString::GetBuffer() const
{
    return m_pszText != NULL ? m_pszText : kEmpty;
}

void CWideString::Append(const wchar_t* pch, int nLength)
{
    if (pch == NULL || nLength <= 0)
        return;
    // The sum is made in size_t because two int lengths could overflow an int. The limit also
    // keeps the length plus its terminator within an int.
    size_t total = static_cast<size_t>(m_nLength) + nLength;
    if (total >= 0x7FFFFFFF)
        AfxThrowMemoryException();
    wchar_t* p = static_cast<wchar_t*>(malloc((total + 1) * sizeof(wchar_t)));
    if (p == NULL)
        AfxThrowMemoryException();
    if (m_nLength > 0)
        memcpy(p, m_pszText, m_nLength * sizeof(wchar_t));
    memcpy(p + m_nLength, pch, nLength * sizeof(wchar_t));
    p[total] = 0;
    // Freed only after both copies, because pch may point into this same block: s += s turns "ab"
    // into "abab".
    free(m_pszText);
    m_pszText = p;
    m_nLength = m_nAllocLength = static_cast<int>(total);
}

void CWideString::Append(const CWideString& src)
{
    Append(src.m_pszText, src.m_nLength);
}

void CWideString::Append(const wchar_t* psz)
{
    if (psz != NULL)
        Append(psz, static_cast<int>(wcslen(psz)));
}

void CWideString::Append(const char* psz)
{
    CWideString wide(psz);
    Append(wide);
}

void CWideString::AppendChar(wchar_t ch)
{
    Append(&ch, 1);
}

wchar_t CWideString::GetAt(int nIndex) const
{
    // The range check also covers the empty string, whose m_pszText is NULL.
    return nIndex >= 0 && nIndex < m_nLength ? m_pszText[nIndex] : 0;
}

void CWideString::SetAt(int nIndex, wchar_t ch)
{
    if (nIndex >= 0 && nIndex < m_nLength)
        m_pszText[nIndex] = ch;
}

int CWideString::Compare(const wchar_t* psz) const
{
    // NULL compares like "". The comparison ends at the first NUL, whereas operator== compares the
    // full stored length.
    return Sign(wcscmp(GetBuffer(), psz != NULL ? psz : kEmpty));
}

int CWideString::Compare(const char* psz) const
{
    // The temporary lives until the end of the whole expression, so its buffer stays valid during
    // the call.
    return Compare(CWideString(psz).GetBuffer());
}

int CWideString::CompareNoCase(const wchar_t* psz) const
{
    return Sign(_wcsicmp(GetBuffer(), psz != NULL ? psz : kEmpty));
}

int CWideString::CompareNoCase(const char* psz) const
{
    return CompareNoCase(CWideString(psz).GetBuffer());
}

int CWideString::Collate(const wchar_t* psz) const
{
    // Orders by the C runtime's current locale, where Compare goes by character code.
    return Sign(wcscoll(GetBuffer(), psz != NULL ? psz : kEmpty));
}

int CWideString::Collate(const char* psz) const
{
    return Collate(CWideString(psz).GetBuffer());
}

int CWideString::CollateNoCase(const wchar_t* psz) const
{
    return Sign(_wcsicoll(GetBuffer(), psz != NULL ? psz : kEmpty));
}

int CWideString::CollateNoCase(const char* psz) const
{
    return CollateNoCase(CWideString(psz).GetBuffer());
}

CWideString CWideString::Mid(int nFirst, int nCount) const
{
    if (nFirst < 0)
        nFirst = 0;
    if (nFirst >= m_nLength || nCount <= 0)
        return CWideString();
    // Compared by subtraction, since nFirst + nCount could overflow with a huge count. On "hello",
    // Mid(3, 10) is cut to 2 characters and gives "lo"; Mid(-2, 3) starts at 0, keeps its count
    // and gives "hel".
    if (nCount > m_nLength - nFirst)
        nCount = m_nLength - nFirst;
    return CWideString(m_pszText + nFirst, nCount);
}

CWideString CWideString::Mid(int nFirst) const
{
    return Mid(nFirst, m_nLength);
}

CWideString CWideString::Left(int nCount) const
{
    return Mid(0, nCount);
}

CWideString CWideString::Right(int nCount) const
{
    // Cut down first so that the start cannot fall below 0. A negative count passes through and
    // Mid answers it with an empty string.
    if (nCount > m_nLength)
        nCount = m_nLength;
    return Mid(m_nLength - nCount, nCount);
}

CWideString CWideString::SpanIncluding(const wchar_t* pszCharSet) const
{
    // wcsspn counts the leading characters that are in the set: "123abc" with the digits as the
    // set gives 3, so the result is "123".
    return Left(static_cast<int>(wcsspn(GetBuffer(), pszCharSet)));
}

CWideString CWideString::SpanExcluding(const wchar_t* pszCharSet) const
{
    return Left(static_cast<int>(wcscspn(GetBuffer(), pszCharSet)));
}

int CWideString::Find(const char* psz, int nStart) const
{
    CWideString wide(psz);
    return Find(wide.GetBuffer(), nStart);
}

int CWideString::Find(const wchar_t* psz, int nStart) const
{
    if (psz == NULL || nStart < 0 || nStart > m_nLength)
        return -1;
    // The position just past the text is a valid start only for an empty search text, which is
    // found there: searching "abc" for "" from 3 gives 3.
    if (*psz != 0 && nStart == m_nLength)
        return -1;
    const wchar_t* p = wcsstr(GetBuffer() + nStart, psz);
    return p == NULL ? -1 : static_cast<int>(p - GetBuffer());
}

int CWideString::Find(wchar_t ch, int nStart) const
{
    // A negative start counts as 0 here, while the text search answers it with -1.
    for (int i = nStart < 0 ? 0 : nStart; i < m_nLength; i++) {
        if (m_pszText[i] == ch)
            return i;
    }
    return -1;
}

int CWideString::ReverseFind(wchar_t ch) const
{
    for (int i = m_nLength - 1; i >= 0; i--) {
        if (m_pszText[i] == ch)
            return i;
    }
    return -1;
}

int CWideString::FindOneOf(const wchar_t* pszCharSet) const
{
    size_t n = wcscspn(GetBuffer(), pszCharSet);
    // wcscspn returns the whole length when no character of the set occurs, and that becomes -1.
    return static_cast<int>(n) < m_nLength ? static_cast<int>(n) : -1;
}

void CWideString::MakeUpper()
{
    if (m_nLength > 0)
        CharUpperBuffW(m_pszText, m_nLength);
}

void CWideString::MakeLower()
{
    if (m_nLength > 0)
        CharLowerBuffW(m_pszText, m_nLength);
}

void CWideString::MakeReverse()
{
    for (int i = 0, j = m_nLength - 1; i < j; i++, j--) {
        wchar_t t = m_pszText[i];
        m_pszText[i] = m_pszText[j];
        m_pszText[j] = t;
    }
}

int CWideString::Remove(wchar_t ch)
{
    CWideString kept;
    int nRemoved = 0;
    int nRunStart = 0;
    // Copies the runs between matches. Removing '-' from "a-b-c" appends "a" and "b" at the two
    // matches, with nRunStart going to 2 and then 4; the tail "c" follows after the loop, giving
    // "abc" and a count of 2.
    for (int i = 0; i < m_nLength; i++) {
        if (m_pszText[i] == ch) {
            kept.Append(m_pszText + nRunStart, i - nRunStart);
            nRunStart = i + 1;
            nRemoved++;
        }
    }
    if (nRemoved > 0) {
        kept.Append(m_pszText + nRunStart, m_nLength - nRunStart);
        Assign(kept.m_pszText, kept.m_nLength);
    }
    return nRemoved;
}

int CWideString::Insert(int nIndex, wchar_t ch)
{
    wchar_t text[2] = {ch, 0};
    return Insert(nIndex, text);
}

int CWideString::Insert(int nIndex, const wchar_t* psz)
{
    if (nIndex < 0)
        nIndex = 0;
    if (nIndex > m_nLength)
        nIndex = m_nLength;
    // The result grows in a separate string, so psz may point into this one, and a NULL psz adds
    // nothing. Inserting "bc" at 1 into "ad" goes through "a" and "abc" to "abcd".
    CWideString result(m_pszText, nIndex);
    result.Append(psz);
    result.Append(m_pszText + nIndex, m_nLength - nIndex);
    Assign(result.m_pszText, result.m_nLength);
    return m_nLength;
}

int CWideString::Delete(int nIndex, int nCount)
{
    if (nIndex < 0)
        nIndex = 0;
    if (nIndex < m_nLength && nCount > 0) {
        if (nCount > m_nLength - nIndex)
            nCount = m_nLength - nIndex;
        CWideString result(m_pszText, nIndex);
        // The tail starts behind the cut: for "abcdef", Delete(2, 3) keeps "ab" and appends 6 - 2
        // - 3 = 1 character from index 5, giving "abf".
        result.Append(m_pszText + nIndex + nCount, m_nLength - nIndex - nCount);
        Assign(result.m_pszText, result.m_nLength);
    }
    return m_nLength;
}

void CWideString::TrimLeft(const wchar_t* pszTargets)
{
    int n = 0;
    while (n < m_nLength && wcschr(pszTargets, m_pszText[n]) != NULL)
        n++;
    // The source lies inside the string's own block, which works because Assign copies before it
    // frees.
    if (n > 0)
        Assign(m_pszText + n, m_nLength - n);
}

void CWideString::TrimRight(const wchar_t* pszTargets)
{
    int n = m_nLength;
    while (n > 0 && wcschr(pszTargets, m_pszText[n - 1]) != NULL)
        n--;
    if (n < m_nLength)
        Assign(m_pszText, n);
}

void CWideString::TrimLeft()
{
    TrimLeft(kWhiteSpace);
}

void CWideString::TrimRight()
{
    TrimRight(kWhiteSpace);
}

void CWideString::Format(const char* pszFormat, ...)
{
    char buffer[kFormatChars];
    va_list args;
    va_start(args, pszFormat);
    _vsnprintf(buffer, kFormatChars - 1, pszFormat, args);
    va_end(args);
    // _vsnprintf writes no terminator when the output reaches the limit, so the last place is set
    // by hand. The limit counts bytes before widening, so a double-byte character uses two of
    // them.
    buffer[kFormatChars - 1] = 0;
    AssignAnsi(buffer);
}

void CWideString::Format(const wchar_t* pszFormat, ...)
{
    wchar_t buffer[kFormatChars];
    va_list args;
    va_start(args, pszFormat);
    _vsnwprintf(buffer, kFormatChars - 1, pszFormat, args);
    va_end(args);
    buffer[kFormatChars - 1] = 0;
    *this = buffer;
}

void CWideString::FormatMessage(const wchar_t* pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    wchar_t* pszOut = NULL;
    // Inserts are numbered as %1, %2 and so on, not printf style, and are taken from the va_list.
    // The system allocates the result and stores its address in pszOut, hence the cast, and
    // LocalFree has to release it.
    DWORD n = ::FormatMessageW(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ALLOCATE_BUFFER, pszFormat, 0, 0,
                               reinterpret_cast<LPWSTR>(&pszOut), 0, &args);
    va_end(args);
    if (n == 0 || pszOut == NULL)
        AfxThrowMemoryException();
    *this = pszOut;
    LocalFree(pszOut);
}

BOOL CWideString::LoadString(UINT nID)
{
    HINSTANCE hInst = AfxGetResourceHandle();
    // A string of 1,022 characters fits the first buffer; one of 1,023 fills it and is read again
    // with 2,048. An ID without a string loads 0 characters, which empties this object and returns
    // FALSE.
    for (int nSize = kLoadStep;; nSize += kLoadStep) {
        wchar_t* p = static_cast<wchar_t*>(malloc(nSize * sizeof(wchar_t)));
        if (p == NULL)
            return FALSE;
        int n = LoadStringW(hInst, nID, p, nSize);
        // A string that filled the buffer may have been cut: try a bigger one.
        if (n < nSize - 1) {
            Assign(p, n);
            free(p);
            return n > 0;
        }
        free(p);
    }
}

BSTR CWideString::AllocSysString() const
{
    // The length is passed, so the whole stored text is copied. The caller owns the BSTR and
    // releases it with SysFreeString.
    BSTR bstr = SysAllocStringLen(GetBuffer(), m_nLength);
    if (bstr == NULL)
        AfxThrowMemoryException();
    return bstr;
}

BSTR CWideString::SetSysString(BSTR* pbstr) const
{
    // The BSTR that *pbstr holds on entry is released or reused by this call, so it must be a
    // valid one.
    if (!SysReAllocStringLen(pbstr, GetBuffer(), m_nLength))
        AfxThrowMemoryException();
    return *pbstr;
}

const char* CWideString::ToAnsi()
{
    free(m_pszAnsi);
    // Two bytes for each UTF-16 unit suit a double-byte code page, and the rest leaves room for
    // the terminator: 3 characters get 10 bytes, of which 9 are offered to the conversion.
    size_t nBytes = 2 * static_cast<size_t>(m_nLength) + 4;
    m_pszAnsi = static_cast<char*>(malloc(nBytes));
    if (m_pszAnsi == NULL)
        AfxThrowMemoryException();
    int n = 0;
    if (m_nLength > 0)
        n = WideCharToMultiByte(CP_ACP, 0, m_pszText, m_nLength, m_pszAnsi, static_cast<int>(nBytes) - 1, NULL,
                                NULL);
    // The conversion was given an explicit length and so adds no terminator itself.
    m_pszAnsi[n] = 0;
    return m_pszAnsi;
}

CWideString operator+(const CWideString& a, const CWideString& b)
{
    CWideString s(a);
    s.Append(b);
    return s;
}

CWideString operator+(const CWideString& a, const char* b)
{
    CWideString s(a);
    s.Append(b);
    return s;
}

CWideString operator+(const char* a, const CWideString& b)
{
    CWideString s(a);
    s.Append(b);
    return s;
}

CWideString operator+(const CWideString& a, wchar_t b)
{
    CWideString s(a);
    s.AppendChar(b);
    return s;
}

bool operator==(const CWideString& a, const CWideString& b)
{
    // Equal lengths come first, so memcmp cannot read past the shorter text.
    return a.GetLength() == b.GetLength() &&
           memcmp(a.GetBuffer(), b.GetBuffer(), a.GetLength() * sizeof(wchar_t)) == 0;
}

bool operator==(const CWideString& a, const wchar_t* b)
{
    // A NULL b becomes an empty string and so equals one.
    return a == CWideString(b);
}

bool operator==(const CWideString& a, const char* b)
{
    return a == CWideString(b);
}
