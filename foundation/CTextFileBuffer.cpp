/*
 * Holds a file's bytes in memory, converts them between UTF-16 and ANSI, and replaces text in
 * UTF-16 files. Load comes first: it fills m_pText, its size and the encoding, from which the
 * other methods work. Convert puts its result in a second buffer, which SaveConverted writes out
 * and Load does not touch. Both saving methods go through WriteFileReplacing, so the target is
 * swapped in one move after the new content has been written.
 */
#include <windows.h>

#include "CTextFileBuffer.h"

#include <shlwapi.h>
#include <stdlib.h>
#include <string.h>

#include "CWideString.h"

namespace {

const BYTE kLittleEndianMark[2] = {0xFF, 0xFE};
const int kMarkSize = 2;

// Writes the bytes into a new file beside pszPath and moves it over the old
// one, so a failed write or move leaves the old file as it was.
BOOL WriteFileReplacing(const char* pszPath, const void* pData, UINT nSize)
{
    char folder[MAX_PATH];
    lstrcpynA(folder, pszPath, MAX_PATH);
    // A bare file name leaves no folder, so the current one is used. The temporary file has to be
    // on the target's volume, because the move below is not allowed to copy across volumes.
    if (!PathRemoveFileSpecA(folder) || folder[0] == 0)
        lstrcpyA(folder, ".");
    char temp[MAX_PATH];
    // Passing 0 makes the call create the file as well as name it, so each failure after this
    // point has to delete it.
    if (GetTempFileNameA(folder, "qxt", 0, temp) == 0)
        return FALSE;
    BOOL ok = FALSE;
    try {
        CFile file;
        if (file.Open(temp, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive)) {
            if (nSize > 0)
                file.Write(pData, nSize);
            // Closed inside the try block, so an error on closing also counts as a failed write.
            // The file is open exclusively and could not be moved before this.
            file.Close();
            ok = TRUE;
        }
    } catch (CFileException* e) {
        e->Delete();
    }
    if (ok)
        ok = MoveFileExA(temp, pszPath, MOVEFILE_REPLACE_EXISTING);
    if (!ok) {
        // DeleteFileA can change the last error, so the one from the failed step is saved and put
        // back for the caller.
        DWORD err = GetLastError();
        DeleteFileA(temp);
        SetLastError(err);
    }
    return ok;
}

}  // namespace

CTextFileBuffer::CTextFileBuffer()
    : m_pText(NULL),
      m_pConverted(NULL),
      m_nTextSize(0),
      m_nConvertedSize(0),
      m_nEncoding(encNone),
      m_nReadCodePage(GetACP()),
      m_nWriteCodePage(GetACP()),
      m_dwToAnsiFlags(0),
      m_dwFromAnsiFlags(0),
      m_bUsedDefaultChar(FALSE)
{
}

CTextFileBuffer::~CTextFileBuffer()
{
    AllocBuffer(bufFree, &m_pText, 0);
    AllocBuffer(bufFree, &m_pConverted, 0);
}

// The old contents are gone even when the new allocation fails; that is the one case that returns
// FALSE. GMEM_FIXED makes the returned handle the pointer itself, so GlobalFree can take it
// directly.
BOOL CTextFileBuffer::AllocBuffer(int nOp, BYTE** ppBuffer, SIZE_T nSize)
{
    if (*ppBuffer != NULL) {
        GlobalFree(*ppBuffer);
        *ppBuffer = NULL;
    }
    if (nOp == bufAlloc)
        *ppBuffer = static_cast<BYTE*>(GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, nSize));
    return nOp != bufAlloc || *ppBuffer != NULL;
}

BOOL CTextFileBuffer::HasLittleEndianMark(const BYTE* pBytes)
{
    return pBytes[0] == 0xFF && pBytes[1] == 0xFE;
}

BOOL CTextFileBuffer::HasBigEndianMark(const BYTE* pBytes)
{
    return pBytes[0] == 0xFE && pBytes[1] == 0xFF;
}

BOOL CTextFileBuffer::Load(const char* pszPath)
{
    m_strPath = pszPath;
    // Encoding and size are reset before anything can fail and set again after the last read, so a
    // failed Load reports encNone and zero bytes.
    m_nEncoding = encNone;
    m_nTextSize = 0;
    try {
        CFile file;
        if (!file.Open(pszPath, CFile::modeRead | CFile::shareExclusive))
            return FALSE;
        ULONGLONG nFileSize = file.GetLength();
        // The sizes are ints (and a 32-bit process could not hold more).
        if (nFileSize >= 0x7FFFFFF0)
            return FALSE;
        UINT nSize = static_cast<UINT>(nFileSize);
        if (!AllocBuffer(bufAlloc, &m_pText, nSize + 2))
            return FALSE;
        int nEncoding = encAnsi;
        // A file of fewer than two bytes cannot hold a mark and counts as ANSI. The bytes FF FE 41
        // 00 give encUnicode and a text size of 2.
        if (nSize >= kMarkSize) {
            BYTE mark[kMarkSize];
            if (file.Read(mark, kMarkSize) != kMarkSize) {
                AllocBuffer(bufFree, &m_pText, 0);
                return FALSE;
            }
            if (HasLittleEndianMark(mark) || HasBigEndianMark(mark)) {
                nEncoding = encUnicode;
                nSize -= kMarkSize;
            } else {
                // Without a mark the two bytes just read are text, so reading starts over.
                file.SeekToBegin();
            }
        }
        if (nSize > 0 && file.Read(m_pText, nSize) != nSize) {
            AllocBuffer(bufFree, &m_pText, 0);
            return FALSE;
        }
        m_nTextSize = static_cast<int>(nSize);
        m_nEncoding = nEncoding;
        return TRUE;
    } catch (CFileException* e) {
        e->Delete();
        AllocBuffer(bufFree, &m_pText, 0);
        return FALSE;
    }
}

