// CArchive: buffered binary serialisation over a CFile in the class library's
// byte format (little-endian values, length-prefixed texts, counts, and
// tagged objects with class records and back-references).
// Bad or truncated input throws CArchiveException*; file errors come through
// as CFileException*.
#pragma once
#include <windows.h>
#include <string.h>
#include <string>
#include <unordered_map>
#include <vector>
#include "afxobj.h"
#include "afxstr.h"
#include "afxexcept.h"
#include "afxfile.h"

class CDocument;

class CArchive
{
public:
    enum Mode { store = 0, load = 1, bNoFlushOnDelete = 2, bNoByteSwap = 4 };

    CArchive(CFile* pFile, UINT nMode, int nBufSize = 4096, void* lpBuf = NULL);
    ~CArchive();
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    BOOL IsLoading() const { return (m_nMode & load) != 0; }
    BOOL IsStoring() const { return (m_nMode & load) == 0; }
    BOOL IsByteSwapping() const { return FALSE; }
    BOOL IsBufferEmpty() const;
    CFile* GetFile() const { return m_pFile; }

    // The schema of the object being read, once; then (UINT)-1.
    UINT GetObjectSchema();
    void SetObjectSchema(UINT nSchema) { m_nObjectSchema = nSchema; }

    UINT Read(void* lpBuf, UINT nMax);  // fewer bytes at the end of the file
    void Write(const void* lpBuf, UINT nMax);
    void Flush();
    void Close();
    void Abort();  // drops unwritten data, never throws

    // Text lines: no length prefix; ReadString drops the "\r\n" or "\n".
    void WriteString(LPCSTR lpsz);
    LPSTR ReadString(LPSTR lpsz, UINT nMax);
    BOOL ReadString(CString& rString);

    // Element counts: u16, or 0xFFFF and a u32.
    DWORD_PTR ReadCount();
    void WriteCount(DWORD_PTR dwCount);

    CObject* ReadObject(const CRuntimeClass* pClass);
    void WriteObject(const CObject* pOb);
    CRuntimeClass* ReadClass(const CRuntimeClass* pClassRefRequested = NULL, UINT* pSchema = NULL,
                             DWORD* pObTag = NULL);
    void WriteClass(const CRuntimeClass* pClassRef);
    void SerializeClass(const CRuntimeClass* pClassRef);
    void MapObject(const CObject* pOb);
    void SetStoreParams(UINT nHashSize = 2053, UINT nBlockSize = 128);
    void SetLoadParams(UINT nGrowBy = 1024);

    // Text length prefixes; nCharSize is 2 after the UTF-16 marker.
    static ULONGLONG ReadStringLength(CArchive& ar, int& nCharSize);
    static void WriteStringLength(CArchive& ar, ULONGLONG nLength, bool bUnicode);

    CArchive& operator<<(BYTE by) { return WriteValue(by); }
    CArchive& operator<<(WORD w) { return WriteValue(w); }
    CArchive& operator<<(LONG l) { return WriteValue(l); }
    CArchive& operator<<(DWORD dw) { return WriteValue(dw); }
    CArchive& operator<<(float f) { return WriteValue(f); }
    CArchive& operator<<(double d) { return WriteValue(d); }
    CArchive& operator<<(LONGLONG ll) { return WriteValue(ll); }
    CArchive& operator<<(ULONGLONG ull) { return WriteValue(ull); }
    CArchive& operator<<(int i) { return WriteValue(static_cast<LONG>(i)); }
    CArchive& operator<<(unsigned u) { return WriteValue(static_cast<DWORD>(u)); }
    CArchive& operator<<(short w) { return WriteValue(static_cast<WORD>(w)); }
    CArchive& operator<<(char ch) { return WriteValue(static_cast<BYTE>(ch)); }
    CArchive& operator<<(wchar_t ch) { return WriteValue(static_cast<WORD>(ch)); }
    CArchive& operator<<(bool b) { return WriteValue(static_cast<BYTE>(b ? 1 : 0)); }
    // A literal is a text, not a bool.
    CArchive& operator<<(LPCSTR lpsz);

