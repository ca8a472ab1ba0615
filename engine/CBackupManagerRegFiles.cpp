// Registry files on their way back into the registry: text replaced in place
// (identity keys, keys moved under an identity), then imported.
#include "CBackupManager.h"

#include <afxwin.h>

#include <stdio.h>

#include <memory>

#include "CDataRegFile.h"
#include "CGlobals.h"
#include "CLogger.h"
#include "CTextFileBuffer.h"
#include "CTraceScope.h"
#include "FileFunctions.h"
#include "RegImportCheck.h"

namespace {

// unique_ptr calls this only for a non-null pointer, so a failed fopen needs no extra care.
struct FileCloser
{
    void operator()(FILE* f) const { fclose(f); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

void Trace(int level, const CString& text)
{
    if (theGlobals.m_pLogger != NULL)
        theGlobals.m_pLogger->Log(level, text);
}

BOOL FileExists(const CString& path)
{
    DWORD attributes = ::GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Tells apart a copy that could not be made from one that could not take the old file's place;
// ReplaceRegFile shows a message only for the latter.
enum RewriteResult { kRewritten, kNotWritten, kNotMoved };

// An ANSI registry file rewritten line by line into a file beside it, which
// then replaces it: an old file is never left half written.
RewriteResult RewriteAnsiRegFile(const CString& file, const CString& find, const CString& replace)
{
    char szTemp[MAX_PATH];
    // With 0 as number the call also creates the file, hence the deletes on failure. It lies in
    // the target's own folder because MoveFileExA, without the flag that allows copying, cannot
    // move a file to another volume.
    if (!::GetTempFileNameA(FolderPart(file), "QXR", 0, szTemp))
        return kNotWritten;
    CString temp = szTemp;
    BOOL ok = FALSE;
    {
        FilePtr in(fopen(file, "rt"));
        FilePtr out(fopen(temp, "wt"));
        if (in && out) {
            ok = TRUE;
            char line[4096];
            CString text;
            while (fgets(line, sizeof(line), in.get()) != NULL) {
                text += line;
                // A line longer than the buffer arrives in pieces.
                if (text.IsEmpty() || text[text.GetLength() - 1] != '\n') {
                    // Pieces are joined before the search, so text lying across a buffer boundary
                    // is still found: 5000 characters arrive as 4095 and the rest. Once feof is
                    // set no newline will follow, and the text is handled as it stands.
                    if (!feof(in.get()))
                        continue;
                } else {
                    text.Delete(text.GetLength() - 1);
                }
                // The whole line is exchanged, not just the words found, because the ANSI format
                // starts with REGEDIT4 alone.
                if (text.Find("Windows Registry Editor") >= 0)
                    text = "REGEDIT4";
                // An empty search text is allowed: the file is still rewritten, with only its
                // header changed.
                if (!find.IsEmpty())
                    text.Replace(find, replace);
                if (fputs(text, out.get()) < 0 || fputc('\n', out.get()) == EOF)
                    ok = FALSE;
                text.Empty();
            }
            if (ferror(in.get()))
                ok = FALSE;
        }
        // Buffered data may reach the disk only now, so a full disk can first show here. release()
        // keeps the unique_ptr from closing the file a second time. Both files must be closed
        // before the move below.
        if (out && fclose(out.release()) != 0)
            ok = FALSE;
    }
    if (!ok) {
        ::DeleteFileA(temp);
        return kNotWritten;
    }
    if (!::MoveFileExA(temp, file, MOVEFILE_REPLACE_EXISTING)) {
        ::DeleteFileA(temp);
        return kNotMoved;
    }
    return kRewritten;
}

}  // namespace

// Returns 1 when the file was rewritten, also if the search text never occurred, and 0 on failure.
// Unicode files are changed and saved by the buffer itself, except on 9x, where they are converted
// first and then take the ANSI way.
BOOL CBackupManager::ReplaceRegFile(CString file, CString find, CString replace)
{
    CTraceScope scope(theGlobals.m_pLogger, "CBackupManager::ReplaceRegFile");
    Trace(CLogger::LOG_INFO, "Open File:" + file);
    Trace(CLogger::LOG_INFO, "Find Text:" + find);
    Trace(CLogger::LOG_INFO, "Replace With:" + replace);

    BOOL bUnicode = FALSE;
    {
        // The inner block ends the buffer's life before the file is converted or replaced.
        CTextFileBuffer buffer;
        if (!buffer.Load(file)) {
            ShowMessage(CString("Failed to open file Unicode file"));
            return 0;
        }
        bUnicode = buffer.IsUnicode();
        if (bUnicode && !theGlobals.m_bWin9x)
            return buffer.ReplaceAndSaveUnicode(find, replace) ? 1 : 0;
    }
    // The registry editor of the 9x systems reads ANSI files only.
    if (bUnicode) {
        CDataRegFile converter(m_ProjectDataManager.GetWorkFolder());
        converter.ConvertToRegedit4(file);
    }
    switch (RewriteAnsiRegFile(file, find, replace)) {
    case kRewritten:
        return 1;
    case kNotMoved:
        ShowMessage(CString("Failed to rename file"));
        return 0;
    // kNotWritten ends here without a message; R_ImportIdentityRegFile logs each failed rewrite
    // itself.
    default:
        return 0;
    }
}

// Imports the file only if CheckRegFileImport accepts it for the given keys. Each failure is
// logged, sets m_bRestoreErrors and returns FALSE, so callers need not report it again.
BOOL CBackupManager::RunRegistryFile(CString file, const CStringArray& keys, BOOL bExpanded)
{
    CTraceScope scope(theGlobals.m_pLogger, "CBackupManager::RunRegistryFile");
    Trace(CLogger::LOG_INFO, "Run File:" + file);
    auto fail = [this](const CString& text) {
        AddLogText(text, 1);
        m_bRestoreErrors = TRUE;
        return FALSE;
    };
    if (!FileExists(file))
        return fail("Failed to import " + file + ": the file is missing");
    // The check reads what the editor will read.
    CDataRegFile regFile(m_ProjectDataManager.GetWorkFolder());
    if (theGlobals.m_bWin9x)
        regFile.ConvertToRegedit4(file);
    CString detail;
    // Only kRegImportOk leads on to the editor; a result not listed here falls to the default and
    // is refused.
    switch (CheckRegFileImport(file, keys, bExpanded, &detail)) {
    case kRegImportOk:
        break;
    case kRegImportUnreadable:
        return fail("Failed to read the registry file " + file);
    case kRegImportDeletes:
        return fail("Refused to import " + file + ": it deletes registry data (" + detail + ")");
    case kRegImportOutside:
        return fail("Refused to import " + file + ": it writes outside the keys it was saved from (" + detail + ")");
    case kRegImportMacro:
        return fail("Refused to import " + file + ": it holds a path macro that this computer cannot expand");
    case kRegImportNotRegFile:
    default:
        return fail("Refused to import " + file + ": it is not a registry file that can be checked");
    }
    // The -s switch keeps the editor from asking or reporting, so the exit code is what tells of a
    // failure. The quotes hold a path with spaces together as one argument.
    const CString command = CDataRegFile::RegeditCommand() + " -s \"" + file + "\"";
    DWORD exitCode = 0;
    // If m_fnRegeditSeam is set it takes the place of the real program and must fill in the exit
    // code the same way; left at 0, it counts as success.
    const BOOL bStarted = m_fnRegeditSeam ? m_fnRegeditSeam(command, &exitCode) : regFile.RunProgram(command, &exitCode);
    if (!bStarted) {
        Trace(CLogger::LOG_ERROR, "Cant Run Registry Process");
        return fail("Failed to import " + file + ": the registry editor could not be started");
    }
    if (exitCode != 0) {
        CString text;
        text.Format("Failed to import %s: the registry editor ended with %lu", file.GetString(), exitCode);
        return fail(text);
    }
    return TRUE;
}
