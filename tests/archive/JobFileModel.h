// The job file JobSettings.dat as documented, field by field: the values a
// new job gets and the bytes they make. Tests change a few values and compare
// what the job record writes or reads with these bytes.
#pragma once
#include <afx.h>

#include <string>
#include <vector>

#include "JobTestSupport.h"

namespace jobtest {

struct FilterRule
{
    std::string key;  // folder, or "Apply to all folders"
    DWORD word = 0;
    std::string reserved;
    std::string include = "*.*";
    std::string exclude;
    DWORD mode = 0;
    DWORD flag = 1;
};

struct JobFile
{
    DWORD f1_reserved = 0;
    std::string f2_name = "New Backup Job";
    std::string f3_description;
    std::string f4_generatedDescription;
    DWORD f5_descriptionEdited = 0;
    DWORD f6_creationTime = 0;
    DWORD f7_jobTime = 0;
    DWORD f8_nameFollowsJob = 1;
    std::string f9_fileName = "New Backup Job.qxr";
    DWORD f10_timeStamp = 0;
    DWORD f11_timeStampFormat = 0;
    DWORD f12_purgeMode = 0;
    DWORD f13_purge1 = 3;
    DWORD f14_purge2 = 3;
    DWORD f15_mediaType = 0;
    std::string f16_outputPath;
    DWORD f17_shortcut = 0;
    DWORD f18_sfx = 0;
    DWORD f19_importedSelection = 0;
    DWORD f20_recomputeTree = 0;
    std::string f21_localLan;
    std::string f22_splitSize = "2 GB";
    DWORD f23_reserved = 0;
    DWORD f24_removableIndex = 0;
    std::string f25_removableDrive;
    DWORD f26_removableErase = 0;
    DWORD f27_reserved = 0;
    std::string f28_ftpHost;
    std::string f29_ftpUser;
    std::string f30_ftpPassword;
    std::string f31_ftpFolder;
    std::string f32_proxyHost;
    DWORD f33_ftpPort = 21;
    DWORD f34_proxyPort = 21;
    DWORD f35_passive = 1;
    DWORD f36_useProxy = 0;
    DWORD f37_reserved = 0;
    DWORD f38_preConfig = 1;
    DWORD f39_keepLocally = 0;
    DWORD f40_proxyLogon = 0;
    std::string f41_proxyPassword;
    std::string f42_proxyUser;
    std::string f43_ftpSize = "0";
    DWORD f44_ftpTimeout = 30;
    DWORD f45_ftpRetry = 1;
    std::string f46_storePath;
    DWORD f47_ftpTries = 5;
    DWORD f48_unitIndex = 0;
    std::string f49_reserved;
    DWORD f50_spaceType = 0;
    std::string f51_discSize = "600 mb";
    DWORD f52_packetWriting = 0;
    DWORD f53_discErase = 0;
    DWORD f54_copyCache = 0;
    DWORD f55_copyMediaType = 0xFFFFFFFF;  // -1
    DWORD f56_reserved = 0;
    DWORD f57_tapeDrive = 0;
    std::string f58_tapePath;
    DWORD f59_tapeErase = 0;
    DWORD f60_tapeCompression = 0;
    DWORD f61_reserved = 0;
    std::string f62_reserved = "10 GB";
    DWORD f63_backupType = 0;
    DWORD f64_newArchive = 1;
    DWORD f65_compression = 1;
    DWORD f66_level = 6;
    DWORD f67_security = 0;
    std::string f68_password;
    DWORD f69_mailReport = 0;
    DWORD f70_reportCondition = 0;
    DWORD f71_exitProgram = 0;
    DWORD f72_shutdown = 0;
    DWORD f73_aesType = 0;
    std::string f74_mediaLabel;
    DWORD f75_advanced = 0;
    DWORD f76_desktopShortcuts = 1;
    DWORD f77_wholeRegistry = 0;
    DWORD f78_ieSettings = 1;
    DWORD f79_ieCookies = 1;
    DWORD f80_90_winGroups[11] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    std::vector<std::string> f91_registryKeys;
    std::vector<FilterRule> f92_filters;  // in the map's iteration order

