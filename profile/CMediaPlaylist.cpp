/*
 * Turns playlist files into lists of media paths and back. Import and Export pick a format by the
 * file's extension and hand over to the routine for it, which can also be called directly. On
 * reading, M3U and PLS entries go through ResolveEntry, while WPL sources are resolved in their
 * own loop. On writing, M3U and WPL build the whole text in memory and pass it to ReplaceWithText,
 * and PLS goes through CIniFile. The class holds no state between calls; results gather in the
 * caller's array.
 */
#include "CMediaPlaylist.h"

#include <afxwin.h>
#include <shlwapi.h>
#include <stdio.h>

#include <vector>

#include "CGlobals.h"
#include "CIniFile.h"
#include "CLogger.h"
#include "CXmlDocument.h"
#include "FileFunctions.h"

namespace {

const char kPlsSection[] = "playlist";

BOOL Exists(const CString& path)
{
    // A folder passes this test as well as a file.
    return !path.IsEmpty() && ::GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

// The path up to and including its last backslash.
CString FolderWithBackslash(const CString& path)
{
    // Without a backslash ReverseFind gives -1, so the result is empty and relative entries are
    // then looked up from the current directory.
    return path.Left(path.ReverseFind('\\') + 1);
}

CString Canonical(const CString& path)
{
    // PathCanonicalizeA needs a buffer of MAX_PATH characters, so a longer path comes back
    // unchanged. "C:\Lists\..\Music\a.mp3" becomes "C:\Music\a.mp3".
    char buffer[MAX_PATH] = "";
    if (path.GetLength() < MAX_PATH && ::PathCanonicalizeA(buffer, path))
        return buffer;
    return path;
}

CString Extension(const CString& path)
{
    // The result keeps its dot and is upper case, as the comparisons in Import and Export expect;
    // a path without an extension gives "".
    CString extension = ::PathFindExtensionA(path);
    extension.MakeUpper();
    return extension;
}

// Writes the text through a temporary file moved over the target.
BOOL ReplaceWithText(const CString& path, const CString& text)
{
    char temp[MAX_PATH] = "";
    // The temporary file lies in the target's own folder because MoveFileExA, without the copy
    // flag, cannot move between volumes. With 0 as its number the call also creates the file, so
    // every later failure has to delete it.
    if (!::GetTempFileNameA(FolderPart(path), "pls", 0, temp))
        return FALSE;
    BOOL bWritten = FALSE;
    HANDLE hFile = ::CreateFileA(temp, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (hFile != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        bWritten = ::WriteFile(hFile, text.GetString(), static_cast<DWORD>(text.GetLength()), &written, NULL) &&
                   written == static_cast<DWORD>(text.GetLength());
        // CloseHandle stands first so that it runs even after a failed write. The handle shares
        // nothing, so it must be closed before the move.
        bWritten = ::CloseHandle(hFile) && bWritten;
    }
    if (bWritten && ::MoveFileExA(temp, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return TRUE;
    ::DeleteFileA(temp);
    return FALSE;
}

}  // namespace

BOOL CMediaPlaylist::Import(const CString& path, CStringArray& media)
{
    const CString extension = Extension(path);
    if (extension == ".M3U")
        return ImportM3U(path, media);
    if (extension == ".PLS")
        return ImportPLS(path, media);
    if (extension == ".XPL" || extension == ".WPL")
        return ImportWPL(path, media);
    return FALSE;
}

BOOL CMediaPlaylist::Export(const CString& path, const CStringArray& media)
{
    const CString extension = Extension(path);
    if (extension == ".M3U")
        return ExportM3U(path, media);
    if (extension == ".PLS")
        return ExportPLS(path, media);
    if (extension == ".XPL" || extension == ".WPL")
        return ExportWPL(path, media);
    return FALSE;
}

CString CMediaPlaylist::ResolveEntry(const CString& folder, const CString& line)
{
    if (line.IsEmpty())
        return CString();
    if (line[0] == '\\') {
        // From the root of the playlist's drive.
        if (folder.GetLength() < 2 || folder[1] != ':')
            return CString();
        // The drive comes from the playlist: with folder "D:\Lists\", the line "\Music\a.mp3"
        // becomes "D:\Music\a.mp3". This reads back what M3ULine writes for files outside the
        // folder.
        const CString path = folder.Left(2) + line;
        return Exists(path) ? path : CString();
    }
    if (line.GetLength() >= 2 && line[1] == ':')
        return line;
    if (::PathIsURLA(line))
        return CString();
    // Relative to the playlist: in its canonical form, so that the stored
    // name holds no "..".
    const CString path = Canonical(folder + line);
    return Exists(path) ? path : CString();
}

BOOL CMediaPlaylist::ImportM3U(const CString& path, CStringArray& media)
{
    FILE* pFile = fopen(path, "rt");
    if (pFile == NULL) {
        if (theGlobals.m_pLogger != NULL)
            theGlobals.m_pLogger->Log(CLogger::LOG_ERROR, "Failed to open M3U File");
        return FALSE;
    }
    const CString folder = FolderWithBackslash(path);
    std::vector<char> buffer(8192);
    CString line;
    while (fgets(buffer.data(), static_cast<int>(buffer.size()), pFile) != NULL) {
        // Pieces add up in line until one ends with a newline or the file ends; line is emptied
        // only after a whole line was handled.
        line += buffer.data();
        // A line longer than the buffer comes in pieces.
        if (line.IsEmpty() || (line[line.GetLength() - 1] != '\n' && !feof(pFile)))
            continue;
        line.TrimRight("\r\n");
        if (!line.IsEmpty() && line[0] != '#') {
            const CString entry = ResolveEntry(folder, line);
            if (!entry.IsEmpty())
                media.Add(entry);
        }
        line.Empty();
    }
    fclose(pFile);
    return TRUE;
}

BOOL CMediaPlaylist::ImportPLS(const CString& path, CStringArray& media)
{
    CIniFile ini;
    ini.SetPath(path);
    ini.ReadFile();
    const CString folder = FolderWithBackslash(path);
    // Numbering starts at 1 and the first missing or empty value ends the list, so File1 and File3
    // without File2 yield only File1. An entry that does not resolve is skipped without ending it.
    for (int n = 1;; ++n) {
        CString name;
        name.Format("File%d", n);
        const CString value = ini.GetValue(kPlsSection, name);
        if (value.IsEmpty())
            break;
        const CString entry = ResolveEntry(folder, value);
        if (!entry.IsEmpty())
            media.Add(entry);
    }
    return TRUE;
}

BOOL CMediaPlaylist::ImportWPL(const CString& path, CStringArray& media)
{
    CXmlDocument xml;
    // Each step relies on the position the one before it reached, so the order matters. If a level
    // is missing, the function fails before media is touched.
    if (!xml.LoadFile(path) || !xml.FindElement("smil") || !xml.FindChildElement("body") || !xml.EnterElement() ||
        !xml.FindChildElement("seq") || !xml.EnterElement())
        return FALSE;
    const CString folder = FolderPart(path);
    while (xml.FindChildElement("media")) {
        CString source = xml.GetChildAttribute("src");
        if (source.IsEmpty())
            continue;
        // FolderPart gives no trailing backslash here, so one is put in. Unlike in ResolveEntry,
        // absolute sources must exist too.
        if (::PathIsRelativeA(source))
            source = Canonical(folder + "\\" + source);
        if (Exists(source))
            media.Add(source);
    }
    return TRUE;
}

CString CMediaPlaylist::M3ULine(const CString& folder, const CString& mediaPath)
{
    char relative[MAX_PATH] = "";
    // The directory attribute makes the folder's last part count as a folder; as a file it would
    // be left out of the comparison.
    if (!::PathRelativePathToA(relative, folder, FILE_ATTRIBUTE_DIRECTORY, mediaPath, FILE_ATTRIBUTE_NORMAL))
        return mediaPath;  // another drive
    CString line = relative;
    if (line.Left(2) == ".\\")
        return line.Mid(2);
    if (line.Left(2) != "..")
        return line;
    // Up from the playlist's folder: written from the drive's root.
    CString remaining = folder;
    LPCSTR pszBelowRoot = ::PathSkipRootA(folder);
    remaining = pszBelowRoot != NULL ? CString(pszBelowRoot) : CString();
    remaining.TrimRight('\\');
    // Each "..\" taken off the line removes one folder from the end of remaining. For folder
    // "C:\Music\Lists" and "C:\Music\Rock\a.mp3", "..\Rock\a.mp3" leaves "Music", giving
    // "\Music\Rock\a.mp3".
    while (line.Left(3) == "..\\") {
        line = line.Mid(3);
        const int slash = remaining.ReverseFind('\\');
        remaining = slash < 0 ? CString() : remaining.Left(slash);
    }
    return "\\" + (remaining.IsEmpty() ? CString() : remaining + "\\") + line;
}

BOOL CMediaPlaylist::ExportM3U(const CString& path, const CStringArray& media)
{
    const CString folder = FolderPart(path);
    if (media.GetSize() == 0 || folder.IsEmpty())
        return FALSE;
    CreateFolder(folder);
    CString text = "#EXTM3U\r\n";
    for (INT_PTR i = 0; i < media.GetSize(); ++i) {
        CString info;
        info.Format("#EXTINF : %s\r\n", "");
        text += info + M3ULine(folder, media[i]) + "\r\n";
    }
    if (!ReplaceWithText(path, text)) {
        if (theGlobals.m_pLogger != NULL)
            theGlobals.m_pLogger->Log(CLogger::LOG_ERROR, "Failed to write the playlist " + path);
        return FALSE;
    }
    return TRUE;
}

BOOL CMediaPlaylist::ExportPLS(const CString& path, const CStringArray& media)
{
    // Refused before anything is written, so an empty list leaves an existing playlist alone.
    if (media.GetSize() == 0)
        return FALSE;
    CIniFile ini;
    ini.SetPath(path);
    for (INT_PTR i = 0; i < media.GetSize(); ++i) {
        CString name;
        // Keys count from 1 without gaps, as ImportPLS needs to find them all.
        name.Format("File%d", static_cast<int>(i + 1));
        ini.SetValue(kPlsSection, name, media[i], true);
    }
    ini.SetValueI(kPlsSection, "NumberOfEntries", static_cast<int>(media.GetSize()), true);
    ini.SetValueI(kPlsSection, "Version", 2, true);
    CreateFolder(FolderPart(path));
    ini.WriteFile();
    return TRUE;
}

BOOL CMediaPlaylist::ExportWPL(const CString& path, const CStringArray& media)
{
    CXmlDocument xml;
    // Builds the same smil, body, seq nesting that ImportWPL walks down, with the full paths as
    // sources.
    xml.AddElement("smil");
    xml.AddChildElement("body");
    xml.EnterElement();
    xml.AddChildElement("seq");
    xml.EnterElement();
    for (INT_PTR i = 0; i < media.GetSize(); ++i) {
        xml.AddChildElement("media");
        xml.AddChildAttribute("src", media[i]);
    }
    CreateFolder(FolderPart(path));
    ReplaceWithText(path, xml.GetText());
    return TRUE;
}
