// A line-oriented CStdioFile that reads UTF-16 files (FF FE mark) as ANSI
// lines and, with modeWriteUnicode, writes its lines as UTF-16.
#pragma once
#include <windows.h>

#include <afx.h>

class CUnicodeStdioFile : public CStdioFile
{
    DECLARE_DYNAMIC(CUnicodeStdioFile)
public:
    // Writes FF FE and UTF-16 characters; the file is opened in binary type.
    enum { modeWriteUnicode = 0x20000 };

    CUnicodeStdioFile();
    CUnicodeStdioFile(LPCSTR lpszFileName, UINT nOpenFlags);  // throws on failure

    BOOL Open(LPCSTR lpszFileName, UINT nOpenFlags, CFileException* pError = NULL) override;

    // One line without its line break; FALSE at the end of the file. A
    // UTF-16 line longer than 4,095 characters arrives in pieces.
    BOOL ReadString(CString& rString) override;
    using CStdioFile::ReadString;
    // Writes the text as it is; the caller adds line breaks.
    void WriteString(LPCSTR lpsz) override;

    // The file's first two bytes are FF FE.
    static BOOL IsUnicodeFile(LPCSTR lpszFileName);
    // The length in characters (UTF-16 files: bytes less the mark, halved);
    // 0 when no file is open.
    ULONGLONG GetCharCount() const;

protected:
    BOOL m_bReadUnicode;
    UINT m_nFlags;
};
