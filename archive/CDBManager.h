#pragma once
#include <afx.h>

#include "CCatalogNodeArray.h"

class CZipFileHeader;

// The catalogue of a job's stored objects (index.kix). So far only what the
// plain-copy archive reads: the node list, a node by name and the header of a node.
class CDBManager : public CObject
{
public:
    CDBManager();
    ~CDBManager() override;
    CDBManager(const CDBManager&) = delete;
    CDBManager& operator=(const CDBManager&) = delete;

    int GetNodeCount() const { return static_cast<int>(m_Nodes.GetSize()); }
    CCatalogNode* GetNode(int index) const;
    // The node of that exact name (the latest when several share it), or NULL.
    CCatalogNode* FindNode(const CString& name) const;
    // FALSE without a node at index; else the header gets the node's size and
    // entry name, the file the plain-copy archive then reads.
    BOOL GetFileHeader(CZipFileHeader& header, int index) const;

    CCatalogNodeArray m_Nodes;
};
