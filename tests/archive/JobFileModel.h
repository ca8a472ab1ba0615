// The job file JobSettings.dat as documented, field by field: the values a
// new job gets and the bytes they make. Tests change a few values and compare
// what the job record writes or reads with these bytes.
#pragma once
#include <afx.h>

#include "CFileFiltersObj.h"
#include "CProjectData.h"

#include <string>
#include <vector>

#include "JobTestSupport.h"

namespace jobtest {

// One stored filter rule. The key is not part of the rule object: Fill uses it as the map key and
// Write puts it in front of the object's tag. The other six members stand in the order of the
// object's bytes, and Distinct sets them by position, so moving a member here changes which value
// it gets there.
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

// The number in a member's name is its place in the file. Fill puts the values into a record and
// Write turns the same values into bytes without using a record, so the two sides can be compared.
// A new or changed field has to be handled in four places: the member with its default, Distinct,
// Fill and Write.
struct JobFile
{
    // Numbers, flags and times are held as DWORD because each takes four bytes in the file; Fill
    // casts them to the record's BOOL, int or CTime.
    DWORD f1_reserved = 0;
    std::string f2_name = "New Backup Job";
    std::string f3_description;
    std::string f4_generatedDescription;
    DWORD f5_descriptionEdited = 0;
    DWORD f6_creationTime = 0;
    DWORD f7_jobTime = 0;
    DWORD f8_nameFollowsJob = 1;
    // Nothing here derives this name from f2_name, even though f8_nameFollowsJob starts at 1. A
    // test that renames the job has to set the expected file name itself.
    std::string f9_fileName = "New Backup Job.qxr";
    DWORD f10_timeStamp = 0;
    DWORD f11_timeStampFormat = 0;
    DWORD f12_purgeMode = 0;
    // Both purge values start at 3, so the default bytes look the same if the record swaps its day
    // count and run count. Only the different values from Distinct show such a swap.
    DWORD f13_purge1 = 3;
    DWORD f14_purge2 = 3;
    DWORD f15_mediaType = 0;
    std::string f16_outputPath;
    DWORD f17_shortcut = 0;
    DWORD f18_sfx = 0;
    DWORD f19_importedSelection = 0;
    DWORD f20_recomputeTree = 0;
    std::string f21_localLan;
    // Sizes of this kind are text, not numbers: "2 GB" is stored as the length byte 04 and four
    // characters.
    std::string f22_splitSize = "2 GB";
    DWORD f23_reserved = 0;
    DWORD f24_removableIndex = 0;
    std::string f25_removableDrive;
    DWORD f26_removableErase = 0;
    DWORD f27_reserved = 0;
    std::string f28_ftpHost;
    std::string f29_ftpUser;
    // Held in the stored form, like f41 and f68. Fill and Write pass the text on unchanged, so a
    // test that starts from a readable password must convert it before setting the field.
    std::string f30_ftpPassword;
    std::string f31_ftpFolder;
    std::string f32_proxyHost;
    // 21 is the standard FTP port; the proxy port starts with the same number, so the defaults
    // alone cannot tell the two apart.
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
    // A text that holds a digit: the file gets 01 30, not a four-byte zero.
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
    // Written as FF FF FF FF; the cast to int in Fill turns the same bits into -1.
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
    // Element i is field 80 + i, so the last one, element 10, is field 90. The size 11 is repeated
    // as a loop limit in Distinct and Fill and must change together with them.
    DWORD f80_90_winGroups[11] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    std::vector<std::string> f91_registryKeys;
    // Write follows the order of this vector, while an MFC map hands out its entries by hash and
    // not by insertion. With two or more rules, a test has to arrange them as the record's map
    // will enumerate them, or equal contents give different bytes.
    std::vector<FilterRule> f92_filters;  // in the map's iteration order

