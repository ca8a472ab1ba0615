// The My Programs page's details page (template 265): the selected program's
// name, version, home page and restore information; the information is red
// when the program file it needs is missing.
#pragma once
#include "CKPage_MyProgramsResInfo.h"

namespace extractor {

class CDataApplicationObject;

class CKPage_MyProgramsResDetails : public CKPage_MyProgramsResInfo
{
public:
    CKPage_MyProgramsResDetails();
    void SetProgram(CDataApplicationObject* pProgram);

protected:
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    DECLARE_MESSAGE_MAP()

    CDataApplicationObject* m_pProgram;
    BOOL m_bFileMissing;
};

}  // namespace extractor
