/*
 * Runs a masked search over folders made for each test and compares the names it yields. Folders,
 * "." and ".." included, pass whatever the mask, while files pass only if one of the masks fits,
 * without regard to case. Walk sets folder and mask first, then calls FindFirst, and calls
 * FindNextMatch before it reads each name.
 */
#include <afx.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "CMaskFileFind.h"
#include "TestSupport.h"

namespace {

void MakeFile(const std::string& path)
{
    CloseHandle(CreateFileA(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL));
}

// Walks the folder as callers do and returns every current entry; fails the
// test when a file that does not match ever becomes current.
std::multiset<std::string> Walk(const std::string& folder, const char* masks, const std::set<std::string>& unwanted)
{
    // A multiset, so an entry yielded twice makes the comparison fail.
    std::multiset<std::string> seen;
    CMaskFileFind ff;
    ff.SetFolder(folder.c_str());
    ff.SetMask(masks);
    BOOL more = ff.FindFirst();
    while (more) {
        // The name can be read only after this call, and the result tells whether more entries
        // follow. The last entry therefore arrives together with FALSE and must still be handled
        // in this pass.
        more = ff.FindNextMatch();
        std::string name(ff.GetFileName());
        EXPECT_EQ(unwanted.count(name), 0u) << name << " became current";
        EXPECT_STRCASEEQ(ff.GetFilePath(), (folder + "\\" + name).c_str());
        seen.insert(name);
    }
    return seen;
}

}  // namespace

TEST(MaskFileFind, YieldsFoldersAndMatchingFilesOnly)
{
    std::string folder = qxtest::TestFolder();
    CreateDirectoryA((folder + "\\sub").c_str(), NULL);
    CreateDirectoryA((folder + "\\x.doc").c_str(), NULL);
    MakeFile(folder + "\\Report.DOC");
    MakeFile(folder + "\\b.xls");
    MakeFile(folder + "\\report.docx");
    // "*.doc" must not take report.docx, although the system's own wildcard search can do so
    // through the file's 8.3 name.
    std::set<std::string> unwanted = {"report.docx"};
    // Many files that do not match, so one of them is very likely the last entry.
    for (int i = 0; i < 20; i++) {
        std::string name = "note" + std::to_string(i) + ".txt";
        MakeFile(folder + "\\" + name);
        unwanted.insert(name);
    }

    std::multiset<std::string> want = {".", "..", "sub", "x.doc", "Report.DOC", "b.xls"};
    EXPECT_EQ(Walk(folder, "*.doc;*.xls", unwanted), want);

    std::set<std::string> noneWanted = unwanted;
    noneWanted.insert({"Report.DOC", "b.xls"});
    EXPECT_EQ(Walk(folder, "*.pdf", noneWanted), (std::multiset<std::string>{".", "..", "sub", "x.doc"}));

    // An empty mask accepts every file.
    for (const std::string& n : unwanted)
        want.insert(n);
    EXPECT_EQ(Walk(folder, "", {}), want);
}

TEST(MaskFileFind, FolderWithoutWantedEntries)
{
    std::string folder = qxtest::TestFolder() + "\\only";
    CreateDirectoryA(folder.c_str(), NULL);
    MakeFile(folder + "\\a.txt");
    EXPECT_EQ(Walk(folder, "*.doc", {"a.txt"}), (std::multiset<std::string>{".", ".."}));

    CMaskFileFind missing;
    missing.SetFolder((folder + "\\nope").c_str());
    EXPECT_FALSE(missing.FindFirst());
    CMaskFileFind defaults;
    EXPECT_STREQ(defaults.GetMask(), "*.*");
    defaults.SetMask("");
    EXPECT_STREQ(defaults.GetMask(), "*.*");
}
