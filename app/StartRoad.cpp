/*
 * Sorts a start by its argument text and by what the disk holds under that name. ChooseStartRoad
 * first settles empty text and the program's own name, then a missing path, then a run script;
 * whatever exists beyond that is taken as something to restore. IsRunScriptFile opens the file
 * only when the extension has not settled the matter.
 */
#include "StartRoad.h"

#include "ScopedHandle.h"

namespace {

CString FileNamePart(const CString& path)
{
    return path.Mid(path.ReverseFind('\\') + 1);
}

// Enough of the file's start to see past a byte-order mark and blanks.
const DWORD kSniffBytes = 512;

}  // namespace

BOOL IsRunScriptFile(const CString& path)
{
    int dot = path.ReverseFind('.');
    // The dot must follow the last backslash: in "C:\a.b\run" it stands at 4, before the backslash
    // at 6, so there is no extension.
    if (dot > path.ReverseFind('\\') && path.Mid(dot).CompareNoCase(".xml") == 0)
        return TRUE;
    CScopedFile file(::CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, NULL));
    // A file that cannot be opened is no script, so ChooseStartRoad sends it to Restore.
    if (!file.IsValid())
        return FALSE;
    unsigned char buffer[kSniffBytes];
    DWORD n = 0;
    if (!::ReadFile(file.Get(), buffer, sizeof(buffer), &n, NULL))
        return FALSE;
    DWORD i = 0;
    int step = 1;  // bytes per character
    if (n >= 3 && buffer[0] == 0xEF && buffer[1] == 0xBB && buffer[2] == 0xBF) {
        i = 3;
    } else if (n >= 2 && buffer[0] == 0xFF && buffer[1] == 0xFE) {
        i = 2;
        step = 2;
    } else if (n >= 2 && buffer[0] == 0xFE && buffer[1] == 0xFF) {
        i = 3;  // the low byte of each big-endian pair
        step = 2;
    }
    for (; i < n; i += step) {
        unsigned char c = buffer[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            continue;
        return c == '<';
    }
    return FALSE;
}

StartChoice ChooseStartRoad(const CString& commandText, const CString& ownPath)
{
    CString text = commandText;
    text.Trim();
    text.Trim('"');
    if (text.IsEmpty())
        return {StartRoad::MainDialog, CString()};
    // The file name alone is enough to match, whatever folder the text gives.
    if (text.CompareNoCase(ownPath) == 0 || FileNamePart(text).CompareNoCase(FileNamePart(ownPath)) == 0)
        return {StartRoad::MainDialog, CString()};
    DWORD attributes = ::GetFileAttributesA(text);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return {StartRoad::MonitorSwitches, CString()};
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY) && IsRunScriptFile(text))
        return {StartRoad::MonitorScript, text};
    return {StartRoad::Restore, text};
}
