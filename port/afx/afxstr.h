// CString: an ANSI text in the process code page, aware of double-byte
// characters where searching and case mapping would otherwise split them.
#pragma once
#include <windows.h>
#include <stdarg.h>
#include <string>

// Holds an ANSI text in one std::string and gives it the string interface the program uses.
// Lengths and indexes count bytes, so a double-byte character takes two of them. The conversion to
// LPCSTR hands out m_str's own buffer, which lets a CString be passed wherever a C string is
// expected. The comparison operators below the class rest on Compare, and the AfxFormatString
// functions fill a CString from a string resource or a format text.
class CString
{
public:
    CString() = default;
    CString(const CString& s) = default;
    CString(CString&& s) noexcept = default;
    CString(LPCSTR psz);
    CString(LPCSTR pch, int nLength);
    // Takes over the bytes as they are; only the pointer type changes, no conversion between
    // character sets.
    CString(const unsigned char* psz) : CString(reinterpret_cast<LPCSTR>(psz)) {}
    CString(LPCWSTR pwsz);  // converted to the ANSI code page
    CString(char ch, int nRepeat = 1);

    CString& operator=(const CString& s) = default;
    CString& operator=(CString&& s) noexcept = default;
    CString& operator=(LPCSTR psz);
    CString& operator=(LPCWSTR pwsz);
    CString& operator=(char ch);
    CString& operator=(const unsigned char* psz) { return *this = reinterpret_cast<LPCSTR>(psz); }

    // Bytes, not characters: a text of one double-byte character has length 2. A NUL stored inside
    // the text counts as well.
    int GetLength() const { return static_cast<int>(m_str.size()); }
    BOOL IsEmpty() const { return m_str.empty(); }
    // clear alone would keep the capacity, so shrink_to_fit asks for the memory to be given back
    // too.
    void Empty() { m_str.clear(); m_str.shrink_to_fit(); }

    // The index is a byte offset and is not checked. It must lie in 0 to GetLength(); at
    // GetLength() itself it reads the terminating NUL.
    char GetAt(int nIndex) const { return m_str[nIndex]; }
    char operator[](int nIndex) const { return m_str[nIndex]; }
    // Replaces one byte and leaves the length alone: writing a NUL in the middle hides the rest
    // from LPCSTR users, but GetLength() still counts it.
    void SetAt(int nIndex, char ch) { m_str[nIndex] = ch; }
    // The pointer belongs to this object and goes stale when the text is changed or the object is
    // destroyed.
    operator LPCSTR() const { return m_str.c_str(); }
    LPCSTR GetString() const { return m_str.c_str(); }

    // Appends by stored length, so bytes after an embedded NUL are carried over too.
    CString& operator+=(const CString& s) { m_str += s.m_str; return *this; }
    CString& operator+=(LPCSTR psz);
    CString& operator+=(char ch) { m_str += ch; return *this; }

    friend CString operator+(const CString& a, const CString& b);
    friend CString operator+(const CString& a, LPCSTR b);
    friend CString operator+(LPCSTR a, const CString& b);
    friend CString operator+(const CString& a, char b);
    friend CString operator+(char a, const CString& b);

    int Compare(LPCSTR psz) const;         // _mbscmp
    int CompareNoCase(LPCSTR psz) const;   // _mbsicmp
    int Collate(LPCSTR psz) const;         // _mbscoll
    int CollateNoCase(LPCSTR psz) const;   // _mbsicoll

    CString Mid(int nFirst) const;
    CString Mid(int nFirst, int nCount) const;
    CString Left(int nCount) const;
    CString Right(int nCount) const;
    CString SpanIncluding(LPCSTR pszCharSet) const;
    CString SpanExcluding(LPCSTR pszCharSet) const;

    void MakeUpper();
    void MakeLower();
    void MakeReverse();

    int Replace(char chOld, char chNew);
    int Replace(LPCSTR pszOld, LPCSTR pszNew);
    int Remove(char ch);
    int Insert(int nIndex, char ch);
    int Insert(int nIndex, LPCSTR psz);
    int Delete(int nIndex, int nCount = 1);

    void TrimLeft();
    void TrimLeft(char chTarget);
    void TrimLeft(LPCSTR pszTargets);
    void TrimRight();
    void TrimRight(char chTarget);
    void TrimRight(LPCSTR pszTargets);
    // Works in place and returns the object itself so that calls can be chained; Mid, Left and
    // Right return new strings instead.
    CString& Trim() { TrimRight(); TrimLeft(); return *this; }
    CString& Trim(char ch) { TrimRight(ch); TrimLeft(ch); return *this; }
    CString& Trim(LPCSTR psz) { TrimRight(psz); TrimLeft(psz); return *this; }

