// The run-script engine: turns the command text of an unattended run into
// the live job of the backup engine. Switch text loads the saved job that
// "-job" names; a run script (XML, root <Backup>) names a saved job or
// writes its own job, media, data selection and settings into the live job.
// Errors of the script and the switch road are codes 200-227: the parsing
// throws a CKException with the code, ParseCommandline turns it into the
// code and its report text.
#pragma once
#include <afx.h>

#include <functional>

#include "CXmlDocument.h"

class CProjectDataManager;

class CKRSEngine
{
public:
    enum Mode { kModeNone = -1, kModeScript = 0, kModeSwitches = 1 };

    CKRSEngine();
    virtual ~CKRSEngine();

    CKRSEngine(const CKRSEngine&) = delete;
    CKRSEngine& operator=(const CKRSEngine&) = delete;

    void Reset();
    // An existing file or folder (quotes removed) is a run script; any other
    // text is switches. Only unattended runs come here, so -e is implied.
    void SetCommandLine(CString text);
    void SetFilename(CString name);
    // 0 when the run is ready, else the error code with its report in message.
    int ParseCommandline(CString& message);
    BOOL ParseSwitches();
    // FALSE when the script names a saved job (the engine is then in switch mode).
    BOOL ParseKRSFile();
    void Parse_Main();
    void Parse_Media();
    void Parse_Data();
    void Parse_Settings();
    void ApplySwitches();

    BOOL IsScriptDefinedJob() const;
    BOOL IsVerify() const;
    BOOL IsShowLogFile() const;
    BOOL IsExitAfterRun() const;
    BOOL IsShutdownComputer() const;
    // Whether a script-defined job selects a "My Profile" item of the data
    // tree (item type, item text; guid for an Outlook Express identity).
    BOOL IsScriptItemSelected(int type, const CString& text, const CString& guid = CString()) const;
    // The elements a script-defined job names of one kind, as the script
    // gives them: Outlook profiles (3), Outlook Express identities (17),
    // the Eudora (28) and MSN (64) user, My Documents (84), and the playlist
    // files (85) and programs (kProgramElements) that no handler took.
    enum { kProgramElements = 69 };
    void GetScriptElements(int type, CStringArray& names) const;

    BOOL m_bExecute;
    BOOL m_bExitAfterRun;
    BOOL m_bShowLogFile;
    BOOL m_bValidate;
    CString m_strJobName;
    BOOL m_bBackupType1;
    BOOL m_bBackupType2;
    BOOL m_bBackupType3;
    BOOL m_bShutdown;
    CString m_strFileName;
    CString m_strCommandLine;
    int m_nMode;
    CXmlDocument m_Xml;
    int m_nType;
    BOOL m_bHideMonitor;
    BOOL m_bVerify;
    int m_nTimeToBackup;
    BOOL m_bShowLog;
    BOOL m_bFonts;
    BOOL m_bDesktop;
    BOOL m_bRegistry;
    BOOL m_bWinSettings;
    BOOL m_bIESettings;
    BOOL m_bMediaPlaylist;
    BOOL m_bMyDocuments;
    BOOL m_bFavorites;
    BOOL m_bWab;
    CStringArray m_arrIdentityNames;
    CStringArray m_arrIdentityGuids;
    CStringArray m_arrOutlookProfiles;
    CString m_strMsnUser;
    CString m_strEudoraUser;
    BOOL m_bAllOutlookProfiles;
    BOOL m_bAllIdentities;
    // Named by the script while this program has no handler for them.
    CStringArray m_arrUnhandledPlaylists;
    CStringArray m_arrUnhandledPrograms;

    // The process command line that switch mode reads; unset: the real one.
    std::function<CString()> m_fnProcessCommandLine;
    // The handlers' lists, set by the handlers once they exist. A script that
    // names playlists or programs while its handler is missing is refused.
    std::function<CStringList*()> m_fnPlaylistFiles;
    std::function<void(const CString&)> m_fnAddProgramName;

private:
    CProjectDataManager& Job() const;
    void ResetSwitchOptions();
    // The answer of a query in switch mode, script mode and no mode.
    BOOL ByMode(BOOL bSwitches, BOOL bScript, BOOL bNone) const;
    void ParseMyProfile();
    void ParseRegistryItem(BOOL& bWhole, BOOL& bKeys);
    void ParseMyFolders();
    void ParseMyPrograms();
    // Find the next child of that name and enter it; code when it is missing.
    void EnterChild(const char* name, int code);
    void Leave();
    // Readers of the next child of that name: FALSE when there is none.
    BOOL ReadText(const char* name, CString& value);
    BOOL ReadInt(const char* name, int& value);   // 205 when not a number
    BOOL ReadBool(const char* name, BOOL& value); // 206; empty text leaves it
    CString ChildXml() const;
};

// Throws a CKException of the code with the detail (the offending element).
void ThrowRunScriptError(int code, CString detail);

enum { kScriptRead = 0, kScriptUnreadable = 1, kScriptNotConvertible = 2 };
// A run script's text in the process code page. UTF-16 (by its byte-order
// mark) and UTF-8 (by its mark, or because its bytes are UTF-8 and not plain
// ASCII) are converted; other text is taken as it is. encoding names the
// encoding that was converted from (empty for none).
int ReadRunScriptText(const CString& path, CString& text, CString& encoding);
