// A scheduling step of the backup wizard, placed before the start page. On
// the way to the start page it asks whether to run the job now.
#pragma once
#include "CKPageFrame.h"

class CKPage_Schedule : public CKPageFrame
{
public:
    CKPage_Schedule();

    void OnSetActive() override;
    BOOL OnKillActive(int nNewIndex, UINT nNewTemplateID) override;

protected:
    afx_msg void OnSize(UINT nType, int cx, int cy);
    DECLARE_MESSAGE_MAP()
};
