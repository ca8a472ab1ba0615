// What a folder held when a run first looked into it, so that a restore asks
// the file system once per folder instead of once per file whether a file
// is in the way (a name that is not there is the slow question under Wine).
// The answer may be old: a caller that takes "not listed" for "not there"
// must write without replacing and look again when that is refused.
#pragma once
#include <afx.h>

#include <set>
#include <string>

class CFolderListing
{
public:
    // FALSE only when the folder's listing, taken on the second question in
    // a row about it, did not hold the name; TRUE when it did, on the first
    // question, when the folder could not be listed, or when it was listed
    // before another (each folder is listed once a run).
    BOOL MayExist(const CString& path);
    // The next question lists again (a new run, or a file that appeared).
    void Reset();

private:
    static std::string Key(const char* name);
    CString m_strFolder;  // upper case; empty: nothing listed
    BOOL m_bListed = FALSE;
    int m_nAsked = 0;  // questions about this folder in a row
    std::set<std::string> m_names;
    std::set<std::string> m_doneFolders;
};
