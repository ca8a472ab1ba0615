/*
 * Rewrites a UTF-16 registry export in place as ANSI text under the older header, and leaves a
 * file that is not Unicode alone. ConvertToRegedit4 needs neither the folder nor the flag that
 * Initialize sets.
 */
#include "CDataRegFile.h"

#include "CProjectDataManager.h"
#include "CTextFileBuffer.h"
#include "FileFunctions.h"
#include "Globals.h"

namespace extractor {

namespace {

const char kNewHeader[] = "Windows Registry Editor";
const char kOldHeader[] = "REGEDIT4";

}  // namespace

CDataRegFile::CDataRegFile(CString folder) : m_nFlag(0)
{
    Initialize(folder);
}

int CDataRegFile::Initialize(CString folder)
{
    // An empty argument has a side effect: a temporary folder is created, even by the plain
    // default constructor.
    m_strFolder = !folder.IsEmpty() ? folder : theGlobals.CreateTempFolder(theProjectManager.GetWorkFolder());
    m_nFlag = 0;
    return 0;
}

BOOL CDataRegFile::ConvertToRegedit4(CString path)
{
    DebugPrintf("Convert Registry File to ANSI %s", path.GetString());
    CTextFileBuffer buffer;
    if (!buffer.Load(path)) {
        DebugPrintf("Failed  Open File : %s", path.GetString());
        return FALSE;
    }
    if (!buffer.IsUnicode())
        return TRUE;
    buffer.Convert();
    const CString text = reinterpret_cast<const char*>(buffer.GetConvertedBytes());
    CString out;
    // Each line loses its carriage return and gets a bare line feed, also a last line that had
    // none: "a\r\nb" becomes "a\nb\n".
    for (int from = 0; from < text.GetLength();) {
        int end = text.Find('\n', from);
        if (end < 0)
            end = text.GetLength();
        CString line = text.Mid(from, end - from);
        if (line.Right(1) == "\r")
            line = line.Left(line.GetLength() - 1);
        // Searched for within the line because a version text follows it; the whole line is
        // replaced, version included.
        if (line.Find(kNewHeader) >= 0) {
            line = kOldHeader;
            DebugPrintf("Covernt Windows Registry To REGEDIT: %s", path.GetString());
        }
        out += line + "\n";
        from = end + 1;
    }
    return ReplaceFileText(path, out);
}

}  // namespace extractor