void CTextFileBuffer::Convert()
{
    if (m_pText == NULL || m_nTextSize == 0)
        return;
    m_nConvertedSize = 0;
    if (m_nEncoding == encUnicode) {
        const wchar_t* pWide = reinterpret_cast<const wchar_t*>(m_pText);
        // An odd last byte is ignored: 7 bytes give 3 characters.
        int nChars = m_nTextSize / 2;
        m_bUsedDefaultChar = FALSE;
        // A sizing pass; flags and lengths must match the second call. With an explicit length no
        // terminator is counted, hence the extra byte allocated in the zero-filled buffer.
        int n = WideCharToMultiByte(m_nWriteCodePage, m_dwToAnsiFlags, pWide, nChars, NULL, 0, "?", NULL);
        if (n <= 0 || !AllocBuffer(bufAlloc, &m_pConverted, static_cast<SIZE_T>(n) + 1))
            return;
        m_nConvertedSize = WideCharToMultiByte(m_nWriteCodePage, m_dwToAnsiFlags, pWide, nChars,
                                               reinterpret_cast<char*>(m_pConverted), n, "?",
                                               &m_bUsedDefaultChar);
    } else if (m_nEncoding == encAnsi) {
        const char* pAnsi = reinterpret_cast<const char*>(m_pText);
        int n = MultiByteToWideChar(m_nReadCodePage, m_dwFromAnsiFlags, pAnsi, m_nTextSize, NULL, 0);
        if (n <= 0 || !AllocBuffer(bufAlloc, &m_pConverted, (static_cast<SIZE_T>(n) + 1) * sizeof(wchar_t)))
            return;
        n = MultiByteToWideChar(m_nReadCodePage, m_dwFromAnsiFlags, pAnsi, m_nTextSize,
                                reinterpret_cast<wchar_t*>(m_pConverted), n);
        // The size is kept in bytes: "abc" becomes 3 wide characters, for which 8 bytes are
        // allocated and 6 are reported.
        m_nConvertedSize = n * static_cast<int>(sizeof(wchar_t));
    }
}

const void* CTextFileBuffer::SaveConverted(const char* pszPath)
{
    if (m_pConverted == NULL)
        return NULL;
    if (!WriteFileReplacing(pszPath, m_pConverted, m_nConvertedSize))
        return NULL;
    // The pointer is to this object's own buffer and ends with the next successful Convert or the
    // destructor; the caller must not free it.
    return m_pConverted;
}

BOOL CTextFileBuffer::ReplaceAndSaveUnicode(CString strFind, CString strReplace)
{
    if (!IsUnicode())
        return FALSE;
    const int nChars = m_nTextSize / 2;
    CWideString text(reinterpret_cast<const wchar_t*>(m_pText), nChars);
    CWideString find(strFind.GetString());
    CWideString replace(strReplace.GetString());
    // An empty search text could match at the same place without the loop moving on, so it is
    // treated as nothing to replace.
    if (find.IsEmpty())
        return TRUE;
    int nPos = text.Find(find.GetBuffer(), 0);
    if (nPos < 0)
        return TRUE;

    CWideString out;
    int nFrom = 0;
    while (nPos >= 0) {
        // Copies the stretch before the match, then the replacement, and searches on after the
        // match in the original text, so inserted text is never searched. Replacing "X" with "--"
        // in "aXbX" builds "a--b--".
        out.Append(text.GetBuffer() + nFrom, nPos - nFrom);
        out.Append(replace);
        nFrom = nPos + find.GetLength();
        nPos = text.Find(find.GetBuffer(), nFrom);
    }
    // The rest goes out whole, its final character included.
    out.Append(text.GetBuffer() + nFrom, nChars - nFrom);

    UINT nBytes = static_cast<UINT>(out.GetLength()) * sizeof(wchar_t);
    // Two bytes for the mark, then the text, and one more for a possible odd byte.
    BYTE* pOut = static_cast<BYTE*>(malloc(kMarkSize + nBytes + 1));
    if (pOut == NULL)
        return FALSE;
    memcpy(pOut, kLittleEndianMark, kMarkSize);
    memcpy(pOut + kMarkSize, out.GetBuffer(), nBytes);
    UINT nTotal = kMarkSize + nBytes;
    if (m_nTextSize % 2 != 0)
        pOut[nTotal++] = m_pText[m_nTextSize - 1];  // a stray odd byte is kept too
    // Only the file changes. A second call would start again from the text in memory and overwrite
    // this result, so Load is needed in between.
    BOOL ok = WriteFileReplacing(m_strPath, pOut, nTotal);
    free(pOut);
    return ok;
}

BOOL CTextFileBuffer::GetText(CString& strOut)
{
    if (m_pText == NULL) {
        strOut.Empty();
    } else if (m_nEncoding == encUnicode) {
        CWideString text(reinterpret_cast<const wchar_t*>(m_pText), m_nTextSize / 2);
        strOut = text.ToAnsi();
    } else {
        strOut = CString(reinterpret_cast<const char*>(m_pText), m_nTextSize);
    }
    return TRUE;
}
