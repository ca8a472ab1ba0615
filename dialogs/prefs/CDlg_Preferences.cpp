/*
 * Builds a page host and a category tree and passes control between them and the pages.
 * OnInitDialog creates the host first, then the tree, whose items each store a page index that a
 * selection hands to SetPage. OK, Default and Reset all reach a page through GetOpenPage, which
 * returns NULL for a page without a window, so such pages are skipped. The registry is written
 * only after each opened page has accepted its input.
 */
#include "CDlg_Preferences.h"

#include "CColorScheme.h"
#include "CGlobals.h"
#include "CKPage_PrefAdvanced.h"
#include "CKPage_PrefAutoExclude.h"
#include "CKPage_PrefBackup.h"
#include "CKPage_PrefCataloging.h"
#include "CKPage_PrefDVDCD.h"
#include "CKPage_PrefEmail.h"
#include "CKPage_PrefGeneral.h"
#include "CKPage_PrefRestore.h"
#include "CKPage_PrefSounds.h"
#include "CLogger.h"
#include "CMemoryDC.h"
#include "resource.h"

// Differs from the insertion order in CreatePages, which is harmless because pages are looked up
// here by template ID and not by index. The list needs kPageCount entries: a missing one would
// become 0 and its page would be left out of OK and Reset all.
const UINT kPreferencesApplyOrder[CDlg_Preferences::kPageCount] = {
    IDD_PREF_GENERAL, IDD_PREF_BACKUP, IDD_PREF_ADVANCED, IDD_PREF_DVDCD,     IDD_PREF_RESTORE,
    IDD_PREF_EMAIL,   IDD_PREF_SOUNDS, IDD_PREF_AUTOEXCLUDE, IDD_PREF_CATALOGING,
};

namespace {

const char kPreferencesHelpTopic[] = "help/Preferences/preferences.htm";
const UINT kHostFlags = 6;
const COLORREF kHostBarColor = 0xC8C8C8;
const int kTitleOffset = 12;

COLORREF Slot(int n)
{
    return theColors.GetColor(n);
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlg_Preferences, CDialog)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_HELPINFO()
    ON_BN_CLICKED(IDC_PREF_HELP, &CDlg_Preferences::OnHelp)
    ON_BN_CLICKED(IDC_PREF_DEFAULT, &CDlg_Preferences::OnDefault)
    ON_BN_CLICKED(IDC_PREF_RESET_ALL, &CDlg_Preferences::OnResetAll)
    ON_NOTIFY(TVN_SELCHANGED, IDC_PREF_TREE, &CDlg_Preferences::OnTreeSelChanged)
    ON_MESSAGE(WM_COLORS_CHANGED, &CDlg_Preferences::OnColorsChanged)
END_MESSAGE_MAP()

CDlg_Preferences::CDlg_Preferences(CWnd* pParent) : CDialog(IDD_PREFERENCES, pParent), m_nStartPage(0)
{
}

CDlg_Preferences::~CDlg_Preferences()
{
}

void CDlg_Preferences::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDOK, m_btnOK);
    DDX_Control(pDX, IDCANCEL, m_btnCancel);
    DDX_Control(pDX, IDC_PREF_HELP, m_btnHelp);
    DDX_Control(pDX, IDC_PREF_DEFAULT, m_btnDefault);
    DDX_Control(pDX, IDC_PREF_RESET_ALL, m_btnResetAll);
}

BOOL CDlg_Preferences::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_Title.SetRectFromDlgItem(IDC_PREF_TITLE_PLACE, this, FALSE, FALSE, kTitleOffset);
    ApplyTitleColors();
    m_Title.LoadTitle(IDS_PREF_CATEGORY);
    for (CImageButton* pButton : {&m_btnOK, &m_btnCancel, &m_btnHelp, &m_btnDefault, &m_btnResetAll})
        theGlobals.StyleNavButton(pButton, -1);
    CreatePages();
    CreateTree();
    return TRUE;
}

void CDlg_Preferences::ApplyTitleColors()
{
    m_Title.SetColors(Slot(7), Slot(10), Slot(6), Slot(1));
    m_Title.SetGradientColors(Slot(11), Slot(12));
}

