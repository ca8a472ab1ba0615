// The My Programs page's hint page (template 266): a caption panel over the
// page and the text asking for a program to be selected.
#pragma once
#include "UtilityClasses.h"

namespace extractor {

class CKPage_MyProgramsResInfo : public CKPageDlg
{
public:
    CKPage_MyProgramsResInfo(UINT nTemplate = 266);
    BOOL OnInitDialog() override;

protected:
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

    CGradientBandPanel m_Panel;
};

}  // namespace extractor
