// The disc tests' fixture: a job that writes to the stand-in recorder
// (PRIMOSDK.dll), whose unit file the tests rewrite between steps, and the
// helpers that find and read the dialogs of a burn. The stand-in burns into
// a folder that the prefix shows as drive K:, a CD-ROM drive of the prefix.
#pragma once
#include <afxwin.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "BackupOracle.h"
#include "CBackupManager.h"
#include "CDlg_CDCopy_Rodod.h"
#include "CRododEngine.h"
#include "EngineRunWindow.h"
#include "EngineTestFixture.h"
#include "FileFunctions.h"
#include "TestSupport.h"
#include "resource.h"

namespace disctest {

inline constexpr char kLetter[] = "K:";
inline constexpr char kDialogCaption[] = "Writing to CD/DVD";

// Answers every box and dialog through a callback, on whatever thread asks.
class PromptScript : public CPromptHandler
{
public:
    PromptScript() : m_pPrevious(AfxSetPromptHandler(this)) {}
    ~PromptScript() override { AfxSetPromptHandler(m_pPrevious); }

    int Prompt(const AFX_PROMPT& prompt) override
    {
        // The run asks for each disc; the test says when another one is in.
        if (prompt.kind == AFX_PROMPT::dialog && prompt.nIDTemplate == IDD_INSERT_DISK)
            return m_onInsertDisk ? m_onInsertDisk() : IDOK;
        std::string text = prompt.lpszText != NULL ? prompt.lpszText : "";
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_seen.push_back(prompt.kind == AFX_PROMPT::dialog ? "dialog " + std::to_string(prompt.nIDTemplate)
                                                               : text);
        }
        if (m_answer)
            return m_answer(prompt, text);
        ADD_FAILURE() << "unexpected prompt: " << text;
        return prompt.kind == AFX_PROMPT::dialog ? IDCANCEL : AfxPromptCancelAnswer(prompt.nType);
    }
    std::vector<std::string> Seen()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_seen;
    }

    std::function<int(const AFX_PROMPT&, const std::string&)> m_answer;
    std::function<int()> m_onInsertDisk;

private:
    CPromptHandler* m_pPrevious;
    std::mutex m_mutex;
    std::vector<std::string> m_seen;
};

inline std::string Ini(const CString& path, const char* section, const char* key)
{
    char buf[512] = "";
    GetPrivateProfileStringA(section, key, "", buf, sizeof(buf), path);
    return buf;
}

struct DialogSearch
{
    const char* caption;
    HWND found;
};

inline BOOL CALLBACK FindDialogProc(HWND h, LPARAM lp)
{
    DialogSearch* pSearch = reinterpret_cast<DialogSearch*>(lp);
    DWORD pid = 0;
    GetWindowThreadProcessId(h, &pid);
    char caption[128] = "";
    GetWindowTextA(h, caption, sizeof(caption));
    if (pid == GetCurrentProcessId() && strcmp(caption, pSearch->caption) == 0 && IsWindowVisible(h)) {
        pSearch->found = h;
        return FALSE;
    }
    return TRUE;
}

// The visible window of this process with that caption, or NULL.
inline HWND FindDialog(const char* caption)
{
    DialogSearch search = {caption, NULL};
    EnumWindows(FindDialogProc, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The write dialog of this process, or NULL.
inline HWND FindWriteDialog()
{
    return FindDialog(kDialogCaption);
}

inline std::string ControlText(HWND hDlg, int id)
{
    char buf[512] = "";
    GetDlgItemTextA(hDlg, id, buf, sizeof(buf));
    return buf;
}

// Pumps the test thread until the condition holds; FALSE after ms.
inline bool PumpUntil(const std::function<bool()>& done, DWORD ms = 30000)
{
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > ms)
            return false;
        qxtest::PumpMessages(5);
    }
    return true;
}

