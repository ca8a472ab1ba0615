// A restore page whose selection is a one-column check list that the type's
// handler fills with what the archive holds; the handler reads the ticks when
// the restore runs.
#pragma once
#include "CKPageItem.h"

class CKPageItemListRes : public CKPageItem
{
public:
    CKPageItemListRes(UINT nIDTemplate, UINT nTitleID, const char* lpszClassName, UINT nColumnID);

protected:
    BOOL OnInitDialog() override;
    BOOL IsRestorePage() const override { return TRUE; }
    void FillSelection() override;
    void AddListColumns(CCheckListCtrl& list) override;
    // The handler's fill of the list.
    virtual void FillList(HWND hList) = 0;

    UINT m_nColumnID;
};