    std::string Write() const
    {
        Bytes b;
        b.u32(f1_reserved)                  //  1 reserved word
            .text(f2_name)                  //  2 job name
            .text(f3_description)           //  3 description
            .text(f4_generatedDescription)  //  4 generated description
            .u32(f5_descriptionEdited)      //  5 description-edited flag
            .u32(f6_creationTime)           //  6 creation time
            .u32(f7_jobTime)                //  7 job time
            .u32(f8_nameFollowsJob)         //  8 output name follows job name
            .text(f9_fileName)              //  9 output file name
            .u32(f10_timeStamp)             // 10 time stamp on
            .u32(f11_timeStampFormat)       // 11 time-stamp format
            .u32(f12_purgeMode)             // 12 purge mode
            .u32(f13_purge1)                // 13 first purge value
            .u32(f14_purge2)                // 14 second purge value
            .u32(f15_mediaType)             // 15 media type
            .text(f16_outputPath)           // 16 output path
            .u32(f17_shortcut)              // 17 desktop shortcut
            .u32(f18_sfx)                   // 18 self-extracting archive
            .u32(f19_importedSelection)     // 19 imported-selection flag
            .u32(f20_recomputeTree)         // 20 recompute-tree flag
            .text(f21_localLan)             // 21 Local/Lan folder
            .text(f22_splitSize)            // 22 split size text
            .u32(f23_reserved)              // 23 reserved
            .u32(f24_removableIndex)        // 24 removable drive index
            .text(f25_removableDrive)       // 25 removable drive root
            .u32(f26_removableErase)        // 26 erase removable disk
            .u32(f27_reserved)              // 27 reserved
            .text(f28_ftpHost)              // 28 FTP host
            .text(f29_ftpUser)              // 29 FTP user
            .text(f30_ftpPassword)          // 30 FTP password (stored form)
            .text(f31_ftpFolder)            // 31 FTP folder
            .text(f32_proxyHost)            // 32 FTP proxy host
            .u32(f33_ftpPort)               // 33 FTP port
            .u32(f34_proxyPort)             // 34 FTP proxy port
            .u32(f35_passive)               // 35 passive mode
            .u32(f36_useProxy)              // 36 use proxy
            .u32(f37_reserved)              // 37 reserved
            .u32(f38_preConfig)             // 38 pre-configured settings
            .u32(f39_keepLocally)           // 39 keep locally
            .u32(f40_proxyLogon)            // 40 proxy log-on
            .text(f41_proxyPassword)        // 41 proxy password (stored form)
            .text(f42_proxyUser)            // 42 proxy user
            .text(f43_ftpSize)              // 43 FTP size text
            .u32(f44_ftpTimeout)            // 44 FTP time-out
            .u32(f45_ftpRetry)              // 45 retry after an error
            .text(f46_storePath)            // 46 local store path
            .u32(f47_ftpTries)              // 47 number of tries
            .u32(f48_unitIndex)             // 48 DVD/CD unit index
            .text(f49_reserved)             // 49 reserved text
            .u32(f50_spaceType)             // 50 DVD/CD space type
            .text(f51_discSize)             // 51 DVD/CD volume size text
            .u32(f52_packetWriting)         // 52 packet writing
            .u32(f53_discErase)             // 53 erase disc
            .u32(f54_copyCache)             // 54 disc copy cache flag
            .u32(f55_copyMediaType)         // 55 disc copy media type
            .u32(f56_reserved)              // 56 reserved
            .u32(f57_tapeDrive)             // 57 tape drive number
            .text(f58_tapePath)             // 58 tape path
            .u32(f59_tapeErase)             // 59 tape erase
            .u32(f60_tapeCompression)       // 60 tape hardware compression
            .u32(f61_reserved)              // 61 reserved
            .text(f62_reserved)             // 62 reserved text
            .u32(f63_backupType)            // 63 backup type
            .u32(f64_newArchive)            // 64 new archive each run
            .u32(f65_compression)           // 65 compression type
            .u32(f66_level)                 // 66 compression level
            .u32(f67_security)              // 67 security
            .text(f68_password)             // 68 archive password (stored form)
            .u32(f69_mailReport)            // 69 mail the report
            .u32(f70_reportCondition)       // 70 report condition
            .u32(f71_exitProgram)           // 71 exit after the run
            .u32(f72_shutdown)              // 72 shut down after the run
            .u32(f73_aesType)               // 73 AES key type
            .text(f74_mediaLabel)           // 74 media label
            .u32(f75_advanced)              // 75 third advanced option
            .u32(f76_desktopShortcuts)      // 76 Desktop: list shortcut files
            .u32(f77_wholeRegistry)         // 77 whole registry
            .u32(f78_ieSettings)            // 78 IE registry settings
            .u32(f79_ieCookies);            // 79 IE cookie files
        for (DWORD flag : f80_90_winGroups)
            b.u32(flag);                    // 80-90 Windows-settings groups
        b.count(static_cast<DWORD>(f91_registryKeys.size()));  // 91 registry keys, head to tail
        for (const std::string& key : f91_registryKeys)
            b.text(key);
        b.count(static_cast<DWORD>(f92_filters.size()));  // 92 filter rules: key, tagged object
        for (size_t i = 0; i < f92_filters.size(); i++)
        {
            const FilterRule& r = f92_filters[i];
            b.text(r.key);
            if (i == 0)
                b.newClass("CFileFiltersObj");  // class gets index 1, the object 2
            else
                b.oldClass(1);                  // later objects take the next indices
            b.u32(r.word).text(r.reserved).text(r.include).text(r.exclude).u32(r.mode).u32(r.flag);
        }
        return b.str();
    }
};

}  // namespace jobtest
