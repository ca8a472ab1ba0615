/*
 * Routes archive operations by m_iMode to the zip base class, to the plain-copy routines or to
 * nothing. A new object starts in zip mode, so copy mode must be set before the first operation.
 * In copy mode, headers come from the catalogue of theBackupManager and stored files from its
 * current volume.
 */
#include "CZipArchiveEx.h"

#include "CBackupManager.h"

CZipArchiveEx::CZipArchiveEx() : m_iMode(modeZip)
{
}

CZipArchiveEx::~CZipArchiveEx()
{
}

bool CZipArchiveEx::AddNewFile(CZipAddNewFileInfo& info)
{
    if (m_iMode == modeZip)
        return CZipArchive::AddNewFile(info);
    if (m_iMode == modeCopy)
        return AddNewFile_NoComp(info);
    return true;
}

bool CZipArchiveEx::ExtractFile(WORD uIndex, LPCTSTR lpszFolder, bool bFullPath, LPCTSTR lpszNewName,
                                LPCTSTR lpszStoredName, DWORD nPlainLength, DWORD nBufSize)
{
    if (m_iMode == modeZip)
        return CZipArchive::ExtractFile(uIndex, lpszFolder, bFullPath, lpszNewName, nBufSize, nPlainLength);
    if (m_iMode == modeCopy) {
        // uIndex plays no part in copy mode; the stored name picks the file inside the current
        // volume's folder.
        CString storedFile = theBackupManager.GetCurrentVolume() + "\\" + (lpszStoredName != NULL ? lpszStoredName : "");
        return ExtractFile_NoComp(lpszFolder, bFullPath, lpszNewName, nBufSize, storedFile, nPlainLength);
    }
    return true;
}

bool CZipArchiveEx::TestFile(WORD uIndex, DWORD nBufSize)
{
    if (m_iMode == modeZip)
        return CZipArchive::TestFile(uIndex, nBufSize);
    if (m_iMode == modeCopy) {
        CZipFileHeader header;
        if (!GetFileInfo(header, uIndex))
            return false;
        // Copy mode tests with a fixed 65536; nBufSize counts for zip mode only.
        return TestFile_NoComp(uIndex, header, theBackupManager.GetCurrentVolume(), 65536);
    }
    return true;
}

bool CZipArchiveEx::GetFileInfo(CZipFileHeader& header, WORD uIndex)
{
    if (m_iMode == modeZip)
        return CZipArchive::GetFileInfo(header, uIndex);
    if (m_iMode == modeCopy)
        return theBackupManager.m_DBManager.GetFileHeader(header, uIndex) != FALSE;
    // Success here leaves the header as the caller passed it.
    return true;
}

int CZipArchiveEx::GetCount(bool bOnlyFiles) const
{
    return m_iMode == modeZip ? CZipArchive::GetCount(bOnlyFiles) : 0;
}

void CZipArchiveEx::DeleteFiles(const CStringArray& names)
{
    if (m_iMode == modeZip)
        CZipArchive::DeleteFiles(names);
}

ULONGLONG CZipArchiveEx::GetWrittenSize()
{
    return m_iMode == modeZip ? CZipArchive::GetWrittenSize() : 0;
}

ULONGLONG CZipArchiveEx::GetFreeInVolume()
{
    return m_iMode == modeCopy ? m_storage.GetFreeInVolume_NoComp() : 0;
}
