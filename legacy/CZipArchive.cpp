/*
 * Extracts backup members from an open zip or from plain files, both by the same steps: settle the
 * output name, check the stored length, open the target, then pass blocks straight to the file or
 * through a CBf0Writer. IsBf0On makes that choice and needs both the switch from SetEncryption and
 * a nonempty key. Open clears the key but leaves the switch as it was, so the key has to be set
 * again after each Open. A user abort is only noted inside the copy loops and thrown once the
 * files and the callback are closed.
 */
#include "CZipArchive.h"

#include <algorithm>
#include <vector>

#include "CBf0Writer.h"
#include "FileFunctions.h"
#include "SafeNames.h"

namespace extractor {

const char kBf0Suffix[] = ".bf0";

namespace {

const int kBf0SuffixLength = 4;
const DWORD kBlock = 8;

CString StripBf0(CString name, bool on)
{
    if (on && EndsWithBf0(name))
        name = name.Left(name.GetLength() - kBf0SuffixLength);
    return name;
}

// The one member read as text without a recorded size: its padding goes.
bool DropsPadding(const CString& name, DWORD realSize)
{
    return realSize == 0 && FileNamePart(name).CompareNoCase("maindata.ini") == 0;
}

bool OpenTarget(CFile& out, const CString& path, BOOL append)
{
    // Appending opens the existing file without modeCreate, which would truncate it. When there is
    // no file yet the create branch below serves, so the first part of a split member needs no
    // special case.
    CreateFolder(FolderPart(path));
    const DWORD attr = append ? ::GetFileAttributesA(path) : INVALID_FILE_ATTRIBUTES;
    if (append && attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        if (!out.Open(path, CFile::modeWrite | CFile::shareDenyWrite))
            return false;
        out.SeekToEnd();
        return true;
    }
    return out.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::shareDenyWrite) != FALSE;
}

}  // namespace

bool EndsWithBf0(const CString& name)
{
    return name.GetLength() >= kBf0SuffixLength && name.Right(kBf0SuffixLength).CompareNoCase(kBf0Suffix) == 0;
}

LONGLONG Bf0PlainLength(ULONGLONG storedLength, DWORD realSize)
{
    if (realSize == 0)
        return static_cast<LONGLONG>(storedLength);
    // Up to 7 bytes of padding are accepted: for a real size of 13, stored lengths 13 to 20 pass,
    // 12 and 21 give -1. The sum is made in 64 bits because a size near 4 GB would wrap in a
    // DWORD.
    if (storedLength < realSize || storedLength >= static_cast<ULONGLONG>(realSize) + kBlock)
        return -1;
    return realSize;
}

CZipArchive::CZipArchive() : m_bBf0Encryption(false)
{
}

void CZipArchive::Open(LPCTSTR szPathName, int iMode, ULONGLONG uVolumeSize)
{
    m_csEntryKey.Empty();
    m_bAppendOnExtract = FALSE;
    SetPassword(NULL);
    ::CZipArchive::Open(szPathName, iMode, uVolumeSize);
}

void CZipArchive::SetEncryption(bool bOn, CString)
{
    m_bBf0Encryption = bOn;
}

void CZipArchive::SetEncryptionPassword(CString key)
{
    m_csEntryKey = key;
}

int CZipArchive::FindFile(LPCTSTR lpszFileName, int iCaseSensitivity, bool bFileNameOnly)
{
    CString name = lpszFileName != NULL ? lpszFileName : "";
    // Callers pass the plain name: with the cipher on, "a.txt" is looked up as "a.txt.bf0", and a
    // name that already had the suffix would get a second one.
    if (IsBf0On())
        name += kBf0Suffix;
    return ::CZipArchive::FindFile(name, iCaseSensitivity, bFileNameOnly);
}