    // A different value in every field: two fields of one type that trade
    // places in the record's code cannot go unseen.
    static JobFile Distinct()
    {
        JobFile f;
        // The field number sits in the low bytes under a fixed high byte: word(24) is 0x5A000018.
        // The result differs from each default above and from the word of any other field.
        auto word = [](DWORD field) { return 0x5A000000 + field; };
        auto text = [](int field) { return "field " + std::to_string(field); };
        f.f1_reserved = word(1);
        f.f2_name = text(2);
        f.f3_description = text(3);
        f.f4_generatedDescription = text(4);
        f.f5_descriptionEdited = word(5);
        // The two times are counts of seconds that differ in the last digit, so a swap of creation
        // time and job time shows.
        f.f6_creationTime = 1000000006;
        f.f7_jobTime = 1000000007;
        // A flag gets a full word instead of 1. 0x5A000008 comes back only if the record carries
        // the 32 bits unchanged; code that reduced the flag to 0 or 1 would give other bytes.
        f.f8_nameFollowsJob = word(8);
        f.f9_fileName = text(9);
        f.f10_timeStamp = word(10);
        f.f11_timeStampFormat = word(11);
        f.f12_purgeMode = word(12);
        f.f13_purge1 = word(13);
        f.f14_purge2 = word(14);
        f.f15_mediaType = word(15);
        f.f16_outputPath = text(16);
        f.f17_shortcut = word(17);
        f.f18_sfx = word(18);
        f.f19_importedSelection = word(19);
        f.f20_recomputeTree = word(20);
        f.f21_localLan = text(21);
        f.f22_splitSize = text(22);
        f.f23_reserved = word(23);
        f.f24_removableIndex = word(24);
        f.f25_removableDrive = text(25);
        f.f26_removableErase = word(26);
        f.f27_reserved = word(27);
        f.f28_ftpHost = text(28);
        f.f29_ftpUser = text(29);
        f.f30_ftpPassword = text(30);
        f.f31_ftpFolder = text(31);
        f.f32_proxyHost = text(32);
        f.f33_ftpPort = word(33);
        f.f34_proxyPort = word(34);
        f.f35_passive = word(35);
        f.f36_useProxy = word(36);
        f.f37_reserved = word(37);
        f.f38_preConfig = word(38);
        f.f39_keepLocally = word(39);
        f.f40_proxyLogon = word(40);
        f.f41_proxyPassword = text(41);
        f.f42_proxyUser = text(42);
        f.f43_ftpSize = text(43);
        f.f44_ftpTimeout = word(44);
        f.f45_ftpRetry = word(45);
        f.f46_storePath = text(46);
        f.f47_ftpTries = word(47);
        f.f48_unitIndex = word(48);
        f.f49_reserved = text(49);
        f.f50_spaceType = word(50);
        f.f51_discSize = text(51);
        f.f52_packetWriting = word(52);
        f.f53_discErase = word(53);
        f.f54_copyCache = word(54);
        f.f55_copyMediaType = word(55);
        f.f56_reserved = word(56);
        f.f57_tapeDrive = word(57);
        f.f58_tapePath = text(58);
        f.f59_tapeErase = word(59);
        f.f60_tapeCompression = word(60);
        f.f61_reserved = word(61);
        f.f62_reserved = text(62);
        f.f63_backupType = word(63);
        f.f64_newArchive = word(64);
        f.f65_compression = word(65);
        f.f66_level = word(66);
        f.f67_security = word(67);
        f.f68_password = text(68);
        f.f69_mailReport = word(69);
        f.f70_reportCondition = word(70);
        f.f71_exitProgram = word(71);
        f.f72_shutdown = word(72);
        f.f73_aesType = word(73);
        f.f74_mediaLabel = text(74);
        f.f75_advanced = word(75);
        f.f76_desktopShortcuts = word(76);
        f.f77_wholeRegistry = word(77);
        f.f78_ieSettings = word(78);
        f.f79_ieCookies = word(79);
        // Gives word(80) to word(90), 0x5A000050 to 0x5A00005A, so a group stored at the wrong
        // index is noticed.
        for (DWORD i = 0; i < 11; i++)
            f.f80_90_winGroups[i] = word(80 + i);
        // Two different keys, so that a list written or read from tail to head gives other bytes.
        f.f91_registryKeys = {"key head", "key tail"};
        // The numbers are 92 followed by the member's place in the object, from 921 for the first
        // word to 926 for the flag. With a single rule the map's iteration order plays no part,
        // and Write takes only its new-class branch.
        f.f92_filters = {{"rule key", word(921), "rule reserved", "rule include", "rule exclude", word(925),
                          word(926)}};
        return f;
    }

