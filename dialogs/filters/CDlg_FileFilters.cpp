/*
 * Lets the user edit a job's file filtering rules, which live as CFileFiltersObj objects in the
 * map m_pRules points to. The list shows the map's keys, and a line carries the address of its
 * rule as item data, so map, list and objects have to change together. Picking a line loads its
 * rule into the edit values; a change in a control goes through OnRuleChanged into that object.
 * Copying from a job and importing a file build a separate map and hand it to ReplaceRules, which
 * swaps the set. m_bShowing marks the dialog's own writes to the controls.
 */
#include "CDlg_FileFilters.h"

#include <afxdlgs.h>

#include <string>

#include "CBackupManager.h"
#include "CDlg_AddFilterRule.h"
#include "CFileFiltersObj.h"
#include "CGlobals.h"
#include "CLogger.h"
#include "CProjectData.h"
#include "CTraceScope.h"
#include "resource.h"

namespace {

const char kRuleFileExtension[] = ".kfl";

void Trace(int level, const CString& text)
{
    if (theGlobals.m_pLogger != NULL)
        theGlobals.m_pLogger->Log(level, text);
}

UINT DefaultTrackMenu(CMenu* pPopup, CPoint pt, CWnd* pOwner)
{
    // TPM_RETURNCMD makes the call return the chosen command id, or 0 when the menu is dismissed,
    // instead of sending WM_COMMAND to the owner. MFC declares the result as BOOL, hence the cast.
    return static_cast<UINT>(
        pPopup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, pt.x, pt.y, pOwner));
}

CString RuleFileFilter()
{
    CString name;
    name.LoadString(IDS_FILTER_FILE_TYPE);
    CString filter;
    // CFileDialog wants pairs of label and pattern parted by a bar, with two bars at the end: a
    // type name of "Rules " gives "Rules (*.kfl)|*.kfl||".
    filter.Format("%s(*.kfl)|*.kfl||", name.GetString());
    return filter;
}

}  // namespace

const char CDlg_FileFilters::kHelpTopic[] = "help/Backup/Filtering%20files/filters.htm";

std::function<UINT(CMenu*, CPoint, CWnd*)> CDlg_FileFilters::s_fnTrackMenu = DefaultTrackMenu;
std::function<void(CWnd*)> CDlg_FileFilters::s_fnAutoExcludeSettings;

// The controls that edit a rule share OnRuleChanged. EN_CHANGE also arrives when the program
// itself sets the text of an edit field, which is why that handler has to look at m_bShowing.
BEGIN_MESSAGE_MAP(CDlg_FileFilters, CDialog)
    ON_LBN_SELCHANGE(IDC_FILTERS_LIST, &CDlg_FileFilters::OnSelChangeRules)
    ON_EN_CHANGE(IDC_FILTERS_EXCLUDE, &CDlg_FileFilters::OnRuleChanged)
    ON_EN_CHANGE(IDC_FILTERS_INCLUDE, &CDlg_FileFilters::OnRuleChanged)
    ON_BN_CLICKED(IDC_FILTERS_MODE_INCLUDE, &CDlg_FileFilters::OnRuleChanged)
    ON_BN_CLICKED(IDC_FILTERS_MODE_EXCLUDE, &CDlg_FileFilters::OnRuleChanged)
    ON_BN_CLICKED(IDC_FILTERS_FLAG, &CDlg_FileFilters::OnRuleChanged)
    ON_BN_CLICKED(IDC_FILTERS_ADD, &CDlg_FileFilters::OnAddRule)
    ON_BN_CLICKED(IDC_FILTERS_DELETE, &CDlg_FileFilters::OnDeleteRule)
    ON_BN_CLICKED(IDC_FILTERS_CLEAR, &CDlg_FileFilters::OnClearRules)
    ON_BN_CLICKED(IDC_FILTERS_COPY, &CDlg_FileFilters::OnCopyRules)
    ON_BN_CLICKED(IDC_FILTERS_EXPORT, &CDlg_FileFilters::OnExport)
    ON_BN_CLICKED(IDC_FILTERS_AUTO_EXCLUDE, &CDlg_FileFilters::OnAutoExclude)
    ON_BN_CLICKED(IDC_FILTERS_HELP, &CDlg_FileFilters::OnHelp)
    ON_BN_CLICKED(IDC_FILTERS_NOTHING, &CDlg_FileFilters::OnNothing)
    ON_WM_HELPINFO()
