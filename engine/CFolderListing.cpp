#include "CFolderListing.h"

#include <windows.h>

std::string CFolderListing::Key(const char* name)
{
    CString upper(name);
    upper.MakeUpper();
    return upper.GetString();
}

void CFolderListing::Reset()
{
    m_strFolder.Empty();
    m_bListed = FALSE;
    m_nAsked = 0;
    m_names.clear();
    m_doneFolders.clear();
}

BOOL CFolderListing::MayExist(const CString& path)
{
    const int slash = path.ReverseFind('\\');
    if (slash <= 0 || slash == path.GetLength() - 1)
        return TRUE;
    const std::string folder = Key(path.Left(slash));
    if (folder != m_strFolder.GetString()) {
        // The first question about a folder is answered by the caller's own
        // look: one file going into a big folder costs no listing.
        m_names.clear();
        m_bListed = FALSE;
        m_strFolder = folder.c_str();
        m_nAsked = 0;
    }
    if (++m_nAsked == 2) {
        // Back to a folder listed before: files restored since are not in
        // that listing, and listing it again each time would cost more than
        // it saves.
        if (!m_doneFolders.insert(folder).second)
            return TRUE;
        WIN32_FIND_DATAA found;
        HANDLE hFind = ::FindFirstFileA(path.Left(slash) + "\\*", &found);
        if (hFind != INVALID_HANDLE_VALUE) {
            do {
                m_names.insert(Key(found.cFileName));
                if (found.cAlternateFileName[0] != '\0')
                    m_names.insert(Key(found.cAlternateFileName));
            } while (::FindNextFileA(hFind, &found));
            m_bListed = ::GetLastError() == ERROR_NO_MORE_FILES;
            ::FindClose(hFind);
        } else {
            // A folder that is not there holds nothing yet.
            const DWORD error = ::GetLastError();
            m_bListed = error == ERROR_PATH_NOT_FOUND || error == ERROR_FILE_NOT_FOUND;
        }
    }
    if (!m_bListed)
        return TRUE;
    return m_names.count(Key(path.Mid(slash + 1))) != 0;
}
