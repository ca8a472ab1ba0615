// Destination sub-page: a folder on a local disk or a network share, with a
// browse button and the volume size of a split archive.
#pragma once
#include "CImageButton.h"
#include "CKPageDestination.h"

class CKPage_BType_LocalLan : public CKPageDestination
{
public:
    CKPage_BType_LocalLan();

    // The job's split size for the size the split-size dialog accepted: the
    // archive format takes at most two billion bytes per volume.
    static unsigned __int64 CapSplitSize(unsigned __int64 nSize);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    afx_msg void OnBrowse();
    afx_msg void OnSplitSize();
    DECLARE_MESSAGE_MAP()

    CImageButton m_btnBrowse;
    CImageButton m_btnSplit;
};