END_MESSAGE_MAP()

CDlg_FileFilters::CDlg_FileFilters(CWnd* pParent)
    : CDialog(IDD_FILE_FILTERS, pParent),
      m_pRules(&theBackupManager.m_ProjectDataManager.m_mapFileFilters),
      m_csIncludeMasks("*.*"),
      m_nMode(CFileFiltersObj::MODE_INCLUDE),
      m_bFlag(TRUE),
      m_bShowing(FALSE)
{
}

void CDlg_FileFilters::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_FILTERS_LIST, m_lstRules);
    DDX_Text(pDX, IDC_FILTERS_EXCLUDE, m_csExcludeMasks);
    DDX_Text(pDX, IDC_FILTERS_INCLUDE, m_csIncludeMasks);
    // m_nMode is the position within the radio group and is stored in the rule unchanged, so the
    // order of the two buttons must match the values of the MODE_ constants.
    DDX_Radio(pDX, IDC_FILTERS_MODE_INCLUDE, m_nMode);
    DDX_Check(pDX, IDC_FILTERS_FLAG, m_bFlag);
}

BOOL CDlg_FileFilters::OnInitDialog()
{
    CTraceScope scope(theGlobals.m_pLogger, "CDlg_FileFilters::OnInitDialog");
    // The base call runs DoDataExchange, which attaches m_lstRules and writes the starting values
    // into the controls. The flag keeps those writes from counting as edits, and the list cannot
    // be filled before this call.
    m_bShowing = TRUE;
    CDialog::OnInitDialog();
    m_bShowing = FALSE;
    FillRuleList();
    // A folder that already has a line keeps its rule; AddRuleLine would replace it with a default
    // one.
    if (!m_csFolderToAdd.IsEmpty() && FindLine(m_csFolderToAdd) < 0)
        AddRuleLine(m_csFolderToAdd);
    return TRUE;
}

// Compares the lines one by one with CString's operator==, which heeds case, as the lookup in the
// rule map does: "C:\Data" and "c:\data" are two different rules.
int CDlg_FileFilters::FindLine(const CString& text) const
{
    const int count = m_lstRules.GetCount();
    for (int i = 0; i < count; ++i) {
        CString line;
        m_lstRules.GetText(i, line);
        if (line == text)
            return i;
    }
    return -1;
}

// Turns the item data of the selected line back into its rule. With no selection it returns NULL
// and *pLine gets the negative value from GetCurSel. The object still belongs to the map, so a
// caller that deletes it must also take out its key and its line.
CFileFiltersObj* CDlg_FileFilters::SelectedRule(int* pLine) const
{
    const int line = m_lstRules.GetCurSel();
    if (pLine != NULL)
        *pLine = line;
    if (line < 0)
        return NULL;
    return reinterpret_cast<CFileFiltersObj*>(m_lstRules.GetItemData(line));
}

// UpdateData(FALSE) sets off EN_CHANGE in the edit fields. Without the flag OnRuleChanged would
// answer halfway through and store a mix of old and new values in the selected rule.
void CDlg_FileFilters::ShowEditValues()
{
    m_bShowing = TRUE;
    UpdateData(FALSE);
    m_bShowing = FALSE;
}

// Changes the members and the controls but no rule, even when a line is still selected, because
// ShowEditValues suppresses the change handler.
void CDlg_FileFilters::ResetEditValues()
{
    m_csIncludeMasks = "*.*";
    m_csExcludeMasks.Empty();
    m_nMode = CFileFiltersObj::MODE_INCLUDE;
    m_bFlag = TRUE;
    ShowEditValues();
}

void CDlg_FileFilters::FillRuleList()
{
    m_lstRules.ResetContent();
    POSITION pos = m_pRules->GetStartPosition();
    while (pos != NULL) {
        CString key;
        CObject* pRule = NULL;
        m_pRules->GetNextAssoc(pos, key, pRule);
        // InsertString at 0 puts each key on top without sorting, so the lines end up in the
        // reverse of the map's own order.
        const int line = m_lstRules.InsertString(0, key);
        if (line >= 0)
            m_lstRules.SetItemData(line, reinterpret_cast<DWORD_PTR>(pRule));
    }
    if (m_lstRules.GetCount() > 0) {
        // SetCurSel sends no LBN_SELCHANGE, so the handler is called by hand to load the first
        // rule.
        m_lstRules.SetCurSel(0);
        OnSelChangeRules();
    }
    else
        EnableRuleControls();
}