bool CZipArchive::ExtractFile(WORD uIndex, LPCTSTR lpszPath, bool bFullPath, LPCTSTR lpszNewName, DWORD nBufSize,
                              DWORD realSize)
{
    const bool bf0 = IsBf0On();
    if (nBufSize == 0)
        nBufSize = zipDefaultBufSize;
    CZipFileHeader header;
    if (IsClosed() || !GetFileInfo(header, uIndex))
        return false;
    const CString name =
        StripBf0(lpszNewName != NULL && *lpszNewName ? CString(lpszNewName) : header.GetFileName(), bf0);
    const CString outPath = PredictExtractedFileName(name, lpszPath, bFullPath);
    if (outPath.IsEmpty() || outPath.GetLength() >= MAX_PATH)
        return false;
    // Directories leave before the length check, which is meant for file data.
    if (header.IsDirectory()) {
        CreateFolders(outPath);
        return true;
    }
    // Checked before the target is opened, so a damaged length leaves an existing file untouched.
    if (bf0 && Bf0PlainLength(header.m_uUncomprSize, realSize) < 0)
        return false;

    CZipActionCallback* pCallback = BeginCallback(cbExtract, header.GetFileName(), outPath, header.m_uUncomprSize);
    std::vector<BYTE> buffer(nBufSize);
    CFile out;
    int abortCode = 0;
    bool ok = false;
    try {
        // The callback has begun by now, so the early returns and the catch block each have to end
        // it.
        if (!OpenFile(uIndex)) {
            EndCallback(pCallback);
            return false;
        }
        if (!OpenTarget(out, outPath, m_bAppendOnExtract)) {
            // The entry is already open when the target fails, so it must be closed again before
            // returning.
            CloseFile(NULL, true);
            EndCallback(pCallback);
            return false;
        }
        std::unique_ptr<CBf0Writer> pBf0(bf0 ? new CBf0Writer(m_csEntryKey, out, realSize, DropsPadding(name, realSize)) : NULL);
        ULONGLONG done = 0;
        for (;;) {
            const DWORD n = ReadFile(buffer.data(), nBufSize);
            if (pBf0)
                pBf0->Add(buffer.data(), n);
            else
                out.Write(buffer.data(), n);
            done += n;
            if (pCallback != NULL && !pCallback->AddActionBytes(n)) {
                // The code tells whether data was still missing: stopping at 65536 of 100000 bytes
                // gives abortedAction, stopping after the last byte abortedSafely.
                abortCode = done < header.m_uUncomprSize ? CZipException::abortedAction : CZipException::abortedSafely;
                break;
            }
            if (n == 0 || done >= header.m_uUncomprSize)
                break;
        }
        if (pBf0)
            pBf0->Finish();
        SecureZeroMemory(buffer.data(), buffer.size());
        // Any result but 1 makes the method return false, although the output has been written by
        // then and stays on disk.
        ok = CloseFile(NULL) == 1;
        out.Close();
    } catch (...) {
        SecureZeroMemory(buffer.data(), buffer.size());
        // The exception may come before the entry or the target was opened, or after the entry was
        // closed, so both states are tested. Abort closes the file without throwing a second time.
        if (m_iFileOpened == reading)
            CloseFile(NULL, true);
        if (out.m_hFile != CFile::hFileNull)
            out.Abort();
        EndCallback(pCallback);
        throw;
    }
    EndCallback(pCallback);
    if (abortCode != 0)
        CZipException::Throw(abortCode, outPath);
    return ok;
}

bool CZipArchive::ExtractFile_NoComp(WORD, LPCTSTR lpszPath, bool, LPCTSTR lpszNewName, DWORD nBufSize,
                                     LPCTSTR sourcePath, DWORD realSize)
{
    const bool bf0 = IsBf0On();
    if (nBufSize == 0)
        nBufSize = zipDefaultBufSize;
    const CString source = sourcePath != NULL ? sourcePath : "";
    const CString newName = lpszNewName != NULL ? lpszNewName : "";
    const CString name = StripBf0(FileNamePart(newName.IsEmpty() ? source : newName), bf0);
    if (!IsSafeRelativeName(name, FALSE))
        return false;
    CString folder = lpszPath != NULL ? lpszPath : "";
    if (!folder.IsEmpty() && folder.Right(1) != "\\")
        folder += "\\";
    const CString target = folder + name;

    CFile in;
    // Denying writers fails when another program already has the file open for writing; the second
    // try accepts that sharing.
    if (!in.Open(source, CFile::modeRead | CFile::shareDenyWrite) &&
        !in.Open(source, CFile::modeRead | CFile::shareDenyNone))
        return false;
    const ULONGLONG total = in.GetLength();
    if (bf0 && Bf0PlainLength(total, realSize) < 0)
        return false;
    CZipActionCallback* pCallback = BeginCallback(cbExtract, source, target, total);
    CFile out;
    if (!OpenTarget(out, target, m_bAppendOnExtract)) {
        EndCallback(pCallback);
        return false;
    }
    std::vector<BYTE> buffer(nBufSize);
    int abortCode = 0;
    try {
        std::unique_ptr<CBf0Writer> pBf0(bf0 ? new CBf0Writer(m_csEntryKey, out, realSize, DropsPadding(name, realSize)) : NULL);
        ULONGLONG done = 0;
        for (;;) {
            const UINT n = in.Read(buffer.data(), nBufSize);
            // The loop runs to the end of the file; total serves only the length check, the
            // progress and the choice of abort code.
            if (n == 0)
                break;
            if (pBf0)
                pBf0->Add(buffer.data(), n);
            else
                out.Write(buffer.data(), n);
            done += n;
            if (pCallback != NULL && !pCallback->AddActionBytes(n)) {
                abortCode = done < total ? CZipException::abortedAction : CZipException::abortedSafely;
                break;
            }
        }
        if (pBf0)
            pBf0->Finish();
        SecureZeroMemory(buffer.data(), buffer.size());
        out.Close();
        in.Close();
    } catch (...) {
        SecureZeroMemory(buffer.data(), buffer.size());
        out.Abort();
        in.Abort();
        EndCallback(pCallback);
        throw;
    }
    EndCallback(pCallback);
    if (abortCode != 0)
        CZipException::Throw(abortCode, target);
    return true;
}

}  // namespace extractor