    int Find(char ch) const { return Find(ch, 0); }
    int Find(char ch, int nStart) const;
    int Find(LPCSTR pszSub) const { return Find(pszSub, 0); }
    int Find(LPCSTR pszSub, int nStart) const;
    int ReverseFind(char ch) const;
    int FindOneOf(LPCSTR pszCharSet) const;

    // Arguments passed through the ellipsis are not converted to the type the format expects. Cast
    // a CString argument to LPCSTR explicitly.
    void Format(LPCSTR pszFormat, ...);
    void Format(UINT nFormatID, ...);
    void FormatV(LPCSTR pszFormat, va_list args);
    void FormatMessage(LPCSTR pszFormat, ...);
    void FormatMessage(UINT nFormatID, ...);
    BOOL LoadString(UINT nID);  // from the current resource module

    LPSTR GetBuffer(int nMinBufLength);
    LPSTR GetBufferSetLength(int nNewLength);
    // m_str keeps its own length, which writing through the pointer from GetBuffer does not
    // update; this call brings it into line.
    void ReleaseBuffer(int nNewLength = -1);  // -1: up to the first NUL
    // May move the text to a smaller block, so fetch pointers from GetString or LockBuffer again
    // afterwards.
    void FreeExtra() { m_str.shrink_to_fit(); }
    // Gives write access to the present GetLength() bytes without growing the buffer. No lock is
    // counted, which is why UnlockBuffer has nothing to do.
    LPSTR LockBuffer() { return &m_str[0]; }
    void UnlockBuffer() {}

    void AnsiToOem();
    void OemToAnsi();
    BSTR AllocSysString() const;

    // Characters are compared and searched by whole (possibly double-byte)
    // characters; these step through the text that way.
    static int CharSize(LPCSTR p);

private:
    std::string m_str;
};

// Each operator tests the sign of Compare. The mixed forms are needed because CString and LPCSTR
// convert into each other, which would leave a comparison with a literal ambiguous.
inline bool operator==(const CString& a, const CString& b) { return a.Compare(b) == 0; }
inline bool operator==(const CString& a, LPCSTR b) { return a.Compare(b) == 0; }
inline bool operator==(LPCSTR a, const CString& b) { return b.Compare(a) == 0; }
inline bool operator!=(const CString& a, const CString& b) { return a.Compare(b) != 0; }
inline bool operator!=(const CString& a, LPCSTR b) { return a.Compare(b) != 0; }
inline bool operator!=(LPCSTR a, const CString& b) { return b.Compare(a) != 0; }
inline bool operator<(const CString& a, const CString& b) { return a.Compare(b) < 0; }
inline bool operator<(const CString& a, LPCSTR b) { return a.Compare(b) < 0; }
// With the plain text on the left the operands are swapped, so the sign test is reversed: a < b
// holds when b.Compare(a) is positive.
inline bool operator<(LPCSTR a, const CString& b) { return b.Compare(a) > 0; }
inline bool operator>(const CString& a, const CString& b) { return a.Compare(b) > 0; }
inline bool operator>(const CString& a, LPCSTR b) { return a.Compare(b) > 0; }
inline bool operator>(LPCSTR a, const CString& b) { return b.Compare(a) < 0; }
inline bool operator<=(const CString& a, const CString& b) { return a.Compare(b) <= 0; }
inline bool operator<=(const CString& a, LPCSTR b) { return a.Compare(b) <= 0; }
inline bool operator<=(LPCSTR a, const CString& b) { return b.Compare(a) >= 0; }
inline bool operator>=(const CString& a, const CString& b) { return a.Compare(b) >= 0; }
inline bool operator>=(const CString& a, LPCSTR b) { return a.Compare(b) >= 0; }
inline bool operator>=(LPCSTR a, const CString& b) { return b.Compare(a) <= 0; }

// Loads string nIDS and replaces %1 (and %2) with the arguments.
void AfxFormatString1(CString& rString, UINT nIDS, LPCSTR lpsz1);
void AfxFormatString2(CString& rString, UINT nIDS, LPCSTR lpsz1, LPCSTR lpsz2);
// The general form: it takes the format text itself rather than a resource id, and nString gives
// the number of pointers in rglpsz.
void AfxFormatStrings(CString& rString, LPCSTR lpszFormat, LPCSTR const* rglpsz, int nString);
