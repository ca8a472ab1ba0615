// A plain UTF-16 string, independent of CString. Narrow texts given to it or
// asked of it are always in the ANSI code page. The length is 32-bit, so a
// whole UTF-16 file fits.
#pragma once
#include <windows.h>
#include <oleauto.h>

class CWideString
{
public:
    CWideString();
    CWideString(const wchar_t* psz);  // NULL gives an empty string
    CWideString(const wchar_t* pch, int nLength);
    CWideString(const char* psz);  // from the ANSI code page
    CWideString(wchar_t ch, int nRepeat = 1);
    CWideString(const CWideString& src);
    virtual ~CWideString();

    CWideString& operator=(const CWideString& src);
    CWideString& operator=(const wchar_t* psz);
    CWideString& operator=(const char* psz);
    CWideString& operator=(wchar_t ch);

    CWideString& operator+=(const CWideString& src) { Append(src); return *this; }
    CWideString& operator+=(const wchar_t* psz) { Append(psz); return *this; }
    CWideString& operator+=(const char* psz) { Append(psz); return *this; }
    CWideString& operator+=(wchar_t ch) { AppendChar(ch); return *this; }

    void Append(const CWideString& src);
    void Append(const wchar_t* psz);
    void Append(const wchar_t* pch, int nLength);
    void Append(const char* psz);
    void AppendChar(wchar_t ch);

    int GetLength() const { return m_nLength; }
    BOOL IsEmpty() const { return m_nLength == 0; }
    void Empty();
    // Never NULL: an empty string gives "".
    const wchar_t* GetBuffer() const;
    operator const wchar_t*() const { return GetBuffer(); }

    wchar_t GetAt(int nIndex) const;
    wchar_t operator[](int nIndex) const { return GetAt(nIndex); }
    void SetAt(int nIndex, wchar_t ch);

    // 0 when equal; the sign of the first difference otherwise.
    int Compare(const wchar_t* psz) const;
    int Compare(const char* psz) const;
    int CompareNoCase(const wchar_t* psz) const;
    int CompareNoCase(const char* psz) const;
    int Collate(const wchar_t* psz) const;
    int Collate(const char* psz) const;
    int CollateNoCase(const wchar_t* psz) const;
    int CollateNoCase(const char* psz) const;

    CWideString Mid(int nFirst, int nCount) const;
    CWideString Mid(int nFirst) const;
    CWideString Left(int nCount) const;
    CWideString Right(int nCount) const;
    CWideString SpanIncluding(const wchar_t* pszCharSet) const;
    CWideString SpanExcluding(const wchar_t* pszCharSet) const;

    // Index of the first occurrence at or after nStart, or -1.
    int Find(const char* psz, int nStart = 0) const;
    int Find(const wchar_t* psz, int nStart = 0) const;
    int Find(wchar_t ch, int nStart = 0) const;
    int ReverseFind(wchar_t ch) const;
    int FindOneOf(const wchar_t* pszCharSet) const;

    void MakeUpper();
    void MakeLower();
    void MakeReverse();
    int Remove(wchar_t ch);  // the number removed
    int Insert(int nIndex, wchar_t ch);  // the new length
    int Insert(int nIndex, const wchar_t* psz);
    int Delete(int nIndex, int nCount = 1);
    void TrimLeft();
    void TrimRight();
    void Trim() { TrimRight(); TrimLeft(); }
    void TrimLeft(const wchar_t* pszTargets);
    void TrimRight(const wchar_t* pszTargets);

    // At most 1,023 characters are kept.
    void Format(const char* pszFormat, ...);
    void Format(const wchar_t* pszFormat, ...);
    void FormatMessage(const wchar_t* pszFormat, ...);
    BOOL LoadString(UINT nID);  // from the current resource module

    BSTR AllocSysString() const;
    BSTR SetSysString(BSTR* pbstr) const;

    // The text in the ANSI code page; valid until the next call or the
    // destruction of this object.
    const char* ToAnsi();

private:
    void Assign(const wchar_t* pch, int nLength);
    void AssignAnsi(const char* psz);

    int m_nLength;
    int m_nAllocLength;  // kept equal to m_nLength
    wchar_t* m_pszText;  // NULL when empty
    char* m_pszAnsi;
};

CWideString operator+(const CWideString& a, const CWideString& b);
CWideString operator+(const CWideString& a, const char* b);
CWideString operator+(const char* a, const CWideString& b);
CWideString operator+(const CWideString& a, wchar_t b);

bool operator==(const CWideString& a, const CWideString& b);
bool operator==(const CWideString& a, const wchar_t* b);
bool operator==(const CWideString& a, const char* b);
inline bool operator!=(const CWideString& a, const CWideString& b) { return !(a == b); }
inline bool operator!=(const CWideString& a, const wchar_t* b) { return !(a == b); }
inline bool operator!=(const CWideString& a, const char* b) { return !(a == b); }
