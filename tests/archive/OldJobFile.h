// The previous version's ProjectData.xdat, field by field as documented, in
// its four layouts. Tests read the values back through the conversion.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "JobTestSupport.h"

namespace jobtest {

enum Layout { kOldest, kV1, kV2, kV3 };

const DWORD kUnused = 0xDEADBEEF;  // words the conversion does not take over
const char kUnusedText[] = "unused";

struct OldRule
{
    std::string key;
    DWORD word;
    std::string reserved, include, exclude;
    DWORD mode, flag;
};

// ProjectData.xdat field by field; the values are the ones every test reads
// back through the conversion.
struct OldJob
{
    std::string output = "C:\\Backups\\Old.qxr";
    std::string name = "Old job";
    std::string description = "Made by the old version";
    DWORD time = 1078495629;  // 2004-03-05
    DWORD level = 9;
    DWORD media = 1;
    std::string split = "650 MB";
    DWORD backupType = 1;
    std::string drive = "E:\\";
    std::string reserved = "r";
    DWORD driveIndex = 2;
    DWORD unitIndex = 3;
    std::string password = "old-zip";
    // Group B.
    DWORD sfx = 1, ftp = 0;
    std::string ftpHost = "ftp.example.org", ftpUser = "anna", ftpPassword = "old-ftp", ftpFolder = "/up",
                proxyHost = "proxy";
    DWORD ftpPort = 2121, proxyPort = 8021, passive = 1, useProxy = 1, ftpReserved = 37, preConfig = 1,
          keepLocal = 1, proxyLogon = 1;
    std::string proxyPassword = "old-proxy", proxyUser = "puser";
    DWORD timeStamp = 1, timeStampFormat = 4;
    // Group C.
    DWORD compression = 0, security = 1, mailReport = 1, reportCondition = 1, shutdown = 1;
    // Group E.
    DWORD wholeRegistry = 1, ie1 = 0, ie2 = 0;
    DWORD win[11] = {0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0};
    DWORD packetWriting = 1, shortcut = 1, erase = 1, purgeMode = 2, purgeDays = 12, purgeRuns = 13;
    // Group F.
    std::vector<std::string> registry = {"k1", "k2"};
    std::vector<OldRule> filters = {{"C:\\Data", 4, "old", "*.doc", "*.tmp", 1, 0}};

    void GroupA(Bytes& b) const
    {
        b.text(name).text(description);
        for (int i = 0; i < 5; i++)
            b.text(kUnusedText);                      // five texts not taken over
        b.u32(time).u32(kUnused).u32(kUnused)         // U-time, two words not taken over
            .u32(level).u32(media).text(split)        // U-level, U-media, T-split
            .u32(kUnused).text(kUnusedText)           // a word and a text not taken over
            .u32(backupType)                          // U-backup-type
            .u32(kUnused).text(kUnusedText).u32(kUnused)  // not taken over
            .text(drive).text(reserved)               // T-drive, T-reserved
            .u32(driveIndex).u32(unitIndex)           // U-drive-index, U-unit-index
            .u32(kUnused).u32(kUnused)                // two words not taken over
            .text(password).text(kUnusedText);        // T-password, a text not taken over
    }
    void GroupB(Bytes& b) const
    {
        b.u32(sfx).u32(ftp).text(ftpHost).text(ftpUser).text(ftpPassword).text(ftpFolder).text(proxyHost)
            .u32(ftpPort).u32(proxyPort).u32(passive).u32(useProxy)
            .u32(ftpReserved)                         // the reserved word (field 37)
            .u32(preConfig).u32(keepLocal).u32(proxyLogon).text(proxyPassword).text(proxyUser)
            .u32(timeStamp).text(kUnusedText).u32(timeStampFormat);
    }
    void GroupC(Bytes& b) const
    {
        b.text("3 GB").u32(kUnused).text(kUnusedText)  // first text, a word, a text: not taken over
            .u32(compression).u32(kUnused)
            .u32(security).u32(mailReport).u32(reportCondition).u32(shutdown);
    }
    void GroupD(Bytes& b) const
    {
        b.count(2).text("a").text("b");  // two lists not taken over
        b.count(1).text("c");
    }
    void GroupE(Bytes& b) const
    {
        b.u32(wholeRegistry).u32(ie1).u32(kUnused).u32(ie2);
        for (DWORD flag : win)
            b.u32(flag);
        b.u32(packetWriting).u32(shortcut).u32(kUnused).u32(erase).u32(purgeMode).u32(purgeDays).u32(purgeRuns);
    }
    void GroupF(Bytes& b) const
    {
        b.count(static_cast<DWORD>(registry.size()));
        for (const std::string& k : registry)
            b.text(k);
        b.count(static_cast<DWORD>(filters.size()));
        for (size_t i = 0; i < filters.size(); i++)
        {
            const OldRule& r = filters[i];
            b.text(r.key);
            if (i == 0)
                b.newClass("CWildCardFolder");
            else
                b.oldClass(1);
            b.u32(r.word).text(r.reserved).text(r.include).text(r.exclude).u32(r.mode).u32(r.flag);
        }
    }
    std::string Write(Layout layout) const
    {
        Bytes b;
        if (layout == kOldest)
        {
            b.text(output);  // the first text is the output path itself
            GroupA(b);
            GroupD(b);
            return b.str();
        }
        b.text("V1").u32(layout == kV1 ? 1 : layout == kV2 ? 2 : 3).text(output);
        GroupA(b);
        GroupB(b);
        if (layout != kV1)
            GroupC(b);
        if (layout == kV3)
        {
            GroupE(b);
            GroupF(b);
        }
        else
        {
            GroupD(b);
        }
        return b.str();
    }
};

}  // namespace jobtest
