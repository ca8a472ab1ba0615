/*
 * Starts a new scheduled task and edits, deletes or explores existing ones. Edit and delete both
 * go through ChooseTask, which lists the tasks afresh, offers them in a popup menu and returns the
 * full name, or an empty one when nothing was chosen. The state of those two buttons is set when
 * the page opens and changes again when the last task is deleted. Page changes and closing are
 * posted, so the button's click handler returns first.
 */
#include "CKPage_SchedTasks.h"

#include "CGlobals.h"
#include "CScheduleSettings.h"
#include "CScheduledTask.h"
#include "resource.h"

namespace {

// A menu command is this base plus the index of the task, so 5202 means tasks[2].
const UINT kFirstTaskCommand = 5200;
// When set, it is called with the menu handle in place of showing the menu, and must return a
// command number as TrackPopupMenu would.
TaskMenuChooser g_chooser;

// Cuts a bitmap of three pictures side by side into an image list: a strip 657 pixels wide gives
// images of 219. Returns NULL when the bitmap or the list cannot be made; the caller must destroy
// the list.
HIMAGELIST LoadStrip(UINT nBitmapID)
{
    HBITMAP hBitmap = static_cast<HBITMAP>(
        ::LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCEA(nBitmapID), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (hBitmap == NULL)
        return NULL;
    BITMAP bm;
    ::GetObjectA(hBitmap, sizeof(bm), &bm);
    // ImageList_Add copies the picture, so the bitmap can be deleted afterwards.
    HIMAGELIST hList = ImageList_Create(bm.bmWidth / 3, bm.bmHeight, ILC_COLORDDB, 1, 1);
    if (hList != NULL)
        ImageList_Add(hList, hBitmap, NULL);
    ::DeleteObject(hBitmap);
    return hList;
}

}  // namespace

// Returns the former chooser so that the caller can put it back; NULL restores the popup menu.
TaskMenuChooser SetTaskMenuChooser(TaskMenuChooser chooser)
{
    TaskMenuChooser previous = g_chooser;
    g_chooser = chooser;
    return previous;
}

BEGIN_MESSAGE_MAP(CKPage_SchedTasks, CKPage_SchedBase)
    ON_WM_DESTROY()
    ON_BN_CLICKED(IDC_SCHED_NEW, &CKPage_SchedTasks::OnNewTask)
    ON_BN_CLICKED(IDC_SCHED_DELETE, &CKPage_SchedTasks::OnDeleteTask)
    ON_BN_CLICKED(IDC_SCHED_EXPLORE, &CKPage_SchedTasks::OnExplore)
    ON_BN_CLICKED(IDC_SCHED_CLOSE, &CKPage_SchedTasks::OnCloseWizard)
    ON_BN_CLICKED(IDC_SCHED_EDIT, &CKPage_SchedTasks::OnEditTask)
END_MESSAGE_MAP()

CKPage_SchedTasks::CKPage_SchedTasks() : CKPage_SchedBase(IDD_SCHED_TASKS), m_hNewImages(NULL), m_hDeleteImages(NULL)
{
}

void CKPage_SchedTasks::DoDataExchange(CDataExchange* pDX)
{
    CKPage_SchedBase::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SCHED_NEW, m_btnNew);
    DDX_Control(pDX, IDC_SCHED_DELETE, m_btnDelete);
    DDX_Control(pDX, IDC_SCHED_EXPLORE, m_btnExplore);
    DDX_Control(pDX, IDC_SCHED_CLOSE, m_btnClose);
    DDX_Control(pDX, IDC_SCHED_EDIT, m_btnEdit);
}

BOOL CKPage_SchedTasks::OnInitDialog()
{
    CKPage_SchedBase::OnInitDialog();
    m_hNewImages = LoadStrip(IDB_SCHED_NEW);
    m_hDeleteImages = LoadStrip(IDB_SCHED_DELETE);

    // The numbers pick an image of the strip for a state. The delete button has a disabled image
    // of its own, while the new button uses image 1 for both states.
    struct Big
    {
        CImageButton* pButton;
        HIMAGELIST hImages;
        int pressed, disabled;
    } big[] = {{&m_btnNew, m_hNewImages, 1, 1}, {&m_btnDelete, m_hDeleteImages, 1, 2}};
    for (const Big& b : big) {
        CRect rc;
        // Keeps the corner from the dialog template but fixes the size at 219 by 42 pixels.
        // SetWindowPos needs the page's coordinates, hence the conversion.
        b.pButton->GetWindowRect(&rc);
        ScreenToClient(&rc);
        b.pButton->SetWindowPos(NULL, rc.left, rc.top, 219, 42, SWP_NOZORDER | SWP_NOACTIVATE);
        b.pButton->m_nBorderStyle = 3;
        b.pButton->m_bDrawFocus = TRUE;
        // If the strip could not be loaded, the button goes on showing its text.
        if (b.hImages != NULL) {
            // The picture carries the caption.
            b.pButton->SetImageList(b.hImages);  // the image follows the state
            b.pButton->SetImagelistOrder(0, b.pressed, b.disabled, 1);
            b.pButton->m_bShowText = FALSE;
        }
        b.pButton->SetMouseCursorHand();
    }

    // These images are positions in the program's shared image list, which the page must not
    // destroy.
    struct Small
    {
        CImageButton* pButton;
        int image;
    } small[] = {{&m_btnExplore, 53}, {&m_btnClose, 6}, {&m_btnEdit, 4}};
    for (const Small& s : small) {
        if (theGlobals.m_hImageList != NULL)
            s.pButton->SetImageList(s.image, theGlobals.m_hImageList);
        s.pButton->m_nImagePos = 0;
        s.pButton->m_nTextAlign = 0;
        s.pButton->m_nBorderStyle = 1;
        s.pButton->m_bDrawFocus = TRUE;
        s.pButton->SetFaceColor(SchedSlot(2));
        s.pButton->SetFaceColorHot(SchedSlot(51));
        s.pButton->SetMouseCursorHand();
    }

    CStringArray tasks;
    theScheduleSettings.ListTasks(tasks);
    EnableTaskButtons(tasks.GetSize() > 0);
    return TRUE;
}

