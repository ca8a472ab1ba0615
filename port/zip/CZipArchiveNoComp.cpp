#include "CZipArchive.h"

void CZipArchive::Open_NoComp(CString copyFolder, int openMode, ULONGLONG volumeSize)
{
    m_csCopyFolder = copyFolder;
    m_storage.Open_NoComp(copyFolder, openMode, volumeSize);
}

void CZipArchive::Close_NoComp()
{
    m_storage.Reset_NoComp();
}

void CZipArchive::SetVolumeSpaceCheck(int iCheck)
{
    m_iVolumeSpaceCheck = iCheck;
}

bool CZipArchive::AddNewFile_NoComp(CZipAddNewFileInfo&)
{
    return false;
}

bool CZipArchive::AddNewStream_NoComp(CZipAbstractFile&, LPCTSTR, CString&, int, int, DWORD)
{
    return false;
}

bool CZipArchive::ExtractFile_NoComp(LPCTSTR, bool, LPCTSTR, DWORD, LPCTSTR, DWORD)
{
    return false;
}

bool CZipArchive::TestFile_NoComp(WORD, CZipFileHeader&, CString, DWORD)
{
    return false;
}
