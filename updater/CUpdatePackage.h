// An update package: a zip archive read through the program's zip library.
// Entries are found by name without regard to case and extracted with their
// attributes and times.
#pragma once
#include <windows.h>

#include <afx.h>

#include <memory>

class CZipArchive;

class CUpdatePackage
{
public:
    CUpdatePackage();
    ~CUpdatePackage();
    CUpdatePackage(const CUpdatePackage&) = delete;
    CUpdatePackage& operator=(const CUpdatePackage&) = delete;

    // FALSE when the file cannot be opened or is no zip archive.
    BOOL Open(const CString& path);
    void Close();
    // Index of the file entry, -1 when there is none.
    int FindEntry(const CString& name);
    // Writes the entry to target in blocks of 16384 bytes, then gives it the
    // entry's attributes and times: the DOS time for all three, replaced by
    // the times of an "UT" extra field where it has them. FALSE (and no
    // target left behind) when the data is damaged or cannot be written.
    BOOL Extract(int index, const CString& target);

private:
    void ApplyTimes(int index, const CString& target);

    std::unique_ptr<CZipArchive> m_zip;
};
