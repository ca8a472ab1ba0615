// A whole text file in memory, either ANSI or UTF-16 with a byte-order mark
// (as the registry editor exports on NT systems), with conversion to the
// other encoding and text replacement inside UTF-16 files.
#pragma once
#include <windows.h>

#include <afx.h>

class CTextFileBuffer
{
public:
    enum Encoding { encNone = 0, encUnicode = 1, encAnsi = 2 };

    CTextFileBuffer();
    virtual ~CTextFileBuffer();
    CTextFileBuffer(const CTextFileBuffer&) = delete;
    CTextFileBuffer& operator=(const CTextFileBuffer&) = delete;

    // FALSE when the file cannot be opened exclusively, is 4 GB or larger, or
    // a read fails. FF FE or FE FF at the start marks UTF-16; the mark is
    // dropped and the bytes are kept as they are.
    BOOL Load(const char* pszPath);
    BOOL IsUnicode() const { return m_nEncoding == encUnicode; }
    static BOOL HasLittleEndianMark(const BYTE* pBytes);
    static BOOL HasBigEndianMark(const BYTE* pBytes);

    // UTF-16 to ANSI or ANSI to UTF-16 into the converted buffer.
    void Convert();
    // Writes the converted bytes without a mark; the converted text, or NULL
    // when there is none or the file cannot be written.
    const void* SaveConverted(const char* pszPath);
    // Replaces every occurrence of strFind in the UTF-16 text and writes the
    // file back with FF FE. TRUE when nothing was found (nothing written) or
    // the new file took the old one's place.
    BOOL ReplaceAndSaveUnicode(CString strFind, CString strReplace);
    // The text in the ANSI code page; always TRUE.
    BOOL GetText(CString& strOut);

    const BYTE* GetTextBytes() const { return m_pText; }
    int GetTextSize() const { return m_nTextSize; }
    const BYTE* GetConvertedBytes() const { return m_pConverted; }
    int GetConvertedSize() const { return m_nConvertedSize; }
    int GetEncoding() const { return m_nEncoding; }
    BOOL UsedDefaultChar() const { return m_bUsedDefaultChar; }
    const CString& GetPath() const { return m_strPath; }

protected:
    enum BufferOp { bufFree = 0, bufAlloc = 1 };
    // The one place that frees a buffer or allocates a zero-filled one (the
    // old one freed first).
    BOOL AllocBuffer(int nOp, BYTE** ppBuffer, SIZE_T nSize);

    BYTE* m_pText;        // the file without its mark, then two zero bytes
    BYTE* m_pConverted;   // Convert's result, zero-terminated
    int m_nTextSize;
    int m_nConvertedSize;
    int m_nEncoding;
    UINT m_nReadCodePage;
    UINT m_nWriteCodePage;
    DWORD m_dwToAnsiFlags;
    DWORD m_dwFromAnsiFlags;
    BOOL m_bUsedDefaultChar;
    CString m_strPath;
};