class DiscWriteTest : public EngineTestFixture
{
protected:
    void SetUp() override
    {
        EngineTestFixture::SetUp();
        CMRegistryData& settings = theGlobals.m_Registry;
        m_nCataloging = settings.EnableCataloging;
        m_nAutoExclude = settings.AutoExclude;
        m_nImportSessions = settings.CDWXP_ImportSessions;
        m_nJoliet = settings.CDWXP_IncludeJoliet;
        m_nCache = settings.CDWXP_CacheImage;
        m_nFinalize = settings.CDWXP_FinalizeDisc;
        settings.CDWXP_FinalizeDisc = 1;
        settings.EnableCataloging = 0;
        settings.AutoExclude = 0;
        settings.CDWXP_ImportSessions = 0;
        settings.CDWXP_IncludeJoliet = 1;
        settings.CDWXP_CacheImage = 1;

        m_config = Folder() + "\\primosdk.ini";
        m_record = m_config + ".image";
        // The prefix shows this folder as drive K: (tools/lib.sh).
        m_disc = "C:\\qxdiscs\\k";
        CreateDirectoryA("C:\\qxdiscs", NULL);
        CreateDirectoryA(m_disc, NULL);
        theGlobals.DeleteFolderContents(m_disc, TRUE, TRUE);
        SetEnvironmentVariableA("QX_PRIMOSDK_CONFIG", m_config);
        m_unit = {{"Host", "1"},        {"Id", "0"},       {"Type", "516"},        {"Medium", "516"},
                  {"Kind", "516"},      {"Erasable", "1"}, {"Free", "2295104"},    {"Used", "0"},
                  {"Sessions", "0"},    {"Disc", "1"},     {"Speeds", "400,800"}, {"Description", "Stand-in"}};
        m_sdk = {{"Units", "K,C2"}, {"SectorsPerPoll", "400"}};
        WriteConfig();
        CRododEngine& cd = theBackupManager.m_CDEngine;
        theBackupManager.ReleaseCDEngine();
        cd.m_nTimerPeriod = 5;
        cd.m_nStartDelay = 0;
        cd.m_nReadyPoll = 1;
        CDlg_CDCopy_Rodod::s_nReloadWait = 0;
        CDlg_CDCopy_Rodod::s_nEjectWait = 0;

        NewLocalJob("DiscRoad", Out(), "road.qxr");
        CProjectDataManager& job = Job();
        job.m_csDescription = "Disc road";
        job.m_nMediaType = CProjectData::MEDIA_DVDCD;
        job.m_nDiscUnitIndex = 0;
        job.m_bDiscErase = FALSE;
        job.m_bDiscPacketWriting = FALSE;
        job.m_nDiscSpaceType = 0;
        m_src = Folder() + "\\Src";
    }

    void TearDown() override
    {
        ResetEngineRun();
        theBackupManager.ReleaseCDEngine();
        for (INT_PTR i = 0; i < theBackupManager.m_arrCDUnits.GetSize(); ++i)
            delete theBackupManager.m_arrCDUnits[i];
        theBackupManager.m_arrCDUnits.RemoveAll();
        theGlobals.DeleteFolderContents(m_disc, TRUE, TRUE);
        SetEnvironmentVariableA("QX_PRIMOSDK_CONFIG", NULL);
        CMRegistryData& settings = theGlobals.m_Registry;
        settings.EnableCataloging = m_nCataloging;
        settings.AutoExclude = m_nAutoExclude;
        settings.CDWXP_ImportSessions = m_nImportSessions;
        settings.CDWXP_IncludeJoliet = m_nJoliet;
        settings.CDWXP_CacheImage = m_nCache;
        settings.CDWXP_FinalizeDisc = m_nFinalize;
        EngineTestFixture::TearDown();
    }