void CDlg_FileFilters::EnableRuleControls()
{
    // Brings the members in line with the controls, except while the dialog is still filling
    // these.
    if (!m_bShowing)
        UpdateData(TRUE);
    const BOOL selected = m_lstRules.GetCurSel() >= 0;
    // The controls below are switched as a group, so the exclude field stands for all of them: if
    // it is enabled while a line is selected, nothing has to change.
    CWnd* pExclude = GetDlgItem(IDC_FILTERS_EXCLUDE);
    if (selected && pExclude != NULL && pExclude->IsWindowEnabled())
        return;
    // Add, Clear and Copy are not in this group, as they work without a selected rule.
    for (UINT id : {IDC_FILTERS_EXCLUDE, IDC_FILTERS_INCLUDE, IDC_FILTERS_MODE_INCLUDE, IDC_FILTERS_MODE_EXCLUDE,
                    IDC_FILTERS_DELETE, IDC_FILTERS_EXPORT}) {
        if (CWnd* pCtrl = GetDlgItem(id))
            pCtrl->EnableWindow(selected);
    }
}

void CDlg_FileFilters::OnSelChangeRules()
{
    if (const CFileFiltersObj* pRule = SelectedRule()) {
        m_bFlag = pRule->m_bFlag;
        m_csIncludeMasks = pRule->m_csIncludeMasks;
        m_csExcludeMasks = pRule->m_csExcludeMasks;
        // Whatever is not MODE_EXCLUDE is shown as include, so the radio group always gets a valid
        // position. The rule keeps its own value until the user edits something.
        m_nMode = pRule->m_nMode == CFileFiltersObj::MODE_EXCLUDE ? CFileFiltersObj::MODE_EXCLUDE
                                                                   : CFileFiltersObj::MODE_INCLUDE;
        ShowEditValues();
    }
    EnableRuleControls();
}

// Copies all four values into the selected rule whichever control has changed. The rule object in
// the map is written at once, so there is no later step that saves the edits.
void CDlg_FileFilters::OnRuleChanged()
{
    // Values the dialog puts into its controls are not edits of the rule.
    if (m_bShowing)
        return;
    UpdateData(TRUE);
    CFileFiltersObj* pRule = SelectedRule();
    if (pRule == NULL)
        return;
    pRule->m_csExcludeMasks = m_csExcludeMasks;
    pRule->m_csIncludeMasks = m_csIncludeMasks;
    pRule->m_nMode = m_nMode;
    pRule->m_bFlag = m_bFlag;
    EnableRuleControls();
}

// Creates a rule with default values for the key and selects it. The list line comes first: if it
// cannot be added, the map stays as it was. Callers check with FindLine beforehand so that no key
// gets two lines.
void CDlg_FileFilters::AddRuleLine(const CString& key)
{
    const int line = m_lstRules.AddString(key);
    if (line < 0)
        return;
    // The previously selected line is still current here, so the defaults must reach the controls
    // through ShowEditValues or they would overwrite that line's rule.
    ResetEditValues();
    CFileFiltersObj* pRule = new CFileFiltersObj;
    pRule->m_csIncludeMasks = m_csIncludeMasks;
    pRule->m_csExcludeMasks = m_csExcludeMasks;
    pRule->m_nMode = m_nMode;
    pRule->m_bFlag = m_bFlag;
    CObject* pOld = NULL;
    // The map does not delete its objects, so a rule already stored under this key is freed before
    // SetAt overwrites the pointer.
    if (m_pRules->Lookup(key, pOld))
        delete pOld;
    m_pRules->SetAt(key, pRule);
    m_lstRules.SetItemData(line, reinterpret_cast<DWORD_PTR>(pRule));
    m_lstRules.SetCurSel(line);
    EnableRuleControls();
}

