#include "CDBManager.h"

#include "CZipFileHeader.h"

CDBManager::CDBManager()
{
}

CDBManager::~CDBManager()
{
}

CCatalogNode* CDBManager::GetNode(int index) const
{
    if (index < 0 || index >= GetNodeCount())
        return NULL;
    return m_Nodes.GetNode(index);
}

CCatalogNode* CDBManager::FindNode(const CString& name) const
{
    for (int i = GetNodeCount() - 1; i >= 0; --i) {
        if (m_Nodes.GetNode(i)->m_csName == name)
            return m_Nodes.GetNode(i);
    }
    return NULL;
}

BOOL CDBManager::GetFileHeader(CZipFileHeader& header, int index) const
{
    const CCatalogNode* pNode = GetNode(index);
    if (pNode == NULL)
        return FALSE;
    // The header keeps 32 bits; a bigger size is held at the top, never wrapped.
    ULONGLONG size = pNode->GetFileSize();
    header.m_uUncomprSize = size > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<DWORD>(size);
    header.SetFileName(pNode->m_csEntryName);
    return TRUE;
}