void CDlg_Preferences::CreatePages()
{
    m_Pages.SetBtnColors(Slot(4), Slot(5));
    CRect rc;
    if (CWnd* pPlace = GetDlgItem(IDC_PREF_PAGES_PLACE)) {
        pPlace->GetWindowRect(&rc);
        ScreenToClient(&rc);
    }
    // Without the host the dialog still opens: its window handle stays NULL, and the methods that
    // use the host later test that handle first.
    if (!m_Pages.Create(this, rc, kHostFlags, 0xFFFF)) {
        if (theGlobals.m_pLogger != NULL)
            theGlobals.m_pLogger->WriteRaw("Failed to create KPages");
        return;
    }
    m_Pages.SetControlColorBg(kHostBarColor);
    m_Pages.SetControlVisible(FALSE);
    // The row order gives each page its index, so it has to match PageIndex, whose numbers the
    // tree stores. IDD_PREF_BACKUP is the fourth row, for example, and kBackup is 3. A new page
    // needs its row, its enum value, its tree item and its entry in kPreferencesApplyOrder.
    const struct { UINT id; CKPage_PrefBase* pPage; } kPages[kPageCount] = {
        {IDD_PREF_GENERAL, new CKPage_PrefGeneral},     {IDD_PREF_SOUNDS, new CKPage_PrefSounds},
        {IDD_PREF_CATALOGING, new CKPage_PrefCataloging}, {IDD_PREF_BACKUP, new CKPage_PrefBackup},
        {IDD_PREF_RESTORE, new CKPage_PrefRestore},     {IDD_PREF_DVDCD, new CKPage_PrefDVDCD},
        {IDD_PREF_EMAIL, new CKPage_PrefEmail},         {IDD_PREF_AUTOEXCLUDE, new CKPage_PrefAutoExclude},
        {IDD_PREF_ADVANCED, new CKPage_PrefAdvanced},
    };
    for (const auto& page : kPages)
        m_Pages.InsertPage(page.id, page.pPage, KPAGE_HIDEBAR, FALSE);
    m_Pages.SetPage(m_nStartPage);
}

void CDlg_Preferences::CreateTree()
{
    CRect rc;
    if (CWnd* pPlace = GetDlgItem(IDC_PREF_TREE_PLACE)) {
        pPlace->GetWindowRect(&rc);
        ScreenToClient(&rc);
    }
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES |
                        TVS_LINESATROOT | TVS_SHOWSELALWAYS;
    if (!m_Tree.Create(style, rc, this, IDC_PREF_TREE)) {
        AfxMessageBox("Failed to create Tree Control view\n", MB_OK);
        return;
    }
    // A category tree: no check boxes.
    m_Tree.EnableCheckBoxs(FALSE);
    m_Tree.Intilize();
    auto add = [this](UINT textID, int page, HTREEITEM hParent) {
        CString text;
        text.LoadString(textID);
        HTREEITEM hItem = m_Tree.InsertItem(text, hParent, TVI_LAST);
        m_Tree.SetItemData(hItem, static_cast<DWORD_PTR>(page));
        return hItem;
    };
    HTREEITEM hGeneral = add(IDS_PREF_GENERAL, kGeneral, TVI_ROOT);
    add(IDS_PREF_SOUNDS, kSounds, hGeneral);
    HTREEITEM hBackup = add(IDS_PREF_BACKUP, kBackup, TVI_ROOT);
    add(IDS_PREF_ADVANCED, kAdvanced, hBackup);
    add(IDS_PREF_DVDCD, kDVDCD, TVI_ROOT);
    add(IDS_PREF_RESTORE, kRestore, TVI_ROOT);
    add(IDS_PREF_EMAIL, kEmail, TVI_ROOT);
    add(IDS_PREF_AUTOEXCLUDE, kAutoExclude, TVI_ROOT);
    add(IDS_PREF_CATALOGING, kCataloging, TVI_ROOT);
    m_Tree.Expand(hBackup, TVE_EXPAND);
    // Leaves no category selected; OnTreeSelChanged ignores a change to a NULL item, so the page
    // chosen by m_nStartPage stays in view.
    m_Tree.SelectItem(NULL);
}