void CDlg_FileFilters::OnAddRule()
{
    CDlg_AddFilterRule dialog(this);
    dialog.m_csCurrentFolder = m_csCurrentFolder;
    if (dialog.DoModal() != IDOK)
        return;
    CString key;
    switch (dialog.m_nChoice) {
    case CDlg_AddFilterRule::kAllFolders:
        // The rule for all folders is stored under the resource text itself, so this text serves
        // as the key in the map as well as the line in the list.
        key.LoadString(IDS_APPLY_TO_ALL_FOLDERS);
        break;
    case CDlg_AddFilterRule::kCurrentFolder:
        key = dialog.m_csCurrentFolder;
        break;
    default:
        key = dialog.m_csChosenFolder;
        break;
    }
    if (key.IsEmpty())
        return;
    if (FindLine(key) >= 0) {
        AfxMessageBox(IDS_RULE_EXISTS, MB_OK);
        return;
    }
    AddRuleLine(key);
}

void CDlg_FileFilters::OnDeleteRule()
{
    int line = -1;
    CFileFiltersObj* pRule = SelectedRule(&line);
    if (pRule != NULL) {
        CString key;
        // The key has to be read while the line still exists. Map entry and line go before the
        // object, so neither is left pointing to a deleted rule.
        m_lstRules.GetText(line, key);
        m_pRules->RemoveKey(key);
        m_lstRules.DeleteString(line);
        delete pRule;
    }
    ResetEditValues();
    EnableRuleControls();
}

// Frees the rules and then empties the map, since CMapStringToOb::RemoveAll drops the pointers
// without deleting what they point to.
void CDlg_FileFilters::DeleteRules(CMapStringToOb& rules)
{
    POSITION pos = rules.GetStartPosition();
    while (pos != NULL) {
        CString key;
        CObject* pRule = NULL;
        rules.GetNextAssoc(pos, key, pRule);
        delete pRule;
    }
    rules.RemoveAll();
}

void CDlg_FileFilters::OnClearRules()
{
    // The lines go first because their item data points to the rules deleted next.
    m_lstRules.ResetContent();
    DeleteRules(*m_pRules);
    EnableRuleControls();
}

// Moves the rules out of the given map without copying them. It must not be the map m_pRules
// points to, as OnClearRules deletes the rules there first.
void CDlg_FileFilters::ReplaceRules(CMapStringToOb& from)
{
    OnClearRules();
    POSITION pos = from.GetStartPosition();
    while (pos != NULL) {
        CString key;
        CObject* pRule = NULL;
        from.GetNextAssoc(pos, key, pRule);
        m_pRules->SetAt(key, pRule);
    }
    // The objects now belong to m_pRules; emptying the source keeps its owner from deleting them a
    // second time.
    from.RemoveAll();
    FillRuleList();
}

void CDlg_FileFilters::OnCopyRules()
{
    CMenu menu;
    if (!menu.LoadMenu(IDR_FILTERS_COPY_MENU))
        return;
    CMenu* pPopup = menu.GetSubMenu(0);
    CMenu* pJobs = pPopup != NULL ? pPopup->GetSubMenu(0) : NULL;
    if (pJobs == NULL)
        return;
    CStringArray jobs;
    theGlobals.ListFolder(jobs, CProjectDataManager::GetJobFolderPath(CString(), FALSE), "*.*", FALSE);
    for (INT_PTR i = 0; i < jobs.GetSize(); ++i) {
        // The command id carries the index of the job: for the third job i is 2, the id is
        // ID_FILTERS_JOB_FIRST + 2, and the choice below subtracts the base to get back to
        // jobs[2].
        const UINT id = ID_FILTERS_JOB_FIRST + static_cast<UINT>(i);
        // The submenu comes with an entry at position 0, which the first job takes over. With no
        // jobs it stays as it is.
        if (i == 0)
            pJobs->ModifyMenu(0, MF_BYPOSITION | MF_STRING, id, jobs[i]);
        else
            pJobs->AppendMenu(MF_STRING, id, jobs[i]);
    }
    CRect rc;
    GetDlgItem(IDC_FILTERS_COPY)->GetWindowRect(&rc);
    const UINT command = s_fnTrackMenu ? s_fnTrackMenu(pPopup, CPoint(rc.right, rc.top), this) : 0;
    if (command >= ID_FILTERS_JOB_FIRST && command < ID_FILTERS_JOB_FIRST + static_cast<UINT>(jobs.GetSize()))
        CopyRulesFromJob(jobs[command - ID_FILTERS_JOB_FIRST]);
    else if (command == ID_FILTERS_IMPORT)
        ImportRules();
}

