/*
 * Builds a fixed set of files and folders in memory and writes it below a root folder. A name
 * ending in a backslash becomes a folder and other names become files. The noise comes from a
 * seeded generator, so repeated runs give the same tree.
 */
#include "ZipTestTree.h"

#include <gtest/gtest.h>
#include <TestSupport.h>
#include "CZipArchive.h"

namespace ziptest {

std::string NoiseBytes(size_t n, unsigned seed)
{
    std::string s(n, '\0');
    unsigned x = seed;
    for (size_t i = 0; i < n; i++) {
        x = x * 1664525u + 1013904223u;
        // The top byte is taken because the low bits of such a generator repeat after a few steps.
        s[i] = static_cast<char>(x >> 24);
    }
    return s;
}

std::vector<TreeFile> SampleTree()
{
    std::string text;
    for (int i = 0; i < 3000; i++)
        text += "line " + std::to_string(i) + " of the sample text, with words repeated\r\n";
    return {
        {"text.txt", text},
        {"random.bin", NoiseBytes(70000, 7)},
        {"empty.dat", ""},
        {"nested\\", ""},
        {"nested\\deeper\\", ""},
        {"nested\\deeper\\note.txt", "a note in a nested folder\n"},
        {"emptydir\\", ""},
    };
}

void WriteTree(const std::string& root, const std::vector<TreeFile>& files)
{
    CZipArchive::CreateFolders(root.c_str());
    for (const TreeFile& f : files) {
        std::string path = root + "\\" + f.name;
        if (!f.name.empty() && f.name.back() == '\\') {
            CZipArchive::CreateFolders(path.c_str());
            continue;
        }
        size_t slash = path.rfind('\\');
        // Creating the parent here spares a file from needing its folder entry earlier in the
        // list.
        CZipArchive::CreateFolders(path.substr(0, slash).c_str());
        qxtest::WriteFileBytes(path, f.bytes);
    }
}

}  // namespace ziptest