    // The record these fields describe, member by member.
    void Fill(CProjectData& j) const
    {
        j.m_dwReserved = f1_reserved;
        // c_str() ends at the first zero byte, while Write stores the whole std::string. Texts
        // with a zero byte inside would therefore differ between the record and the expected
        // bytes.
        j.m_csJobName = f2_name.c_str();
        j.m_csDescription = f3_description.c_str();
        j.m_csGeneratedDescription = f4_generatedDescription.c_str();
        j.m_bDescriptionEdited = static_cast<BOOL>(f5_descriptionEdited);
        // The word counts seconds since 1970 in UTC: 1000000006 is 2001-09-09 01:46:46.
        j.m_tCreationTime = CTime(static_cast<time_t>(f6_creationTime));
        j.m_tJobTime = CTime(static_cast<time_t>(f7_jobTime));
        j.m_bOutputNameFollowsJobName = static_cast<BOOL>(f8_nameFollowsJob);
        j.m_csJobFileName = f9_fileName.c_str();
        j.m_bTimeStamp = static_cast<BOOL>(f10_timeStamp);
        j.m_nTimeStampFormat = static_cast<int>(f11_timeStampFormat);
        j.m_nPurgeMode = static_cast<int>(f12_purgeMode);
        j.m_nPurgeDays = static_cast<int>(f13_purge1);
        j.m_nPurgeRuns = static_cast<int>(f14_purge2);
        j.m_nMediaType = static_cast<int>(f15_mediaType);
        j.m_csJobOutputFilePath = f16_outputPath.c_str();
        j.m_bDesktopShortcut = static_cast<BOOL>(f17_shortcut);
        j.m_bSelfExtracting = static_cast<BOOL>(f18_sfx);
        j.m_bImportedSelection = static_cast<BOOL>(f19_importedSelection);
        j.m_bRecomputeTree = static_cast<BOOL>(f20_recomputeTree);
        j.m_csLocalLanPath = f21_localLan.c_str();
        j.m_csSplitSize = f22_splitSize.c_str();
        j.m_dwReserved23 = f23_reserved;
        j.m_nRemovableDriveIndex = static_cast<int>(f24_removableIndex);
        j.m_csRemovableDrive = f25_removableDrive.c_str();
        j.m_bRemovableErase = static_cast<BOOL>(f26_removableErase);
        j.m_dwReserved27 = f27_reserved;
        j.m_csFTPHost = f28_ftpHost.c_str();
        j.m_csFTPUser = f29_ftpUser.c_str();
        j.m_csFTPPassword = f30_ftpPassword.c_str();
        j.m_csFTPFolder = f31_ftpFolder.c_str();
        j.m_csFTPProxyHost = f32_proxyHost.c_str();
        j.m_nFTPPort = static_cast<int>(f33_ftpPort);
        j.m_nFTPProxyPort = static_cast<int>(f34_proxyPort);
        j.m_bFTPPassive = static_cast<BOOL>(f35_passive);
        j.m_bFTPUseProxy = static_cast<BOOL>(f36_useProxy);
        j.m_dwReserved37 = f37_reserved;
        j.m_bFTPUsePreConfig = static_cast<BOOL>(f38_preConfig);
        j.m_bFTPKeepLocally = static_cast<BOOL>(f39_keepLocally);
        j.m_bFTPProxyLogon = static_cast<BOOL>(f40_proxyLogon);
        j.m_csFTPProxyPassword = f41_proxyPassword.c_str();
        j.m_csFTPProxyUser = f42_proxyUser.c_str();
        j.m_csFTPSizeText = f43_ftpSize.c_str();
        j.m_nFTPTimeout = static_cast<int>(f44_ftpTimeout);
        j.m_bFTPRetry = static_cast<BOOL>(f45_ftpRetry);
        j.m_csFTPStorePath = f46_storePath.c_str();
        j.m_nFTPTries = static_cast<int>(f47_ftpTries);
        j.m_nDiscUnitIndex = static_cast<int>(f48_unitIndex);
        j.m_csReserved49 = f49_reserved.c_str();
        j.m_nDiscSpaceType = static_cast<int>(f50_spaceType);
        j.m_csDiscVolumeSize = f51_discSize.c_str();
        j.m_bDiscPacketWriting = static_cast<BOOL>(f52_packetWriting);
        j.m_bDiscErase = static_cast<BOOL>(f53_discErase);
        j.m_dwDiscCopyCache = f54_copyCache;
        // 0xFFFFFFFF becomes -1 here, the value a new job has.
        j.m_nDiscCopyMediaType = static_cast<int>(f55_copyMediaType);
        j.m_dwReserved56 = f56_reserved;
        j.m_nTapeDriveNumber = static_cast<int>(f57_tapeDrive);
        j.m_csTapePath = f58_tapePath.c_str();
        j.m_bTapeErase = static_cast<BOOL>(f59_tapeErase);
        j.m_bTapeCompression = static_cast<BOOL>(f60_tapeCompression);
        j.m_dwReserved61 = f61_reserved;
        j.m_csReserved62 = f62_reserved.c_str();
        j.m_nBackupType = static_cast<int>(f63_backupType);
        j.m_bNewArchiveEachRun = static_cast<BOOL>(f64_newArchive);
        j.m_nCompressionType = static_cast<int>(f65_compression);
        j.m_nCompressionLevel = static_cast<int>(f66_level);
        j.m_nSecurity = static_cast<int>(f67_security);
        j.m_csPassword = f68_password.c_str();
        j.m_bMailReport = static_cast<BOOL>(f69_mailReport);
        j.m_nReportCondition = static_cast<int>(f70_reportCondition);
        j.m_bExitAfterRun = static_cast<BOOL>(f71_exitProgram);
        j.m_bShutdownAfterRun = static_cast<BOOL>(f72_shutdown);
        j.m_nAESKeyType = static_cast<int>(f73_aesType);
        j.m_csMediaLabel = f74_mediaLabel.c_str();
        j.m_bAdvancedOption = static_cast<BOOL>(f75_advanced);
        j.m_bDesktopListShortcuts = static_cast<BOOL>(f76_desktopShortcuts);
        j.m_bWholeRegistry = static_cast<BOOL>(f77_wholeRegistry);
        j.m_bIESettings = static_cast<BOOL>(f78_ieSettings);
        j.m_bIECookies = static_cast<BOOL>(f79_ieCookies);
        for (int i = 0; i < 11; i++)
            j.m_bWinSettingsGroups[i] = static_cast<BOOL>(f80_90_winGroups[i]);
        // Emptied first, so that filling a record that already has keys replaces them instead of
        // adding to them.
        j.m_listRegistryKeys.RemoveAll();
        for (const std::string& key : f91_registryKeys)
            j.m_listRegistryKeys.AddTail(key.c_str());
        // Must come before the loop below; called after it, it would act on the rules just added.
        j.ClearFileFilters();
        for (const FilterRule& r : f92_filters)
        {
            // The map stores this pointer and Fill does not delete it, so from SetAt on the object
            // belongs to the record.
            CFileFiltersObj* pRule = new CFileFiltersObj;
            pRule->m_dwReserved = r.word;
            pRule->m_csReserved = r.reserved.c_str();
            pRule->m_csIncludeMasks = r.include.c_str();
            pRule->m_csExcludeMasks = r.exclude.c_str();
            pRule->m_nMode = static_cast<int>(r.mode);
            pRule->m_bFlag = static_cast<BOOL>(r.flag);
            // Keys must differ within f92_filters. SetAt replaces the value of a key that is
            // already there, so two rules with one key would leave one entry in the map while
            // Write still counts two.
            j.m_mapFileFilters.SetAt(r.key.c_str(), pRule);
        }
    }