    CArchive& operator>>(BYTE& by) { return ReadValue(by); }
    CArchive& operator>>(WORD& w) { return ReadValue(w); }
    CArchive& operator>>(LONG& l) { return ReadValue(l); }
    CArchive& operator>>(DWORD& dw) { return ReadValue(dw); }
    CArchive& operator>>(float& f) { return ReadValue(f); }
    CArchive& operator>>(double& d) { return ReadValue(d); }
    CArchive& operator>>(LONGLONG& ll) { return ReadValue(ll); }
    CArchive& operator>>(ULONGLONG& ull) { return ReadValue(ull); }
    CArchive& operator>>(int& i) { return ReadAs<LONG>(i); }
    CArchive& operator>>(unsigned& u) { return ReadAs<DWORD>(u); }
    CArchive& operator>>(short& w) { return ReadAs<WORD>(w); }
    CArchive& operator>>(char& ch) { return ReadAs<BYTE>(ch); }
    CArchive& operator>>(wchar_t& ch) { return ReadAs<WORD>(ch); }
    CArchive& operator>>(bool& b);

    CDocument* m_pDocument;
    CString m_strFileName;
    UINT m_nMapCount;  // classes and objects numbered so far (0 is null)

protected:
    template <typename T>
    CArchive& WriteValue(T v)
    {
        CheckStoring();
        if (sizeof(T) > m_buf.size() - m_nCur)
            Flush();
        memcpy(&m_buf[m_nCur], &v, sizeof(T));
        m_nCur += sizeof(T);
        return *this;
    }
    template <typename T>
    CArchive& ReadValue(T& v)
    {
        CheckLoading();
        if (sizeof(T) > m_nMax - m_nCur)
            FillBuffer(sizeof(T));
        memcpy(&v, &m_buf[m_nCur], sizeof(T));
        m_nCur += sizeof(T);
        return *this;
    }
    template <typename Stored, typename T>
    CArchive& ReadAs(T& v)
    {
        Stored s;
        ReadValue(s);
        v = static_cast<T>(s);
        return *this;
    }

    void CheckStoring() const;
    void CheckLoading() const;
    void FillBuffer(UINT nBytesNeeded);  // throws endOfFile when they are not there
    UINT TopUpBuffer();                  // reads more; 0 at the end of the file
    bool GetByte(BYTE& ch);
    bool PeekByte(BYTE& ch);
    bool BytesLeft(ULONGLONG& nLeft) const;
    void ReadTextBytes(ULONGLONG nBytes, std::string& out);
    void CheckCount() const;
    void EnsureStoreMap();
    void EnsureLoadArray();
    [[noreturn]] void Throw(int cause) const;

    friend CArchive& operator>>(CArchive& ar, CString& str);

    struct LoadEntry
    {
        void* p;
        bool isClass;
    };

    CFile* m_pFile;
    UINT m_nMode;
    UINT m_nObjectSchema;
    std::vector<BYTE> m_buf;
    size_t m_nCur;  // next byte to read or write
    size_t m_nMax;  // end of the bytes read into the buffer
    bool m_bMapsReady;
    std::unordered_map<const void*, DWORD> m_storeMap;
    std::vector<LoadEntry> m_loadArray;
    std::unordered_map<const CRuntimeClass*, UINT> m_schemaMap;  // older schemas read
};

CArchive& operator<<(CArchive& ar, const CString& str);
CArchive& operator>>(CArchive& ar, CString& str);
CArchive& operator<<(CArchive& ar, const CObject* pOb);
CArchive& operator>>(CArchive& ar, CObject*& pOb);
CArchive& operator>>(CArchive& ar, const CObject*& pOb);
