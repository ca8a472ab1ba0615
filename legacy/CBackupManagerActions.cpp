// What the engine does with a target that exists before a file is restored,
// and with the file after it: registry imports and their rewrites, the
// wallpaper, the cursors.
#include <afxwin.h>

#include <string>
#include <vector>

#include "CBackupFilterManager.h"
#include "CBackupManager.h"
#include "CDataRegFile.h"
#include "CProjectDataManager.h"
#include "CTextFileBuffer.h"
#include "FileFunctions.h"
#include "Globals.h"
#include "LegacyResource.h"

namespace extractor {

namespace {

// GetFileAttributes succeeds for a folder too, so the directory bit is tested as well: only a file
// counts. A path that cannot be queried counts as not there.
BOOL FileExists(const CString& path)
{
    const DWORD attr = ::GetFileAttributesA(path);
    return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Gives the extension with its dot, or an empty string. The dot must lie behind the last
// backslash: "C:\a.b\file" gives nothing, while a bare "x.pst" gives ".pst", since a backslash
// that is not found counts as -1.
CString ExtensionOf(const CString& path)
{
    const int dot = path.ReverseFind('.');
    return dot > path.ReverseFind('\\') ? path.Mid(dot) : CString();
}

CString Res2(UINT id, const CString& a, const CString& b)
{
    CString text;
    AfxFormatString2(text, id, a, b);
    return text;
}

// The text comes in by value, so the caller's string stays as it is. An empty search text gives
// the text back unchanged.
CString ReplaceAll(CString text, const CString& find, const CString& replace)
{
    if (!find.IsEmpty())
        text.Replace(find, replace);
    return text;
}

// Reads one REG_SZ value of up to 1023 bytes. A key or value that is not there, another type and a
// longer text all give an empty string, so a caller cannot tell these from an empty value.
CString ReadRegString(HKEY root, const CString& key, const char* value)
{
    HKEY h = NULL;
    CString out;
    if (::RegOpenKeyExA(root, key, 0, KEY_READ, &h) != ERROR_SUCCESS)
        return out;
    // The buffer is zeroed and its last byte held back, because a registry string need not be
    // stored with its closing null.
    char buffer[1024] = {};
    DWORD size = sizeof(buffer) - 1;
    DWORD type = 0;
    if (::RegQueryValueExA(h, value, NULL, &type, reinterpret_cast<BYTE*>(buffer), &size) == ERROR_SUCCESS &&
        type == REG_SZ)
        out = buffer;
    ::RegCloseKey(h);
    return out;
}

// Lets the closed program go for a while, the messages running.
void WaitPumping(DWORD ms)
{
    CWaitCursor wait;
    // The sum may wrap past 32 bits; the signed difference below still gives the time left. With
    // end at 0x00000010 and the count at 0xFFFFFFF0 the difference is 0x20, so 32 ms remain.
    const DWORD end = ::GetTickCount() + ms;
    for (;;) {
        MSG msg;
        while (::PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
            // PM_REMOVE has taken the quit message out of the queue, so it is posted again for the
            // outer message loop, and the wait ends early.
            if (msg.message == WM_QUIT) {
                ::PostQuitMessage(static_cast<int>(msg.wParam));
                return;
            }
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
        const LONG left = static_cast<LONG>(end - ::GetTickCount());
        if (left <= 0)
            return;
        ::MsgWaitForMultipleObjects(0, NULL, FALSE, static_cast<DWORD>(left), QS_ALLINPUT);
    }
}

// The profile that an Outlook accounts export names: the key below the
// profiles key, up to the next backslash.
CString ProfileOfAccounts(const CString& path)
{
    CTextFileBuffer buffer;
    if (!buffer.Load(path))
        return CString();
    CString text;
    if (buffer.IsUnicode()) {
        buffer.Convert();
        text = reinterpret_cast<const char*>(buffer.GetConvertedBytes());
    } else {
        buffer.GetText(text);
    }
    // The prefixes are tried in this order, and the first one found anywhere in the text decides;
    // the other is then not looked for.
    for (const char* prefix : {"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows Messaging "
                               "Subsystem\\Profiles\\",
                               "Software\\Microsoft\\Windows Messaging Subsystem\\Profiles\\"}) {
        const int at = text.Find(prefix);
        if (at < 0)
            continue;
        const int from = at + static_cast<int>(strlen(prefix));
        int end = from;
        // A bracket or a line end also closes the name, so the header line of the profile key
        // itself works: "Profiles\Work]" gives "Work".
        while (end < text.GetLength() && text[end] != '\\' && text[end] != ']' && text[end] != '\r' && text[end] != '\n')
            ++end;
        return text.Mid(from, end - from);
    }
    return CString();
}

const char kOutlookTitle[] = "Microsoft Outlook";
const char kOEClass[] = "Outlook Express Browser Class";
const char kOETitle[] = "Outlook Express";

}  // namespace

// TRUE lets the restore go on: no such window was found, it closed after the request, or the user
// chose OK although it is still open. On FALSE R_StartRestore gives up with 16.
BOOL CBackupManager::CheckOutlookRunning()
{
    HWND outlook = ::FindWindowA(NULL, kOutlookTitle);
    if (outlook == NULL)
        return TRUE;
    if (PromptBox(IDS_X_EXIT_OUTLOOK, MB_YESNO | MB_ICONWARNING) != IDYES)
        return FALSE;
    ::PostMessageA(outlook, WM_CLOSE, 0, 0);
    // WM_CLOSE is only posted, so the program gets m_nCloseWaitMs to end before its window is
    // looked for again.
    WaitPumping(m_nCloseWaitMs);
    if (::FindWindowA(NULL, kOutlookTitle) == NULL)
        return TRUE;
    return PromptBox(IDS_X_OUTLOOK_STILL_OPEN, MB_OKCANCEL | MB_ICONINFORMATION) == IDOK;
}

// Asks again for as long as a window of the browser class is found, and a refusal ends with FALSE.
// The title test decides only in the first pass, when there was no browser window; after a close
// request the method returns TRUE as soon as the class is gone.
BOOL CBackupManager::CheckOutlookExpressRunning()
{
    for (BOOL first = TRUE;; first = FALSE) {
        HWND byClass = ::FindWindowA(kOEClass, NULL);
        if (byClass != NULL) {
            if (PromptBox(IDS_X_OE_RUNNING, MB_YESNO | MB_ICONWARNING) != IDYES)
                return FALSE;
            ::PostMessageA(byClass, WM_CLOSE, 0, 0);
            WaitPumping(m_nCloseWaitMs);
            continue;
        }
        if (::FindWindowA(NULL, kOETitle) == NULL || !first)
            return TRUE;
        return PromptBox(IDS_X_OE_STILL_OPEN, MB_OKCANCEL | MB_ICONINFORMATION) == IDOK;
    }
}

// Decides whether RestoreEntry may go on when the target is already there, and moves the old file
// away where the rule for runType wants it kept. FALSE makes RestoreEntry skip the entry, which
// does not mark the run as failed.
BOOL CBackupManager::R_CheckBeforeRestore_File(CString target, int runType, WORD index, int typeCode)
{
    if (!FileExists(target))
        return TRUE;
    switch (runType) {
    case 0: {
        const CString ext = ExtensionOf(target);
        if (ext.CompareNoCase(".FAV") == 0) {
            ::DeleteFileA(target);
            return FALSE;
        }
        if (ext.CompareNoCase(".PST") != 0)
            return TRUE;
        // The old file is kept as "mail.pst.xbak" beside the new one. An earlier .xbak has to go
        // first, because MoveFile fails when its destination exists; so just the latest old file
        // is kept.
        const CString kept = target + ".xbak";
        ::DeleteFileA(kept);
        if (::MoveFileA(target, kept)) {
            AddReportLine(Res2(IDS_X_RENAMED_FILE, target, kept));
            return TRUE;
        }
        CString line;
        line.Format("Failed to rename file : %s to file %s", target.GetString(), kept.GetString());
        AddReportLine(line);
        return FALSE;
    }
    case 2:
        if (m_bRenameIdentityFiles) {
            const CString kept = theGlobals.GetNextNumberedFileName(target);
            if (::MoveFileA(target, kept)) {
                CString keep;
                keep.LoadString(IDS_X_KEEPING_OLD_FILES);
                AddReportLine(keep);
                AddReportLine(Res2(IDS_X_RENAMED_FILE, target, kept));
            }
        }
        return TRUE;
    case 15: {
        if (!m_bCopyAddressBook)
            return TRUE;
        // Unlike run type 2, a failed rename here holds the entry back, so an address book that
        // was to be kept is not overwritten.
        const CString kept = theGlobals.GetUniqueFileName(target);
        if (::MoveFileA(target, kept)) {
            AddReportLine(Res2(IDS_X_RENAMED_FILE, target, kept));
            return TRUE;
        }
        CString line;
        line.Format("Failed to rename file : %s to file %s", target.GetString(), kept.GetString());
        AddReportLine(line);
        return FALSE;
    }
    case 13: case 29: case 30: case 52: case 55: case 72:
        return TRUE;
    // In a programs run an entry of type 49 replaces the file whatever the policy says; its other
    // entries follow the replace policy.
    case 22:
        if (typeCode == 49)
            return TRUE;
        // fall through: as My Folders
    case 4:
        // Policy 0 keeps the existing file, 1 replaces it when the archived one is at least as
        // new, and other values replace it without a look at the times.
        if (m_nReplacePolicy == 0)
            return FALSE;
        if (m_nReplacePolicy == 1) {
            CZipFileHeader header;
            WIN32_FILE_ATTRIBUTE_DATA data;
            // Without both times there is nothing to compare, and the existing file stays.
            if (!m_ZipArchive.GetFileInfo(header, index) ||
                !::GetFileAttributesExA(target, GetFileExInfoStandard, &data))
                return FALSE;
            // Compared in whole seconds: the same second replaces.
            const CTime existing(data.ftLastWriteTime);
            return header.GetTime() >= existing.GetTime();
        }
        return TRUE;
    default:
        return FALSE;
    }
}

// Runs when the file stands at its final path. typeCode is the type of the entry, not of the run,
// and the two extra texts are those RunWorker set for the item. A failed step is reported and
// marks the run as failed, but the restored file stays and the result is 1 in either case.
int CBackupManager::R_CheckAfterRestore_File(CString target, int typeCode, CString extra1, CString extra2)
{
    BOOL ok = TRUE;
    switch (typeCode) {
    case 10:
        // The export is imported twice: as it is, then moved below the identity in extra2. With
        // extra2 "{A}", "Software\Microsoft\X" becomes "Identities\{A}\Software\Microsoft\X". The
        // first result is tested last, so a failed first import does not hold back the second one.
        ok = RunRegistryFile(target);
        ok = ReplaceRegFile(target, "Software\\Microsoft\\",
                            ReplaceAll("Identities\\$1$\\Software\\Microsoft\\", "$1$", extra2)) &&
             RunRegistryFile(target) && ok;
        break;
    case 16: case 17: case 18: case 19:
        ok = ReplaceRegFile(target, extra1, extra2) && RunRegistryFile(target);
        break;
    case 20:
        ok = ReplaceRegFile(target, extra1, extra2) && RunRegistryFile(target);
        // For the main identity the same entries are imported once more without the identity path:
        // "\Identities\{A}\Software" becomes "\Software". This works on the file as the first
        // replacement left it.
        if (ok && ReadRegString(HKEY_CURRENT_USER, "Identities\\" + extra2, "Username") == "Main Identity")
            ok = ReplaceRegFile(target, "\\Identities\\" + extra2 + "\\", "\\") && RunRegistryFile(target);
        break;
    case 26: case 27: case 28: case 51:
        ok = RunRegistryFile(target);
        break;
    case 77:
        ok = RunRegistryFile(target);
        if (FileNamePart(target).CompareNoCase("OLAccountsP.reg") == 0) {
            const CString profile = ProfileOfAccounts(target);
            if (!profile.IsEmpty()) {
                // The profile and the PST path come from two entries, this one and type 50. Each
                // stores its half and sets the path with what is known so far, so the one that
                // comes second has both.
                m_strProfileName = profile;
                m_Outlook.SetProfilePSTPath(profile, m_strPstPath);
            }
        }
        break;
    case 50:
        m_strPstPath = target;
        m_Outlook.SetProfilePSTPath(m_strProfileName, target);
        break;
    case 74:
        ok = RunRegistryFile(target);
        m_MSN.R_ResetStoreRoot(-1);
        break;
    case 56: {
        // The registry keeps the text as it is: the path with single backslashes.
        HKEY key = NULL;
        ok = ::RegOpenKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS;
        if (ok) {
            // REG_SZ data is stored with its closing null, hence one byte more than the length.
            ok = ::RegSetValueExA(key, "Wallpaper", 0, REG_SZ, reinterpret_cast<const BYTE*>(target.GetString()),
                                  target.GetLength() + 1) == ERROR_SUCCESS;
            ::RegCloseKey(key);
        }
        ::SystemParametersInfoA(SPI_SETDESKWALLPAPER, 0, NULL, SPIF_SENDCHANGE);
        break;
    }
    case 45: case 49: {
        // A program's file with its folder put in: registry exports doubled.
        CBackupFilterManager filter;
        filter.BuildMacroTable(FALSE);
        filter.SetAppPath(extra1, "");
        CString path = target;
        // Type 45 is a registry export, filtered and then imported. For type 49 the filtering is
        // the whole step.
        ok = filter.FilterFile(path, TRUE, typeCode == 45) && (typeCode == 49 || RunRegistryFile(target));
        break;
    }
    case 52: case 57: case 58: case 59: case 60: case 61: case 62: case 64: case 65: case 66: case 67: {
        CBackupFilterManager filter;
        filter.BuildMacroTable(FALSE);
        filter.SetAppPath("", "");
        CString path = target;
        ok = filter.FilterFile(path, FALSE, TRUE) && RunRegistryFile(target);
        break;
    }
    case 68:
        // Only noted here; RunWorker has the cursors reloaded after the entries of the item, not
        // once for each file.
        m_bCursorsChanged = TRUE;
        break;
    case 75: {
        // Only the part before the bar is used, or the whole text when there is none. In a run of
        // type 72 extra2 holds the sign-in name, a bar and the GUID, so "ann|{1}" gives "ann".
        const int a = extra1.Find('|');
        const int b = extra2.Find('|');
        ok = ReplaceRegFile(target, a >= 0 ? extra1.Left(a) : extra1, b >= 0 ? extra2.Left(b) : extra2) &&
             RunRegistryFile(target);
        break;
    }
    default:
        break;
    }
    if (!ok) {
        CString line;
        AfxFormatString1(line, IDS_X_ACTION_FAILED, target);
        AddReportLine(line);
        m_bRunFailed = TRUE;
    }
    return 1;
}

// Imports the file with regedit, whose -s switch suppresses its prompts. The calling thread waits
// until regedit ends, so a caller can rewrite the same file and import it again without the two
// getting in each other's way.
BOOL CBackupManager::RunRegistryFile(CString path)
{
    if (!FileExists(path))
        return FALSE;
    if (theGlobals.m_bWin9x) {
        // The older registry editor reads only the ANSI form.
        CDataRegFile reg(FolderPart(path));
        if (!reg.ConvertToRegedit4(path))
            return FALSE;
    }
    char windows[MAX_PATH] = {};
    ::GetWindowsDirectoryA(windows, MAX_PATH);
    CString exe = windows;
    exe += "\\regedit.exe";
    // The quotes keep a path with spaces together as one argument.
    CString command = "\"" + exe + "\" -s \"" + path + "\"";
    STARTUPINFOA si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    // CreateProcess takes a writable command line, so the text is copied with its closing null
    // into a buffer of its own.
    std::vector<char> line(command.GetString(), command.GetString() + command.GetLength() + 1);
    if (!::CreateProcessA(exe, line.data(), NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi)) {
        DebugPrintf("Cant Start Regedit Porcess");
        return FALSE;
    }
    DebugPrintf("Wait for Write Registry Function to write : %s", path.GetString());
    ::WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 0;
    ::GetExitCodeProcess(pi.hProcess, &code);
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    return TRUE;
}

// Rewrites an export in place. A Unicode file stays Unicode except on Windows 9x; what reaches the
// lower half is handled as ANSI text and must carry the header of that format.
BOOL CBackupManager::ReplaceRegFile(CString path, CString find, CString replace)
{
    CTextFileBuffer buffer;
    if (!buffer.Load(path)) {
        DebugPrintf("Failed to open file Unicode file");
        return FALSE;
    }
    if (buffer.IsUnicode() && !theGlobals.m_bWin9x)
        return buffer.ReplaceAndSaveUnicode(find, replace);

    CString text;
    if (buffer.IsUnicode()) {
        buffer.Convert();
        text = reinterpret_cast<const char*>(buffer.GetConvertedBytes());
    } else {
        buffer.GetText(text);
    }
    // Line by line into a file beside the source, which it replaces whole.
    CString out;
    int from = 0;
    while (from < text.GetLength()) {
        // A last line without a newline runs to the end of the text and gets one in the output.
        int end = text.Find('\n', from);
        if (end < 0)
            end = text.GetLength();
        CString one = text.Mid(from, end - from);
        if (one.Right(1) == "\r")
            one = one.Left(one.GetLength() - 1);
        // The whole header line is exchanged, because the Unicode format's header would not fit
        // the ANSI text written here.
        if (one.Find("Windows Registry Editor") >= 0)
            one = "REGEDIT4";
        // The replacement sees one line at a time, so a search text that spans two lines finds
        // nothing.
        out += ReplaceAll(one, find, replace) + "\n";
        from = end + 1;
    }
    return ReplaceFileText(path, out);
}

}  // namespace extractor