void CKPage_SchedTasks::EnableTaskButtons(BOOL bEnable)
{
    m_btnDelete.EnableWindow(bEnable);
    m_btnEdit.EnableWindow(bEnable);
}

// Frees only the two strips made in OnInitDialog; the cleared handles prevent a second release.
void CKPage_SchedTasks::OnDestroy()
{
    if (m_hNewImages != NULL)
        ImageList_Destroy(m_hNewImages);
    if (m_hDeleteImages != NULL)
        ImageList_Destroy(m_hDeleteImages);
    m_hNewImages = m_hDeleteImages = NULL;
    CKPage_SchedBase::OnDestroy();
}

void CKPage_SchedTasks::PaintExtra(CDC* pDC)
{
    theGlobals.DrawBitmap(IDB_SCHED_TASKS_PICTURE, pDC, 245, 200);
}

void CKPage_SchedTasks::OnNewTask()
{
    // Page 1 is the job page, which the wizard inserts right after this one.
    if (CKPropertiesPages* pHost = GetHost())
        pHost->PostMessage(WM_KPAGES_GOTOPAGE, 1, IDD_SCHED_JOB);
}

// The array is handed back to the caller as it was before any deletion, and the returned name
// keeps its prefix and extension.
CString CKPage_SchedTasks::ChooseTask(UINT nButtonID, CStringArray& tasks)
{
    theScheduleSettings.ListTasks(tasks);
    if (tasks.GetSize() == 0)
        return CString();
    CMenu menu;
    menu.CreatePopupMenu();
    const int prefix = theScheduleSettings.m_strPrefix.GetLength();
    for (INT_PTR i = 0; i < tasks.GetSize(); ++i) {
        CString name = tasks[i];
        // Only the displayed copy is shortened: with a prefix of three characters, "ABCDaily.job"
        // appears as "Daily".
        if (name.GetLength() >= 4 && name.Right(4).CompareNoCase(".job") == 0)
            name = name.Left(name.GetLength() - 4);
        // Nothing would be left to display. A skipped task still uses up its index, so the later
        // commands keep matching the array.
        if (name.GetLength() <= prefix)
            continue;
        menu.AppendMenu(MF_STRING, kFirstTaskCommand + static_cast<UINT>(i), name.Mid(prefix));
    }
    CRect rc;
    // Screen coordinates are what TrackPopupMenu expects; the menu opens at the button's upper
    // right corner.
    GetDlgItem(nButtonID)->GetWindowRect(&rc);
    const UINT command = g_chooser ? g_chooser(menu.m_hMenu)
                                   : menu.TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTBUTTON, rc.right, rc.top, this);
    // Also catches 0, the result of a menu dismissed without a choice.
    if (command < kFirstTaskCommand || command >= kFirstTaskCommand + static_cast<UINT>(tasks.GetSize()))
        return CString();
    return tasks[command - kFirstTaskCommand];
}

void CKPage_SchedTasks::OnEditTask()
{
    CStringArray tasks;
    const CString chosen = ChooseTask(IDC_SCHED_EDIT, tasks);
    if (!chosen.IsEmpty())
        EditScheduledTask(chosen);
}

void CKPage_SchedTasks::OnDeleteTask()
{
    CStringArray tasks;
    const CString chosen = ChooseTask(IDC_SCHED_DELETE, tasks);
    if (chosen.IsEmpty())
        return;
    CString text, caption;
    text.LoadString(IDS_SCHED_DELETE_ASK);
    caption.LoadString(IDS_SCHED_DELETE_CAPTION);
    if (MessageBox(text, caption, MB_ICONWARNING | MB_YESNO) != IDYES)
        return;
    // The array was filled before the deletion, so a size of 1 means that the last task is now
    // gone.
    if (theScheduleSettings.DeleteTask(chosen) && tasks.GetSize() == 1)
        EnableTaskButtons(FALSE);
}

void CKPage_SchedTasks::OnExplore()
{
    theGlobals.ExploreFolder(GetTasksFolder());
}

void CKPage_SchedTasks::OnCloseWizard()
{
    if (CKPropertiesPages* pHost = GetHost()) {
        // Posted rather than sent, because closing destroys this page and the button whose click
        // is still being handled.
        if (CWnd* pDialog = pHost->GetParent())
            pDialog->PostMessage(WM_CLOSE);
    }
}
