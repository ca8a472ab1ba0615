// The backup wizard's "Where to backup" step: the job's media type chosen by
// four radio buttons, the destination sub-page of that type below them, and
// the self-extracting-archive option.
//
// The checked radio and the shown sub-page always agree: when the shown
// sub-page refuses to be left, the radio goes back to it. A tape job (a type
// only a run script sets) shows neither and keeps its type.
#pragma once
#include "CKPageFrame.h"
#include "CStaticTitle.h"

class CKPage_MediaType : public CKPageFrame
{
public:
    // Index of the radio buttons and of the sub-pages.
    enum { kLocalLan, kRemovable, kFTP, kDVDCD, kTape };

    CKPage_MediaType();

    void OnSetActive() override;
    BOOL OnKillActive(int nNewIndex, UINT nNewTemplateID) override;

    // The media-type index of the shown destination sub-page; -1 when none is.
    int GetShownIndex();

protected:
    BOOL HasInnerHost() const override { return TRUE; }
    void InsertSubPages(CKPropertiesPages& host) override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    afx_msg void OnMediaType();
    DECLARE_MESSAGE_MAP()

    // Shows the sub-page of the checked radio (or of the job's type).
    void ApplyChoice();
    void ArmPrevious();
    void CheckRadio(int nIndex);

    int m_nMediaType;
    BOOL m_bSelfExtracting;
    CStaticTitle m_title;
    BOOL m_bApplying;
};
