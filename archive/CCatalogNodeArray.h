/*
 * Keeps catalogue node pointers in an MFC object array with typed access; copying is disabled
 * because two arrays would then own the same nodes.
 */
#pragma once
#include <afx.h>
#include <afxcoll.h>

class CCatalogNode;

// The catalogue's nodes; the array owns them.
class CCatalogNodeArray : public CObArray
{
public:
    CCatalogNodeArray() {}
    ~CCatalogNodeArray() override;
    CCatalogNodeArray(const CCatalogNodeArray&) = delete;
    CCatalogNodeArray& operator=(const CCatalogNodeArray&) = delete;

    CCatalogNode* GetNode(INT_PTR index) const;
    void RemoveAllNodes();
    void DeleteAt(INT_PTR index);
};