    // Builds the expected file from the fields alone. The calls add to one Bytes object and return
    // it, so the order of the chain is the order in the file. There is no header in front of field
    // 1, and no field carries a number or name, so one missing or extra call shifts what follows.
    std::string Write() const
    {
        Bytes b;
        // For a new job the file starts with 00 00 00 00 for field 1, then 0E and the 14
        // characters of "New Backup Job", then one 00 byte each for the two empty descriptions.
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
        // The groups follow as eleven plain words, 44 bytes, with no count in front, unlike the
        // two lists after them.
        for (DWORD flag : f80_90_winGroups)
            b.u32(flag);                    // 80-90 Windows-settings groups
        // The count takes two bytes for lists below 65535 entries: two keys give 02 00 and then
        // each key with its own length. An empty list is just 00 00.
        b.count(static_cast<DWORD>(f91_registryKeys.size()));  // 91 registry keys, head to tail
        for (const std::string& key : f91_registryKeys)
            b.text(key);
        // A job without rules ends with the two zero bytes of this count; no class name is written
        // then.
        b.count(static_cast<DWORD>(f92_filters.size()));  // 92 filter rules: key, tagged object
        for (size_t i = 0; i < f92_filters.size(); i++)
        {
            const FilterRule& r = f92_filters[i];
            b.text(r.key);
            // The archive numbers classes and objects together as they first appear. No earlier
            // field is a tagged object, so the class is 1, the first rule 2 and the second 3. The
            // first tag is FF FF 00 00 0F 00 and the 15 letters of the name; a later rule has only
            // 01 80. If an object were ever stored before the rules, the fixed 1 would no longer
            // fit.
            if (i == 0)
                b.newClass("CFileFiltersObj");  // class gets index 1, the object 2
            else
                b.oldClass(1);                  // later objects take the next indices
            // Must keep the member order of FilterRule. A rule with default values takes 18 bytes
            // here: 4 for the word, 1 for the empty text, 4 for "*.*" with its length, 1 for the
            // empty exclude text and 4 each for mode and flag.
            b.u32(r.word).text(r.reserved).text(r.include).text(r.exclude).u32(r.mode).u32(r.flag);
        }
        return b.str();
    }
};

}  // namespace jobtest