// Loads the job before asking about overwriting, so a job that cannot be read costs the user no
// question. Returns FALSE on a failed load or a No. A job without rules leaves the current map
// empty.
BOOL CDlg_FileFilters::CopyRulesFromJob(const CString& jobName)
{
    CTraceScope scope(theGlobals.m_pLogger, "CDlg_FileFilters::CopyRulesFromJob");
    CProjectData job;
    if (job.LoadProject(CProjectDataManager::GetJobFolderPath(jobName, FALSE), FALSE) != CProjectData::kLoadOk) {
        scope.Log(CLogger::LOG_ERROR, std::string("Failed to load the rules of job ") + jobName.GetString());
        return FALSE;
    }
    if (!m_pRules->IsEmpty() && AfxMessageBox(IDS_OVERWRITE_RULES, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return FALSE;
    CMapStringToOb copies;
    POSITION pos = job.m_mapFileFilters.GetStartPosition();
    while (pos != NULL) {
        CString key;
        CObject* pRule = NULL;
        job.m_mapFileFilters.GetNextAssoc(pos, key, pRule);
        // New objects are made so that the loaded job's map and the edited one never share a rule.
        CFileFiltersObj* pCopy = new CFileFiltersObj;
        pCopy->CopyFrom(*static_cast<CFileFiltersObj*>(pRule));
        copies.SetAt(key, pCopy);
    }
    ReplaceRules(copies);
    return TRUE;
}

BOOL CDlg_FileFilters::SaveRuleFile(const CString& path, CMapStringToOb& rules)
{
    CTraceScope scope(theGlobals.m_pLogger, "CDlg_FileFilters::SaveRuleFile");
    // Written beside the old file and moved over it: a failed write keeps it.
    CString folder = path;
    // For "C:\rules\a.kfl" the last backslash is at 8 and Left(9) gives "C:\rules\". A bare file
    // name gives ".", the current folder. With the temporary file in the target's folder, the
    // final move stays on one volume, which MoveFileEx needs without MOVEFILE_COPY_ALLOWED.
    const int slash = folder.ReverseFind('\\');
    folder = slash >= 0 ? folder.Left(slash + 1) : CString(".");
    char temp[MAX_PATH] = "";
    CFile file;
    CFileException error(CFileException::genericException, -1, path);
    // With 0 as its number GetTempFileName also creates the file, so it has to be deleted when
    // opening it fails.
    if (!::GetTempFileNameA(folder, "qxf", 0, temp)) {
        error.m_lOsError = static_cast<LONG>(::GetLastError());
        error.m_cause = CFileException::OsErrorToException(error.m_lOsError);
    }
    else if (!file.Open(temp, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive, &error)) {
        ::DeleteFileA(temp);
        temp[0] = '\0';
    }
    // Both failures above end here, as the file has no handle in either case. The message names
    // the path the user chose, not the temporary file.
    if (file.m_hFile == CFile::hFileNull) {
        scope.Log(CLogger::LOG_ERROR, "Failed to save selection file");
        error.m_strFileName = path;
        error.ReportError();
        return FALSE;
    }
    try {
        CArchive ar(&file, CArchive::store);
        rules.Serialize(ar);
        // Closing the archive flushes its buffer and can still fail, so it happens inside the try.
        // The file must be closed too before it can be moved, as it was opened for exclusive use.
        ar.Close();
        file.Close();
    } catch (CException* e) {
        if (CFileException* pFileError = dynamic_cast<CFileException*>(e))
            pFileError->m_strFileName = path;
        e->ReportError();
        e->Delete();
        // Abort closes the file without throwing, and the file must be closed before it can be
        // deleted.
        file.Abort();
        ::DeleteFileA(temp);
        return FALSE;
    }
    if (!::MoveFileExA(temp, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const LONG osError = static_cast<LONG>(::GetLastError());
        ::DeleteFileA(temp);
        scope.Log(CLogger::LOG_ERROR, "Failed to save selection file");
        CFileException moveError(CFileException::OsErrorToException(osError), osError, path);
        moveError.ReportError();
        return FALSE;
    }
    return TRUE;
}

// Reads what the map's Serialize wrote, a count followed by pairs of key and rule, but object by
// object so that each can be checked on the way in.
BOOL CDlg_FileFilters::LoadRuleFile(const CString& path, CMapStringToOb& rules)
{
    CTraceScope scope(theGlobals.m_pLogger, "CDlg_FileFilters::LoadRuleFile");
    CFile file;
    CFileException error;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite, &error)) {
        scope.Log(CLogger::LOG_ERROR, "Failed to create or open %s file");
        error.m_strFileName = path;
        error.ReportError();
        return FALSE;
    }
    try {
        CArchive ar(&file, CArchive::load);
        for (DWORD_PTR n = ar.ReadCount(); n > 0; n--) {
            CString key;
            ar >> key;
            // ReadObject throws when the stored object is not of the class given here, and the
            // catch below handles that like any other bad file.
            CObject* pRule = ar.ReadObject(RUNTIME_CLASS(CFileFiltersObj));
            // Only a new rule object may follow a key: no null object and no
            // reference to a rule read before.
            if (pRule == NULL)
                AfxThrowArchiveException(CArchiveException::badIndex, path);
            POSITION pos = rules.GetStartPosition();
            while (pos != NULL) {
                CString other;
                CObject* pOther = NULL;
                rules.GetNextAssoc(pos, other, pOther);
                if (pOther == pRule)
                    AfxThrowArchiveException(CArchiveException::badIndex, path);
            }
            CObject* pOld = NULL;
            if (rules.Lookup(key, pOld))
                delete pOld;
            rules.SetAt(key, pRule);
        }
        ar.Close();
    } catch (CException* e) {
        if (CArchiveException* pArchiveError = dynamic_cast<CArchiveException*>(e))
            pArchiveError->m_strFileName = path;
        else if (CFileException* pFileError = dynamic_cast<CFileException*>(e))
            pFileError->m_strFileName = path;
        scope.Log(CLogger::LOG_ERROR, std::string("Failed to read the rule file ") + path.GetString());
        e->ReportError();
        // MFC exceptions caught by pointer must be released with Delete.
        e->Delete();
        // Frees the rules read before the failure, so the caller gets an empty map and has nothing
        // to clean up.
        DeleteRules(rules);
        return FALSE;
    }
    return TRUE;
}

BOOL CDlg_FileFilters::ExportRuleFile(const CString& path)
{
    return SaveRuleFile(path, *m_pRules);
}

BOOL CDlg_FileFilters::ImportRuleFile(const CString& path)
{
    CMapStringToOb read;
    // The file is read in full before the current rules are touched, so an unreadable or empty one
    // changes nothing and raises no overwrite question.
    if (!LoadRuleFile(path, read) || read.IsEmpty())
        return FALSE;
    if (!m_pRules->IsEmpty() && AfxMessageBox(IDS_OVERWRITE_RULES, MB_YESNO | MB_ICONQUESTION) != IDYES) {
        // After a No the rules just read still belong to this function and have to be freed.
        DeleteRules(read);
        return FALSE;
    }
    ReplaceRules(read);
    return TRUE;
}

void CDlg_FileFilters::ExportRules()
{
    CFileDialog dialog(FALSE, kRuleFileExtension, NULL, OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY,
                       RuleFileFilter(), AfxGetMainWnd());
    if (dialog.DoModal() == IDOK)
        ExportRuleFile(dialog.GetPathName());
}

void CDlg_FileFilters::ImportRules()
{
    CFileDialog dialog(TRUE, kRuleFileExtension, NULL, OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY,
                       RuleFileFilter(), AfxGetMainWnd());
    if (dialog.DoModal() == IDOK)
        ImportRuleFile(dialog.GetPathName());
}

void CDlg_FileFilters::OnExport()
{
    ExportRules();
}

void CDlg_FileFilters::OnAutoExclude()
{
    // The hook is empty until the application sets it; until then the button only writes a log
    // line.
    if (s_fnAutoExcludeSettings)
        s_fnAutoExcludeSettings(this);
    else
        Trace(CLogger::LOG_INFO, "Preferences are not available in this build");
}

void CDlg_FileFilters::OnHelp()
{
    theGlobals.ShowHelp(kHelpTopic);
}

void CDlg_FileFilters::OnNothing() {}

BOOL CDlg_FileFilters::OnHelpInfo(HELPINFO*)
{
    OnHelp();
    return TRUE;
}
