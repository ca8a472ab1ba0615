#include "CDataMainFiles.h"

#include "CFileInfo.h"
#include "CGlobals.h"
#include "CTraceScope.h"
#include "FileFunctions.h"

CDataMainFiles::CDataMainFiles()
{
}

CDataMainFiles::~CDataMainFiles()
{
}

int CDataMainFiles::BuildSelectedItems()
{
    CTraceScope scope(theGlobals.m_pLogger, "CDataMainFiles::BuildSelectedItems");
    CDataBase::ClearAll();
    return 0;
}

int CDataMainFiles::ClearAll()
{
    CDataBase::ClearAll();
    return 0;
}

int CDataMainFiles::AddMainFile(CString strPath, CString strName)
{
    CFileInfo info;
    int result = AddFile(strPath, &info, FALSE, kTypeMainFile);
    if (result == 6)
        return 6;
    if (result != 0)
        return 9;
    CObjectInfo* pObject = new CObjectInfo;
    pObject->SetSourcePath(strPath);
    pObject->m_bDirectory = info.IsDirectory() ? 1 : 0;
    pObject->SetFileSize(pObject->m_bDirectory ? 0 : info.m_nSize, 0, 0);
    pObject->SetArchivePath(strName.IsEmpty() ? FileNamePart(strPath) : strName);
    pObject->m_nItemType = kTypeMainFile;
    m_arrItems.Add(pObject);
    return 0;
}
