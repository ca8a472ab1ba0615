/*
 * Builds requests to add a file or a stream. The constructors with arguments first delegate to the
 * default one, then overwrite their own fields, so a new field needs its default in one place.
 */
#include "CZipAddNewFileInfo.h"

CZipAddNewFileInfo::CZipAddNewFileInfo()
    : m_bFullPath(true), m_iComprLevel(-1), m_iSmartLevel(7), m_iReplaceIndex(-1), m_nBufSize(kDefaultBufSize),
      m_pFile(NULL), m_uBytesRead(0)
{
}

CZipAddNewFileInfo::CZipAddNewFileInfo(LPCTSTR lpszFilePath, bool bFullPath) : CZipAddNewFileInfo()
{
    m_szFilePath = lpszFilePath;
    m_bFullPath = bFullPath;
}

CZipAddNewFileInfo::CZipAddNewFileInfo(LPCTSTR lpszFilePath, LPCTSTR lpszFileNameInZip) : CZipAddNewFileInfo()
{
    m_szFilePath = lpszFilePath;
    m_szFileNameInZip = lpszFileNameInZip;
}

CZipAddNewFileInfo::CZipAddNewFileInfo(CZipAbstractFile* pFile, LPCTSTR lpszFileNameInZip) : CZipAddNewFileInfo()
{
    m_pFile = pFile;
    m_szFileNameInZip = lpszFileNameInZip;
}