// Goes from the template ID to the window handle and from there to the C++ object.
// FromHandlePermanent finds only objects that are really attached to a window, never a temporary
// CWnd wrapper, so the cast yields the actual page or NULL.
CKPage_PrefBase* CDlg_Preferences::GetOpenPage(UINT nTemplateID)
{
    if (m_Pages.m_hWnd == NULL)
        return NULL;
    HWND hPage = m_Pages.GetPageDlgHandle(nTemplateID);
    if (hPage == NULL)
        return NULL;
    return dynamic_cast<CKPage_PrefBase*>(CWnd::FromHandlePermanent(hPage));
}

void CDlg_Preferences::OnOK()
{
    // With all pages open, a refusal by Advanced, the third entry, comes after General and Backup
    // have written their settings in memory, and the six pages behind it are not asked. The dialog
    // stays open and the next OK starts again from General.
    for (UINT id : kPreferencesApplyOrder) {
        CKPage_PrefBase* pPage = GetOpenPage(id);
        if (pPage != NULL && !pPage->ApplySettings())
            return;
    }
    theGlobals.m_Registry.SaveRegistry();
    EndDialog(IDOK);
}

void CDlg_Preferences::OnDefault()
{
    // Without a host the ID is 0, but GetOpenPage returns NULL before it uses it.
    if (CKPage_PrefBase* pPage = GetOpenPage(m_Pages.m_hWnd != NULL ? m_Pages.GetCurrentPageDlg() : 0))
        pPage->RestoreDefaults();
}

void CDlg_Preferences::OnResetAll()
{
    // The defaults go into the settings in memory at once and Cancel does not bring the old values
    // back, hence the question.
    if (AfxMessageBox(IDS_PREF_RESET_ALL_ASK, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    for (UINT id : kPreferencesApplyOrder) {
        if (CKPage_PrefBase* pPage = GetOpenPage(id))
            pPage->RestoreDefaults();
    }
}

void CDlg_Preferences::OnHelp()
{
    theGlobals.ShowHelp(kPreferencesHelpTopic);
}

BOOL CDlg_Preferences::OnHelpInfo(HELPINFO*)
{
    OnHelp();
    return TRUE;
}

void CDlg_Preferences::OnTreeSelChanged(NMHDR* pNMHDR, LRESULT* pResult)
{
    const NMTREEVIEWA* pView = reinterpret_cast<const NMTREEVIEWA*>(pNMHDR);
    if (pView->itemNew.hItem != NULL && m_Pages.m_hWnd != NULL)
        m_Pages.SetPage(static_cast<int>(m_Tree.GetItemData(pView->itemNew.hItem)));
    *pResult = 0;
}

void CDlg_Preferences::OnPaint()
{
    // The memory DC is declared after dc, so it is destroyed first, while the DC it was built on
    // still exists.
    CPaintDC dc(this);
    CMemoryDC mem(&dc);
    CRect rc;
    GetClientRect(&rc);
    mem.FillSolidRect(&rc, Slot(1));
    m_Title.Draw(&mem);
    if (CWnd* pPlace = GetDlgItem(IDC_PREF_PAGES_PLACE)) {
        CRect frame;
        pPlace->GetWindowRect(&frame);
        ScreenToClient(&frame);
        // Moves the frame just outside the page host so that the host does not cover it. With a
        // placeholder from x 10 to 110 the box becomes 9 to 111 and its vertical lines fall on 9
        // and 110, next to the host's pixels 10 to 109.
        frame.InflateRect(1, 1);
        CPen pen(PS_SOLID, 1, Slot(10));
        CPen* pOldPen = mem.SelectObject(&pen);
        CGdiObject* pOldBrush = mem.SelectStockObject(HOLLOW_BRUSH);
        mem.Rectangle(&frame);
        // The old objects go back before pen is destroyed, because GDI must not delete a pen that
        // is still selected into a DC.
        mem.SelectObject(pOldBrush);
        mem.SelectObject(pOldPen);
    }
}

BOOL CDlg_Preferences::OnEraseBkgnd(CDC*)
{
    // Nothing is erased here: OnPaint fills the whole client area, and erasing it first would only
    // add flicker.
    return FALSE;
}

LRESULT CDlg_Preferences::OnColorsChanged(WPARAM, LPARAM)
{
    // OnPaint reads the face and frame colours afresh each time, but the title was given its
    // colours earlier and needs them again.
    ApplyTitleColors();
    if (m_Pages.m_hWnd != NULL)
        m_Pages.UpdateAllPages();
    Invalidate();
    return 0;
}
