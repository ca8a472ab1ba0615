#include "CZipArchiveEx.h"

#include "CBackupManager.h"
#include "CProjectDataManager.h"
#include "FileFunctions.h"

namespace extractor {

bool CZipArchiveEx::ExtractFile(WORD uIndex, LPCTSTR folder, bool bFullPath, LPCTSTR newName, LPCTSTR archiveName,
                                DWORD realSize, DWORD bufSize)
{
    if (m_iMode == modeZip)
        return CZipArchive::ExtractFile(uIndex, folder, bFullPath, newName, bufSize, realSize);
    if (m_iMode != modeCD)
        return true;

    // The disc path only locates the source; the output keeps the caller's
    // name, so every part of a split file lands on the same target.
    CCDObject object;
    CString sourceName;
    if (theBackupManager.m_CDTOCItemManager.GetObject(object, uIndex))
        sourceName = object.m_strDiscPath;
    const CString member = archiveName != NULL ? archiveName : "";
    const CString local = theProjectManager.GetMemberFile(member, sourceName, FALSE);
    if (local.IsEmpty())
        return false;
    CString name = newName != NULL && *newName ? CString(newName) : FileNamePart(member);
    return ExtractFile_NoComp(uIndex, folder, bFullPath, name, bufSize, local, realSize);
}

bool CZipArchiveEx::GetFileInfo(CZipFileHeader& out, WORD uIndex)
{
    if (m_iMode == modeCD)
        return theBackupManager.m_CDTOCItemManager.GetFileInfo(out, uIndex) != FALSE;
    return ::CZipArchive::GetFileInfo(out, uIndex);
}

}  // namespace extractor
