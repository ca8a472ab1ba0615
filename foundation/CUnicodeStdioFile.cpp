/*
 * Reads and writes text files either straight through CStdioFile or in a wide mode that converts
 * between UTF-16 on disk and ANSI text for the caller. Open makes that choice once and records it,
 * in m_bReadUnicode for reading and in m_nFlags for writing. ReadString, WriteString and
 * GetCharCount branch on those two values, so Open has to come before them.
 */
#include <windows.h>

#include "CUnicodeStdioFile.h"

#include <stdio.h>
#include <string.h>

#include <memory>

#include "AnsiWideConversion.h"

IMPLEMENT_DYNAMIC(CUnicodeStdioFile, CStdioFile)

namespace {

const int kMaxLineChars = 4095;
const int kMaxLineBytes = 4096;
const BYTE kMark[2] = {0xFF, 0xFE};

}  // namespace

CUnicodeStdioFile::CUnicodeStdioFile() : m_bReadUnicode(FALSE), m_nFlags(0)
{
}

CUnicodeStdioFile::CUnicodeStdioFile(LPCSTR lpszFileName, UINT nOpenFlags) : CUnicodeStdioFile()
{
    CFileException e;
    if (!Open(lpszFileName, nOpenFlags, &e))
        AfxThrowFileException(e.m_cause, e.m_lOsError, e.m_strFileName);
}

BOOL CUnicodeStdioFile::IsUnicodeFile(LPCSTR lpszFileName)
{
    HANDLE h = CreateFileA(lpszFileName, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return FALSE;
    BYTE head[2] = {0, 0};
    DWORD nRead = 0;
    BOOL ok = ReadFile(h, head, sizeof(head), &nRead, NULL);
    CloseHandle(h);
    // Both bytes must have been read, so an empty or one-byte file counts as not UTF-16.
    return ok && nRead == sizeof(head) && memcmp(head, kMark, sizeof(kMark)) == 0;
}

BOOL CUnicodeStdioFile::Open(LPCSTR lpszFileName, UINT nOpenFlags, CFileException* pError)
{
    m_bReadUnicode = FALSE;
    // Only a plain text read looks at the head of the file; opens with a binary, create or write
    // flag leave m_bReadUnicode FALSE.
    bool textRead = !(nOpenFlags & typeBinary) && !(nOpenFlags & (modeCreate | modeWrite | modeReadWrite));
    if (textRead && IsUnicodeFile(lpszFileName)) {
        m_bReadUnicode = TRUE;
        nOpenFlags = (nOpenFlags & ~typeText) | typeBinary;
    }
    // No line-break translation may touch UTF-16 bytes.
    if (nOpenFlags & modeWriteUnicode)
        nOpenFlags = (nOpenFlags & ~typeText) | typeBinary;
    m_nFlags = nOpenFlags;
    // modeWriteUnicode is this class's own bit, so it is taken out before CStdioFile sees the
    // flags; m_nFlags keeps it for WriteString and GetCharCount.
    return CStdioFile::Open(lpszFileName, nOpenFlags & ~static_cast<UINT>(modeWriteUnicode), pError);
}

BOOL CUnicodeStdioFile::ReadString(CString& rString)
{
    if (!m_bReadUnicode) {
        if (!CStdioFile::ReadString(rString))
            return FALSE;
    } else {
        // A read from the start of the file steps over the two mark bytes, so that they do not
        // become part of the first line.
        if (GetPosition() == 0) {
            BYTE mark[2];
            if (fread(mark, 1, sizeof(mark), m_pStream) != sizeof(mark))
                return FALSE;
        }
        wchar_t line[kMaxLineChars + 1];
        int n = 0;
        // Stops after the line feed, which stays in the piece, or after 4,095 units, which leaves
        // one place for the terminator. A last line without a break still counts, since n is then
        // above 0.
        while (n < kMaxLineChars) {
            wchar_t ch;
            if (fread(&ch, sizeof(ch), 1, m_pStream) != 1)
                break;
            line[n++] = ch;
            if (ch == L'\n')
                break;
        }
        if (n == 0)
            return FALSE;
        line[n] = 0;
        char text[kMaxLineBytes];
        if (WideToAnsi(line, text, kMaxLineBytes) == 0)
            return TRUE;  // too long for the buffer: this piece is lost
        rString = text;
    }
    // At most one line break goes: "ab\r\n" has length 4 and becomes "ab". A line of "\r\n" alone
    // gives an empty string and TRUE, so it is not taken for the end of the file.
    int len = rString.GetLength();
    if (len >= 2 && rString[len - 2] == '\r' && rString[len - 1] == '\n')
        rString = rString.Left(len - 2);
    else if (len >= 1 && (rString[len - 1] == '\r' || rString[len - 1] == '\n'))
        rString = rString.Left(len - 1);
    return TRUE;
}

void CUnicodeStdioFile::WriteString(LPCSTR lpsz)
{
    if (!(m_nFlags & modeWriteUnicode)) {
        CStdioFile::WriteString(lpsz);
        return;
    }
    if (GetPosition() == 0 && static_cast<BYTE>(lpsz[0]) != 0xFF)
        Write(kMark, sizeof(kMark));
    // A multibyte text has no more UTF-16 units than bytes, so its byte length plus one is room
    // enough.
    int nChars = static_cast<int>(strlen(lpsz)) + 1;
    std::unique_ptr<wchar_t[]> wide(new wchar_t[nChars]);
    if (!AnsiToWide(lpsz, wide.get(), nChars))
        AfxThrowFileException(CFileException::genericException, static_cast<LONG>(GetLastError()), m_strFileName);
    // wcslen leaves out the terminator, so the texts of successive calls join without a NUL
    // between them.
    UINT nBytes = static_cast<UINT>(wcslen(wide.get()) * sizeof(wchar_t));
    if (nBytes > 0)
        Write(wide.get(), nBytes);
}

ULONGLONG CUnicodeStdioFile::GetCharCount() const
{
    if (m_pStream == NULL)
        return 0;
    ULONGLONG nBytes = GetLength();
    // A UTF-16 file of 10 bytes gives (10 - 2) / 2 = 4. The test for 2 keeps the unsigned
    // subtraction from wrapping while the file is still empty.
    if (m_bReadUnicode || (m_nFlags & modeWriteUnicode))
        return nBytes >= 2 ? (nBytes - 2) / 2 : 0;
    return nBytes;
}
