// The file filtering rules of My Folders for the current job: one rule per
// folder (or one for every folder), edited in place in the job's rule map,
// so neither OK nor Cancel undoes anything. Rules can be copied from a saved
// job and moved through rule files (*.kfl, the map as the class library's
// archive writes it).
#pragma once
#include <afxwin.h>

#include <functional>

#include "CHListBox.h"

class CFileFiltersObj;

class CDlg_FileFilters : public CDialog
{
public:
    static const char kHelpTopic[];

    explicit CDlg_FileFilters(CWnd* pParent = NULL);

    CString m_csCurrentFolder;  // offered by the add dialog; set by the caller
    CString m_csFolderToAdd;    // a rule made (or found) at start; may be empty
    // The rules edited; the current job's map unless the caller says otherwise.
    CMapStringToOb* m_pRules;

    CHListBox m_lstRules;       // 2102, the rule as item data
    CString m_csExcludeMasks;   // 2179
    CString m_csIncludeMasks;   // 2180
    int m_nMode;                // radio group 2016 (0) / 2017 (1)
    BOOL m_bFlag;               // 2233

    void FillRuleList();
    void EnableRuleControls();
    BOOL CopyRulesFromJob(const CString& jobName);
    // Writes every rule into the file; FALSE (after telling the user) when it
    // cannot be written. An old file is replaced only by a complete new one.
    BOOL ExportRuleFile(const CString& path);
    // Reads the file and, when it holds rules, replaces the current ones
    // (asking first when there are any); FALSE when nothing changed.
    BOOL ImportRuleFile(const CString& path);
    void ExportRules();
    void ImportRules();

    // The rule file itself. LoadRuleFile fills rules (which it expects empty)
    // and reports a file that cannot be opened or read to the user; on FALSE
    // the map is left empty.
    static BOOL SaveRuleFile(const CString& path, CMapStringToOb& rules);
    static BOOL LoadRuleFile(const CString& path, CMapStringToOb& rules);
    static void DeleteRules(CMapStringToOb& rules);

    // Shows the copy menu and returns the chosen command (0 for none); tests
    // choose instead of the user.
    static std::function<UINT(CMenu* pPopup, CPoint pt, CWnd* pOwner)> s_fnTrackMenu;
    // Opens the Preferences at the Auto Exclude page; the application installs it.
    static std::function<void(CWnd* pOwner)> s_fnAutoExcludeSettings;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    afx_msg void OnSelChangeRules();
    afx_msg void OnRuleChanged();
    afx_msg void OnAddRule();
    afx_msg void OnDeleteRule();
    afx_msg void OnClearRules();
    afx_msg void OnCopyRules();
    afx_msg void OnExport();
    afx_msg void OnAutoExclude();
    afx_msg void OnHelp();
    afx_msg void OnNothing();
    afx_msg BOOL OnHelpInfo(HELPINFO* pHelpInfo);
    DECLARE_MESSAGE_MAP()

    int FindLine(const CString& text) const;  // exact match; -1 when none
    CFileFiltersObj* SelectedRule(int* pLine = NULL) const;
    void ResetEditValues();
    void ShowEditValues();  // members into the controls, without storing back
    void AddRuleLine(const CString& key);
    void ReplaceRules(CMapStringToOb& from);

    BOOL m_bShowing;  // the dialog itself is filling its controls
};
