/*
 * Checks how CZipStorage spreads files over numbered volumes, both of a fixed size and on
 * removable disks. Each test opens a storage, reports file sizes to it one at a time and then
 * reads its volume counters. A fake medium supplies the free space and takes the labels, while a
 * recording callback answers the requests for the next disk. Both must be in place before the
 * storage is opened, because opening in mode 3 with volume size 0 already asks for the first disk.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CZipException.h"
#include "CZipSpanCallback.h"
#include "CZipStorage.h"
#include "CZipVolumeMedia.h"

namespace {

// The 64-bit type matters, as 6 * GiB does not fit in 32 bits.
const ULONGLONG GiB = 1ull << 30;

// Removable media of a known free space whose labelling can fail a few times.
class FakeMedia : public CZipVolumeMedia
{
public:
    // The object is the current medium for as long as it lives. The destructor leaves no medium at
    // all, so the lifetimes of two of these must not overlap.
    FakeMedia() { CZipVolumeMedia::SetCurrent(this); }
    ~FakeMedia() override { CZipVolumeMedia::SetCurrent(NULL); }

    ULONGLONG GetFreeBytes(const CString& root) override
    {
        roots.push_back(std::string(root));
        return freeSpace;
    }
    BOOL SetLabel(const CString&, const CString& label) override
    {
        if (labelFailures > 0) {
            --labelFailures;
            return FALSE;
        }
        labels.push_back(std::string(label));
        return TRUE;
    }

    ULONGLONG freeSpace = 0;
    int labelFailures = 0;
    std::vector<std::string> labels;
    std::vector<std::string> roots;
};

struct SpanRequest
{
    std::string path;
    DWORD disk;
    int code;
};

class RecordingSpan : public CZipSpanCallback
{
public:
    bool Callback(int iCode) override
    {
        seen.push_back({std::string(m_szExternalFile), m_uDiskNeeded, iCode});
        // The request is stored first, so the size includes the one being answered. With refuseAt
        // = 1 the first request gives 1 <= 1 and is granted, the second gives 2 <= 1 and is
        // refused.
        return refuseAt < 0 || static_cast<int>(seen.size()) <= refuseAt;
    }
    std::vector<SpanRequest> seen;
    int refuseAt = -1;  // the number of requests answered before a refusal
};

int CauseOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (CZipException* e) {
        // Read before Delete, which frees the exception; MFC exceptions are thrown by pointer and
        // the catcher releases them.
        int cause = e->m_iCause;
        e->Delete();
        return cause;
    }
    return 0;
}

TEST(CopyVolumeTest, FilesAreCountedIntoVolumes)
{
    struct Case
    {
        const char* name;
        int openMode;
        ULONGLONG volumeSize;
        ULONGLONG freeSpace;  // of each removable disk
        std::vector<ULONGLONG> files;
        int wantVolume;
        ULONGLONG wantBytes;
        int wantFiles;
        ULONGLONG wantFree;
    };
    // Volume numbers start at 0, and the wanted bytes, files and free space belong to the last
    // volume. A fixed volume that holds something is left when the new file would reach its size,
    // so 600 + 400 = 1000 moves on. A removable disk is left once its space is used up: after 900
    // there are 100 free, so 300 still goes there and the free space reads 0 instead of wrapping
    // below it. The next 50 then opens volume 1 with 950 left.
    const Case kCases[] = {
        {"fixed: the third 400 opens volume 2", 3, 1000, 0, {400, 400, 400}, 1, 400, 1, 600},
        {"fixed: an exact fit opens the next volume", 3, 1000, 0, {600, 400}, 1, 400, 1, 600},
        {"fixed: an oversized file stays in the empty volume", 3, 1000, 0, {1500}, 0, 1500, 1, 0},
        {"fixed: the file after an oversized one moves on", 3, 1000, 0, {1500, 10}, 1, 10, 1, 990},
        {"no volumes", 2, 5000, 0, {400, 400, 400}, 0, 1200, 3, 3800},
        {"disks: the last file may cross the free space", 3, 0, 1000, {900, 300}, 0, 1200, 2, 0},
        {"disks: a full disk is changed", 3, 0, 1000, {900, 300, 50}, 1, 50, 1, 950},
        {"disks: free space above 4 GiB", 3, 0, 6 * GiB, {5 * GiB, GiB / 2}, 0, 5 * GiB + GiB / 2, 2, GiB / 2},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        FakeMedia media;
        media.freeSpace = c.freeSpace;
        RecordingSpan span;
        CZipStorage storage;
        storage.m_pSpanChangeVolumeFunc = &span;
        storage.Open_NoComp("E:\\backup", c.openMode, c.volumeSize);
        for (ULONGLONG size : c.files)
            EXPECT_EQ(0, storage.AccountFile_NoComp(size, "E:\\backup"));
        EXPECT_EQ(c.wantVolume, storage.m_iCopyVolumeNumber);
        EXPECT_EQ(c.wantBytes, storage.m_uCopyBytesInVolume);
        EXPECT_EQ(c.wantFiles, storage.m_iCopyFilesInVolume);
        EXPECT_EQ(c.wantFree, storage.GetFreeInVolume_NoComp());
    }
}

TEST(CopyVolumeTest, EachDiskIsAskedForAndLabelled)
{
    FakeMedia media;
    media.freeSpace = 1000;
    RecordingSpan span;
    CZipStorage storage;
    storage.m_pSpanChangeVolumeFunc = &span;
    storage.Open_NoComp("E:\\backup\\run", 3, 0);
    storage.AccountFile_NoComp(1000, "E:\\backup\\run");
    // Set after the open, so disk 1 takes its label at once and the two failures fall on disk 2.
    media.labelFailures = 2;
    storage.AccountFile_NoComp(700, "E:\\backup\\run");

    // At open: disk 1 with code 4; the change: disk 2 with the size needed,
    // then twice more after the label failed.
    ASSERT_EQ(4u, span.seen.size());
    const int wantCodes[] = {4, 700, -3, -3};
    for (size_t i = 0; i < span.seen.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ("E:\\backup\\run", span.seen[i].path);
        EXPECT_EQ(i == 0 ? 1u : 2u, span.seen[i].disk);
        EXPECT_EQ(wantCodes[i], span.seen[i].code);
    }
    EXPECT_EQ((std::vector<std::string>{"pkback# 001", "pkback# 002"}), media.labels);
    // Free space is read once per labelled disk, from the root of the drive and not the backup
    // folder. The two failed labels add no entry.
    EXPECT_EQ((std::vector<std::string>{"E:\\", "E:\\"}), media.roots);
}

TEST(CopyVolumeTest, SpanningFailures)
{
    FakeMedia media;
    media.freeSpace = 100;

    CZipStorage noCallback;
    EXPECT_EQ(CZipException::noCallback, CauseOf([&] { noCallback.Open_NoComp("E:\\b", 3, 0); }));

    RecordingSpan refusing;
    refusing.refuseAt = 1;
    CZipStorage disks;
    disks.m_pSpanChangeVolumeFunc = &refusing;
    disks.Open_NoComp("E:\\b", 3, 0);
    disks.AccountFile_NoComp(100, "E:\\b");
    EXPECT_EQ(CZipException::aborted, CauseOf([&] { disks.AccountFile_NoComp(1, "E:\\b"); }));

    // A disk that never takes a label is given up instead of asked for forever.
    RecordingSpan patient;
    CZipStorage unlabelled;
    unlabelled.m_pSpanChangeVolumeFunc = &patient;
    // The callback grants every request here, so the abort has to come from the storage's own
    // limit on label attempts.
    media.labelFailures = 1000;
    EXPECT_EQ(CZipException::aborted, CauseOf([&] { unlabelled.Open_NoComp("E:\\b", 3, 0); }));

    // Volumes 001 to 999: the change after volume number 998 is refused.
    CZipStorage fixed;
    fixed.Open_NoComp("", 3, 10);
    fixed.AccountFile_NoComp(10, "");
    // Gets near the limit without filling 997 volumes. The 10 bytes already counted stay, so the
    // volume is still full and the next file has to move on.
    fixed.m_iCopyVolumeNumber = 997;
    EXPECT_EQ(0, CauseOf([&] { fixed.AccountFile_NoComp(10, ""); }));
    EXPECT_EQ(998, fixed.m_iCopyVolumeNumber);
    EXPECT_EQ(CZipException::tooManyVolumes, CauseOf([&] { fixed.AccountFile_NoComp(10, ""); }));
}

TEST(CopyVolumeTest, OpeningToReadAndClosing)
{
    CZipStorage storage;
    storage.Open_NoComp("", 2, 1000);
    storage.AccountFile_NoComp(10, "");
    storage.Open_NoComp("", 0, 0);  // opening to read keeps the volume
    EXPECT_EQ(0, storage.m_iCopyVolumeNumber);
    EXPECT_EQ(0u, storage.m_uCopyBytesInVolume);
    storage.Reset_NoComp();
    // Since 0 is the first volume, -1 is what marks a storage without one.
    EXPECT_EQ(-1, storage.m_iCopyVolumeNumber);
    EXPECT_EQ(0u, storage.m_uCopyLastFileSize);
}

}  // namespace
