// The address-book page (template 184): the stored book's file name, the
// choice to keep a copy of the existing book, and a look at the stored one.
#pragma once
#include "CKPage_ItemResBase.h"

namespace extractor {

class CKPage_ItemWABRes : public CKPage_ItemResBase
{
public:
    CKPage_ItemWABRes();
    BOOL OnInitDialog() override;
    void OnSetActive() override;
    void ApplyChoices() override;

protected:
    afx_msg void OnKeepCopy();
    afx_msg void OnView();
    DECLARE_MESSAGE_MAP()

    CImageButton m_btnView;
};

}  // namespace extractor
