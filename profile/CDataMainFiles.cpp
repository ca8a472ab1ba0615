/*
 * Makes item records for files the program itself puts into the archive, one per AddMainFile call;
 * BuildSelectedItems gathers nothing and just runs the base class's clearing.
 */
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
    CObjectInfo* pObject = NULL;
    int result = NewFileRecord(strPath, kTypeMainFile, FALSE, &pObject);
    // Any other code goes back unchanged, before the record pointer is used or anything joins the
    // list.
    if (result != 0)
        return result;
    // Control files keep no time or attributes of their own.
    pObject->m_tLastWrite = 0;
    pObject->m_dwAttributes = 0;
    pObject->SetArchivePath(strName.IsEmpty() ? FileNamePart(strPath) : strName);
    m_arrItems.Add(pObject);
    return 0;
}
