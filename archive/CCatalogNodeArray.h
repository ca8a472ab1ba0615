#pragma once
#include <afx.h>
#include <afxcoll.h>

#include "CCatalogNode.h"

// The catalogue's nodes; the array owns them.
class CCatalogNodeArray : public CObArray
{
public:
    CCatalogNodeArray() {}
    ~CCatalogNodeArray() override { RemoveAllNodes(); }
    CCatalogNodeArray(const CCatalogNodeArray&) = delete;
    CCatalogNodeArray& operator=(const CCatalogNodeArray&) = delete;

    CCatalogNode* GetNode(INT_PTR index) const { return static_cast<CCatalogNode*>(GetAt(index)); }
    void RemoveAllNodes()
    {
        for (INT_PTR i = 0; i < GetSize(); ++i)
            delete GetNode(i);
        RemoveAll();
    }
};
