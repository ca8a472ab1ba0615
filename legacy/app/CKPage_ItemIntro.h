// The first page of the items page's inner host (template 240): a picture
// on white, no controls.
#pragma once
#include "UtilityClasses.h"

namespace extractor {

class CKPage_ItemIntro : public CKPageDlg
{
public:
    CKPage_ItemIntro();
    BOOL OnInitDialog() override;

protected:
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()
};

}  // namespace extractor