    // The unit file: [SDK], unit K (the recorder) and C2 (a reader without
    // a letter, to show that only recorders are listed).
    void WriteConfig()
    {
        std::string text = "[SDK]\r\n";
        for (const auto& kv : m_sdk)
            text += kv.first + "=" + kv.second + "\r\n";
        text += "[Unit K]\r\nFolder=" + std::string(m_disc.GetString()) + "\r\n";
        for (const auto& kv : m_unit)
            text += kv.first + "=" + kv.second + "\r\n";
        text += "[Unit C2]\r\nLetter=-\r\nHost=0\r\nId=3\r\nType=517\r\nDescription=Reader\r\n";
        text += m_moreUnits;
        qxtest::WriteFileBytes(m_config.GetString(), text);
        // The stand-in notices a change by the file's time.
        HANDLE h = CreateFileA(m_config, GENERIC_WRITE, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
        if (h != INVALID_HANDLE_VALUE) {
            FILETIME ft;
            GetSystemTimeAsFileTime(&ft);
            ULARGE_INTEGER t = {{ft.dwLowDateTime, ft.dwHighDateTime}};
            t.QuadPart += ++m_configTick * 10000000ULL;
            ft.dwLowDateTime = t.LowPart;
            ft.dwHighDateTime = t.HighPart;
            SetFileTime(h, NULL, NULL, &ft);
            CloseHandle(h);
        }
    }
    // A new blank disc in the drive: the old one's files move aside.
    void PutInBlankDisc(const CString& keepAs)
    {
        CopyTree(m_disc, keepAs);
        theGlobals.DeleteFolderContents(m_disc, TRUE, TRUE);
        m_unit["Free"] = m_blankFree;
        m_unit["Used"] = "0";
        m_unit["Sessions"] = "0";
        WriteConfig();
    }

    void Write(const CString& rel, const std::string& bytes) { WriteBelow(m_src, rel, bytes); }
    void MakeSource()
    {
        Write("a.txt", "alpha alpha alpha alpha");
        Write("Sub Dir\\b.txt", "bravo");
        Write("Sub Dir\\noise.bin", qxtest::Noise(300000, 7));
    }

    void Collect()
    {
        CBackupManager& engine = theBackupManager;
        engine.m_DataMainFiles.BuildSelectedItems();
        engine.EmptySourcePaths();
        engine.m_DataShellFolders.ClearAll();
        engine.m_DataShellFolders.m_fnIsScriptDefinedJob = [] { return TRUE; };
        engine.m_DataShellFolders.S_AddFolder(m_src, TRUE);
        ASSERT_EQ(0, engine.m_DataShellFolders.BuildSelectedItems());
        engine.m_HtmlReport.Empty();
        engine.Backup_CreateLog();
    }

    // What the verification checks before a run: the recorders and the
    // disc's room. FALSE when it stops the run.
    BOOL CheckMedium()
    {
        CBackupManager& engine = theBackupManager;
        if (!engine.DVD_InitCDDrives(FALSE))
            return FALSE;
        CString text;
        return engine.CheckMediaFreeSpace(text, TRUE);
    }

    // A whole run; the result of code 6, -100 when the medium check stopped it.
    int Run(EngineRunWindow& sink, const std::function<void()>& whileRunning = nullptr)
    {
        CBackupManager& engine = theBackupManager;
        Collect();
        if (!CheckMedium())
            return -100;
        engine.CheckDestinationSpace(0);
        if (engine.StartBackup(sink.Handle()) != 0)
            return -101;
        if (whileRunning)
            whileRunning();
        const bool ended = sink.WaitFor({6}, 60000);
        engine.m_Notifier.m_evRunning.WaitUntilReset(10000);
        qxtest::PumpMessages(0);
        return ended ? static_cast<int>(sink.Value(6)) : -1;
    }

    static std::string ReportText() { return theBackupManager.m_HtmlReport.GetText().GetString(); }
    static bool ReportHas(const CString& text) { return ReportText().find(text.GetString()) != std::string::npos; }

    void HandOver(const char* name, const std::vector<CString>& files)
    {
        BackupHandOver handOver{name, files, m_src,
                                "ProjectName=DiscRoad\n"
                                "ProjectDescription=Disc road\n"
                                "ProjectDate=05/03/2004\n"
                                "ProjectTime=02:07 PM\n",
                                NULL, FALSE, NULL};
        HandOverBackup(handOver);
        // 7-Zip tests these volumes too.
        const char* oracle = getenv("QX_BACKUP_ORACLE");
        if (oracle != NULL && *oracle != '\0')
            qxtest::WriteFileBytes(std::string(oracle) + "\\" + name + ".7z", "");
    }

    CString m_config, m_record, m_disc, m_src;
    std::map<std::string, std::string> m_unit, m_sdk;
    // Sections of further units, named in m_sdk["Units"] by the test.
    std::string m_moreUnits;
    std::string m_blankFree = "2295104";
    int m_configTick = 0;
    int m_nCataloging = 0, m_nAutoExclude = 0, m_nImportSessions = 0, m_nJoliet = 0, m_nCache = 0, m_nFinalize = 0;
};

}  // namespace disctest
