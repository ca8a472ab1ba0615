// What the four destination sub-pages of the media-type page share: the
// sub-page frame, the fields loaded from the job when the sub-page is shown
// and read back and checked by the job manager when it is left.
#pragma once
#include "CKPageFrame.h"

class CKPageDestination : public CKPageFrame
{
public:
    CKPageDestination(UINT nIDTemplate, UINT nTitleID, const char* lpszClassName);

    void OnSetActive() override;
    BOOL OnKillActive(int nNewIndex, UINT nNewTemplateID) override;
};
