/*
 * Shows the introduction of the item pages, with three link buttons that open local tutorials or a
 * help topic. OnInitDialog styles the buttons and sets the anchors, and in the restore stub it
 * then hides every control. The click handlers keep no state and only pass a fixed relative path
 * on.
 */
#include "CKPage_ItemIntro.h"

#include "CColorScheme.h"
#include "CGlobals.h"
#include "CWizardHost.h"
#include "resource.h"

namespace {

const int kLinkImage = 57;

}  // namespace

BEGIN_MESSAGE_MAP(CKPage_ItemIntro, CKPageItem)
    ON_BN_CLICKED(IDC_ITEM_HELP, &CKPage_ItemIntro::OnHelp)
    ON_BN_CLICKED(IDC_ITEM_BACKUP_TUTORIAL, &CKPage_ItemIntro::OnBackupTutorial)
    ON_BN_CLICKED(IDC_ITEM_RESTORE_TUTORIAL, &CKPage_ItemIntro::OnRestoreTutorial)
END_MESSAGE_MAP()

CKPage_ItemIntro::CKPage_ItemIntro()
    : CKPageItem(IDD_ITEM_INTRO, IDS_ITEM_TUTORIALS, "CKPage_ItemIntro", KItemSelection::None, 0, -1)
{
}

void CKPage_ItemIntro::DoDataExchange(CDataExchange* pDX)
{
    CKPageItem::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_ITEM_BACKUP_TUTORIAL, m_btnBackupTutorial);
    DDX_Control(pDX, IDC_ITEM_RESTORE_TUTORIAL, m_btnRestoreTutorial);
    DDX_Control(pDX, IDC_ITEM_HELP, m_btnHelp);
}

BOOL CKPage_ItemIntro::OnInitDialog()
{
    CKPageItem::OnInitDialog();
    // The base call above has attached the three buttons through DoDataExchange; before it they
    // have no window to style.
    for (CImageButton* pButton : {&m_btnBackupTutorial, &m_btnRestoreTutorial, &m_btnHelp})
        theGlobals.StyleLinkButton(pButton, kLinkImage, (COLORREF)-1, theColors.GetColor(1));
    // They move right by half the growth and keep their size.
    for (UINT nID : {IDC_ITEM_TEXT, IDC_ITEM_LINKS_TEXT, IDC_ITEM_BACKUP_TUTORIAL, IDC_ITEM_RESTORE_TUTORIAL,
                     IDC_ITEM_HELP})
        if (CWnd* pCtrl = GetDlgItem(nID))
            AddAnchor(pCtrl->m_hWnd, ANCHOR_TOP_CENTER, ANCHOR_NONE);
    // The stub's introduction is an empty page: it has no tutorials or help.
    if (IsRestoreStubWizard()) {
        // Walks the page's direct child windows in sibling order. They are hidden, not destroyed,
        // so the button members stay attached to their windows.
        for (CWnd* pChild = GetWindow(GW_CHILD); pChild != NULL; pChild = pChild->GetWindow(GW_HWNDNEXT))
            pChild->ShowWindow(SW_HIDE);
    }
    return TRUE;
}

void CKPage_ItemIntro::OnHelp()
{
    // The topic is given in URL form: "%20" stands for a space and the separators are forward
    // slashes, unlike the tutorial paths below.
    ShowHelpTopic("help/Backup/what%20to%20backup/data.htm");
}

void CKPage_ItemIntro::OnBackupTutorial()
{
    theGlobals.OpenURL(theGlobals.GetProgramFilePath("Tutorials\\t_QXR_backup.html"), FALSE);
}

void CKPage_ItemIntro::OnRestoreTutorial()
{
    theGlobals.OpenURL(theGlobals.GetProgramFilePath("Tutorials\\t_QXR_restore.html"), FALSE);
}
