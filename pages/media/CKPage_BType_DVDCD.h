// Destination sub-page: a CD or DVD recorder, the space used on each disc,
// packet writing and erasing, and the recorder's write speeds.
#pragma once
#include "CImageButton.h"
#include "CKPageDestination.h"

class CKPage_BType_DVDCD : public CKPageDestination
{
public:
    CKPage_BType_DVDCD();

    void OnSetActive() override;
    // The fixed size applies only with the fixed-size choice.
    void UpdateSizeControls();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    afx_msg void OnSpaceType();
    afx_msg void OnOptions();
    afx_msg void OnHelp();
    DECLARE_MESSAGE_MAP()

    CImageButton m_btnHelp;
    CImageButton m_btnOptions;
    CImageButton m_btnSpeeds;
};
