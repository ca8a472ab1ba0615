#include "CZipStorage.h"

void CZipStorage::Open_NoComp(CString, int, ULONGLONG)
{
    m_uCopyBytesInVolume = 0;
    m_iCopyFilesInVolume = 0;
}

int CZipStorage::AccountFile_NoComp(ULONGLONG size, CString)
{
    m_uCopyBytesInVolume += size;
    m_uCopyLastFileSize = size;
    m_iCopyFilesInVolume++;
    return 0;
}

void CZipStorage::NextVolume_NoComp(int, CString)
{
    m_uCopyBytesInVolume = 0;
}

ULONGLONG CZipStorage::GetFreeInVolume_NoComp() const
{
    return 0;
}

void CZipStorage::Reset_NoComp()
{
    m_iCopyVolumeNumber = -1;
    m_uCopyBytesInVolume = 0;
    m_uCopyLastFileSize = 0;
    m_iCopyFilesInVolume = 0;
}
