/*
 * Checks how version records are classified and described, how a 32-bit process on 64-bit Windows
 * is detected, and how drives are sorted by type. MakeRecord builds records from plain numbers,
 * and kCases pairs each with the predicates and text it must give, so another system is one more
 * row. Other tests compare with the running system's own calls, or pass in small functions and a
 * subclass that give answers the machine may not.
 */
#include "COSVersion.h"
#include "CDriveLists.h"

#include <gtest/gtest.h>

#include <string.h>
#include <map>
#include <string>
#include <vector>

namespace {

// Fills the emulated and the underlying side alike; a test that needs them to differ changes one
// side afterwards. The memset leaves the service pack texts empty, and the defaults describe a
// workstation with no service pack and no suite.
OSVersionRecord MakeRecord(DWORD platform, DWORD major, DWORD minor, DWORD build,
                           WORD spMajor = 0, WORD spMinor = 0, DWORD product = OSV_PRODUCT_WORKSTATION,
                           DWORD suite = 0)
{
    OSVersionRecord r;
    memset(&r, 0, sizeof(r));
    r.dwEmulatedPlatformId = r.dwUnderlyingPlatformId = platform;
    r.dwEmulatedMajorVersion = r.dwUnderlyingMajorVersion = major;
    r.dwEmulatedMinorVersion = r.dwUnderlyingMinorVersion = minor;
    r.dwEmulatedBuildNumber = r.dwUnderlyingBuildNumber = build;
    r.wEmulatedServicePackMajor = r.wUnderlyingServicePackMajor = spMajor;
    r.wEmulatedServicePackMinor = r.wUnderlyingServicePackMinor = spMinor;
    r.dwProductType = product;
    r.dwSuiteMask = suite;
    return r;
}

const DWORD k9x = OSV_PLATFORM_WIN9X;
const DWORD kNT = OSV_PLATFORM_NT;
const DWORD kWS = OSV_PRODUCT_WORKSTATION;
const DWORD kSrv = OSV_PRODUCT_SERVER;
const DWORD kDC = OSV_PRODUCT_DOMAIN_CONTROLLER;

// The predicates are static members taking a record, so a plain function pointer can hold their
// address.
typedef BOOL (*Predicate)(const OSVersionRecord&);

struct NamedPredicate {
    const char* name;
    Predicate fn;
};

// Makes name and address from one word, so the two cannot drift apart: PRED(IsWin95) becomes
// {"IsWin95", &COSVersion::IsWin95}.
#define PRED(x) {#x, &COSVersion::x}
// The order here is the order of the names in Case::predicates. Moving an entry, or adding one
// that holds for an existing row, means changing the expected strings too.
const NamedPredicate kPredicates[] = {
    PRED(IsWin32s), PRED(IsWin95), PRED(IsWin95SP1), PRED(IsWin95OSR2), PRED(IsWin98),
    PRED(IsWin98SP1), PRED(IsWin98SE), PRED(IsWinME), PRED(IsWinNT31), PRED(IsWinNT350),
    PRED(IsWinNT351), PRED(IsWinNT4), PRED(IsWinNT), PRED(IsNTWorkstation), PRED(IsNTServer),
    PRED(IsNTPrimaryDomainController), PRED(IsNTBackupDomainController), PRED(IsNTEnterprise),
    PRED(IsNTDatacenter), PRED(IsWin2000), PRED(IsWin2000Professional), PRED(IsWin2000Server),
    PRED(IsWin2000DomainController), PRED(IsWin2000AdvancedServer), PRED(IsWin2000Datacenter),
    PRED(IsWinXPOrLater), PRED(IsXPPersonal), PRED(IsXPProfessional), PRED(IsWinXP),
    PRED(IsServer2003), PRED(IsServer2003DomainController), PRED(IsEnterpriseEdition),
    PRED(IsDatacenterEdition), PRED(IsWebEdition), PRED(IsTerminalServices), PRED(IsEmbedded),
    PRED(IsTerminalServicesRemoteAdmin), PRED(IsSmallBusinessEdition), PRED(IsWindowsCE),
    PRED(Is64BitEdition),
};
#undef PRED

// Joins the names of the predicates that hold with single blanks and gives an empty string if none
// does, as for the unknown 9x row. Comparing the whole list catches a predicate that wrongly holds
// as well as one that is missing.
std::string TruePredicates(const OSVersionRecord& r)
{
    std::string s;
    for (const NamedPredicate& p : kPredicates) {
        if (p.fn(r)) {
            if (!s.empty())
                s += ' ';
            s += p.name;
        }
    }
    return s;
}

struct Case {
    const char* name;
    OSVersionRecord rec;
    const char* predicates;   // every predicate that holds, in table order
    const char* description;  // underlying text
    BOOL server;
};

// A trailing zero of the minor number is dropped in the text: 4.10 reads v4.1 and 4.90 reads v4.9,
// while 4.0 and 3.51 stay. Service pack minor 1 after a major becomes a letter, so 6 and 1 give
// 6a, but 0 and 1 give 0.1, and 2 and 5 give 2.5. From 6.0 on the name is just the number, so
// build 22631 is still "Windows 10.0". The edition predicates for XP hold for 5.1 alone: the
// personal suite on 10.0 does not make IsXPPersonal true. A domain controller counts as a server.
const Case kCases[] = {
    {"Windows 95", MakeRecord(k9x, 4, 0, 950), "IsWin95", "Windows 95 v4.0 Build:950", FALSE},
    {"Windows 95 OSR2", MakeRecord(k9x, 4, 0, 1111, 2), "IsWin95OSR2",
     "Windows 95 OSR2 v4.0 Build:1111 Service Pack:2", FALSE},
    {"Windows 98 SE", MakeRecord(k9x, 4, 10, 2222), "IsWin98SE",
     "Windows 98 Second Edition v4.1 Build:2222", FALSE},
    {"Windows ME", MakeRecord(k9x, 4, 90, 3000), "IsWinME", "Windows Millenium Edition v4.9 Build:3000", FALSE},
    {"unknown 9x", MakeRecord(k9x, 4, 20, 5), "", "Windows ?? v4.2 Build:5", FALSE},
    {"NT 3.51 server", MakeRecord(kNT, 3, 51, 1057, 5, 0, kSrv), "IsWinNT351 IsWinNT IsNTServer",
     "Windows NT (Server) v3.51 Build:1057 Service Pack:5", TRUE},
    {"NT 4 SP6a workstation", MakeRecord(kNT, 4, 0, 1381, 6, 1, kWS, OSV_SUITE_UNIPROCESSOR_FREE),
     "IsWinNT4 IsWinNT IsNTWorkstation",
     "Windows NT (Workstation), (Uniprocessor Free) v4.0 Build:1381 Service Pack: 6a", FALSE},
    {"NT 4 primary DC enterprise", MakeRecord(kNT, 4, 0, 1381, 0, 0, kDC, OSV_SUITE_LANMANNT | OSV_SUITE_ENTERPRISE),
     "IsWinNT4 IsWinNT IsNTPrimaryDomainController IsNTEnterprise",
     "Windows NT (Primary Domain Controller), (Enterprise) v4.0 Build:1381", TRUE},
    {"2000 advanced server", MakeRecord(kNT, 5, 0, 2195, 4, 0, kSrv, OSV_SUITE_ENTERPRISE),
     "IsWin2000 IsWin2000Server IsWin2000AdvancedServer",
     "Windows 2000 (Server), (Advanced Server) v5.0 Build:2195 Service Pack:4", TRUE},
    {"XP Professional SP2", MakeRecord(kNT, 5, 1, 2600, 2, 0, kWS, OSV_SUITE_MULTIPROCESSOR_FREE),
     "IsWinXPOrLater IsXPProfessional IsWinXP",
     "Windows XP (Professional), (Multiprocessor Free) v5.1 Build:2600 Service Pack:2", FALSE},
    {"XP Home SP1a", MakeRecord(kNT, 5, 1, 2600, 1, 1, kWS, OSV_SUITE_PERSONAL),
     "IsWinXPOrLater IsXPPersonal IsWinXP", "Windows XP (Personal) v5.1 Build:2600 Service Pack: 1a", FALSE},
    {"Server 2003 standard", MakeRecord(kNT, 5, 2, 3790, 1, 0, kSrv, OSV_SUITE_TERMINAL),
     "IsWinXPOrLater IsServer2003 IsTerminalServices",
     "Windows Server 2003, (Standard Edition), (Terminal Services) v5.2 Build:3790 Service Pack:1", TRUE},
    {"Server 2003 web edition", MakeRecord(kNT, 5, 2, 3790, 0, 0, kSrv, OSV_SUITE_WEBEDITION),
     "IsWinXPOrLater IsServer2003 IsWebEdition", "Windows Server 2003, (Web Edition) v5.2 Build:3790", TRUE},
    {"Server 2003 DC datacenter", MakeRecord(kNT, 5, 2, 3790, 0, 0, kDC, OSV_SUITE_DATACENTER),
     "IsWinXPOrLater IsServer2003DomainController IsDatacenterEdition",
     "Windows Server 2003 (Domain Controller), (Datacenter Edition) v5.2 Build:3790", TRUE},
    {"Windows 7 SP1", MakeRecord(kNT, 6, 1, 7601, 1, 0, kWS, OSV_SUITE_TS_REMOTEADMIN), "IsWinXPOrLater IsTerminalServicesRemoteAdmin",
     "Windows 6.1 (Professional), (Terminal Services in Remote Admin Mode) v6.1 Build:7601 Service Pack:1", FALSE},
    {"Windows 10", MakeRecord(kNT, 10, 0, 19045), "IsWinXPOrLater", "Windows 10.0 (Professional) v10.0 Build:19045", FALSE},
    {"Windows 11 home", MakeRecord(kNT, 10, 0, 22631, 0, 0, kWS, OSV_SUITE_PERSONAL), "IsWinXPOrLater",
     "Windows 10.0 (Personal) v10.0 Build:22631", FALSE},
    {"Server 2019 enterprise", MakeRecord(kNT, 10, 0, 17763, 0, 0, kSrv, OSV_SUITE_ENTERPRISE),
     "IsWinXPOrLater IsEnterpriseEdition",
     "Windows 10.0 (Server), (Enterprise Edition) v10.0 Build:17763", TRUE},
    {"Server 2008 R2 standard", MakeRecord(kNT, 6, 1, 7600, 0, 0, kSrv), "IsWinXPOrLater",
     "Windows 6.1 (Server), (Standard Edition) v6.1 Build:7600", TRUE},
    {"small business server", MakeRecord(kNT, 5, 0, 2195, 0, 0, kSrv, OSV_SUITE_SMALLBUSINESS),
     "IsWin2000 IsWin2000Server IsSmallBusinessEdition",
     "Windows 2000 (Server), (BackOffice Small Business Edition) v5.0 Build:2195", TRUE},
    {"Windows CE", MakeRecord(OSV_PLATFORM_CE, 3, 0, 0), "IsWindowsCE", "Windows CE v3.0", FALSE},
    {"Win32s", MakeRecord(OSV_PLATFORM_WIN32S, 3, 10, 0), "IsWin32s", "Unknown OS v3.1", FALSE},
    {"service pack 0.1", MakeRecord(kNT, 5, 1, 2600, 0, 1), "IsWinXPOrLater IsXPProfessional IsWinXP",
     "Windows XP (Professional) v5.1 Build:2600 Service Pack:0.1", FALSE},
    {"service pack 2.5", MakeRecord(kNT, 5, 0, 2195, 2, 5), "IsWin2000 IsWin2000Professional",
     "Windows 2000 (Professional) v5.0 Build:2195 Service Pack:2.5", FALSE},
};

}  // namespace

TEST(OSVersion, PredicatesAndDescriptions)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.predicates, TruePredicates(c.rec));
        // Set afresh for each row, so that TRUE from one server row cannot carry over to the next.
        BOOL server = FALSE;
        EXPECT_STREQ(c.description, COSVersion::GetOSDescription(c.rec, FALSE, &server));
        EXPECT_EQ(c.server, server);
    }
}

TEST(OSVersion, EmulatedDescriptionUsesEmulatedNumbers)
{
    // A 9x program under Win32s: the emulated side says 3.95, the system itself 3.10.
    OSVersionRecord r = MakeRecord(k9x, 3, 95, 0);
    r.dwUnderlyingPlatformId = OSV_PLATFORM_WIN32S;
    r.dwUnderlyingMajorVersion = 3;
    r.dwUnderlyingMinorVersion = 10;
    EXPECT_STREQ("Windows ?? v3.95", COSVersion::GetOSDescription(r, TRUE));
    EXPECT_STREQ("Unknown OS v3.1", COSVersion::GetOSDescription(r, FALSE));
}

TEST(OSVersion, FirstNumberOfServicePackText)
{
    struct NumCase {
        const char* text;
        int want;
    };
    // The number ends at the first character that is not a digit, so "12a" gives 12; a text
    // without digits gives 0.
    const NumCase kNums[] = {{"", 0}, {"Service Pack 3", 3}, {"Service Pack 12a", 12}, {"none", 0}};
    for (const NumCase& c : kNums) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.want, COSVersion::GetFirstNumber(c.text));
    }
}

// Both sides ask the running system, so the test holds on whatever version Windows reports to this
// process.
TEST(OSVersion, RecordMatchesTheSystemVersionCall)
{
    OSVersionRecord r;
    memset(&r, 0, sizeof(r));
    ASSERT_TRUE(COSVersion::GetOSVersionInfo(r));

    OSVERSIONINFOEXA ex = {};
    // The size must be set before the call, since it tells GetVersionExA that the longer structure
    // stands behind the plain pointer type.
    ex.dwOSVersionInfoSize = sizeof(ex);
    ASSERT_TRUE(GetVersionExA(reinterpret_cast<LPOSVERSIONINFOA>(&ex)));
    EXPECT_EQ(ex.dwMajorVersion, r.dwEmulatedMajorVersion);
    EXPECT_EQ(ex.dwMinorVersion, r.dwEmulatedMinorVersion);
    // Windows 9x puts version numbers into the high word of the build, so the record keeps the low
    // word alone.
    EXPECT_EQ(LOWORD(ex.dwBuildNumber), r.dwEmulatedBuildNumber);
    EXPECT_EQ(static_cast<DWORD>(OSV_PLATFORM_NT), r.dwEmulatedPlatformId);
    EXPECT_STREQ(ex.szCSDVersion, r.szEmulatedCSDVersion);
    EXPECT_EQ(ex.wServicePackMajor, r.wEmulatedServicePackMajor);
    // This process runs under no emulation, so both halves of the record must agree.
    EXPECT_EQ(r.dwEmulatedMajorVersion, r.dwUnderlyingMajorVersion);
    EXPECT_EQ(r.dwEmulatedBuildNumber, r.dwUnderlyingBuildNumber);
    EXPECT_EQ(ex.wProductType == VER_NT_WORKSTATION ? OSV_PRODUCT_WORKSTATION : r.dwProductType, r.dwProductType);
    EXPECT_TRUE(COSVersion::IsWinXPOrLater(r));
    EXPECT_FALSE(COSVersion::Is64BitEdition(r));
}

namespace {

// This and the two functions below have the signature of IsWow64Process and are handed to IsWow64
// in its place, which gives answers that a single machine cannot.
BOOL WINAPI Wow64Yes(HANDLE, PBOOL p)
{
    *p = TRUE;
    return TRUE;
}

BOOL WINAPI Wow64No(HANDLE, PBOOL p)
{
    *p = FALSE;
    return TRUE;
}

// Sets the flag to TRUE and yet reports failure, so IsWow64 must look at the return value before
// it believes the flag.
BOOL WINAPI Wow64Fails(HANDLE, PBOOL p)
{
    *p = TRUE;
    return FALSE;
}

// Drives as a computer with more kinds than the Wine prefix has (which shows
// no CD-ROM or removable drive).
class ScriptedDriveLists : public CDriveLists
{
public:
    std::string strings;  // the roots, each ended by '\0'
    // Drive type by root; the keys must be written exactly as in strings, backslash included.
    std::map<std::string, UINT> types;

protected:
    // Keeps the contract of GetLogicalDriveStringsA. If the list does not fit, the buffer stays
    // untouched and the result is the size needed, closing null included; otherwise the result is
    // the length without that null. A 28-byte list thus needs a buffer of 29 and returns 28.
    DWORD QueryDriveStrings(DWORD size, char* buffer) override
    {
        if (strings.size() + 1 > size)
            return static_cast<DWORD>(strings.size() + 1);
        memcpy(buffer, strings.data(), strings.size());
        // The second null after the last root is what ends the list for the reader.
        buffer[strings.size()] = '\0';
        return static_cast<DWORD>(strings.size());
    }
    // A root missing from the map gets 0, which is DRIVE_UNKNOWN.
    UINT QueryDriveType(const char* root) override { return types[root]; }
};

}  // namespace

TEST(OSVersion, Wow64AnswersAsTheSystemDoes)
{
    // One answer per prefix and build; the entry's other answers below.
    BOOL want = FALSE;
    IsWow64Process(GetCurrentProcess(), &want);
    EXPECT_EQ(want, COSVersion::IsWow64());

    // With a function passed in, the result follows that function alone. A null pointer must give
    // FALSE without being called, as on a system that lacks the entry.
    EXPECT_TRUE(COSVersion::IsWow64(Wow64Yes));
    EXPECT_FALSE(COSVersion::IsWow64(Wow64No));
    EXPECT_FALSE(COSVersion::IsWow64(Wow64Fails));
    EXPECT_FALSE(COSVersion::IsWow64(NULL));
}

TEST(DriveLists, ListsFollowTheSystemDriveTypes)
{
    std::vector<std::string> cdrom, removable, fixed;
    char buf[512] = {};
    // The size passed is one less than the buffer, so its last byte stays zero and the loop below
    // is sure to meet an end.
    ASSERT_NE(0u, GetLogicalDriveStringsA(sizeof(buf) - 1, buf));
    // Each root ends in a null and an empty string ends the list, so "C:\" moves p on by 4 bytes.
    for (const char* p = buf; *p; p += strlen(p) + 1) {
        switch (GetDriveTypeA(p)) {
        case DRIVE_CDROM: cdrom.push_back(p); break;
        case DRIVE_REMOVABLE: removable.push_back(p); break;
        case DRIVE_FIXED: fixed.push_back(p); break;
        }
    }
    ASSERT_FALSE(fixed.empty());

    CDriveLists drives;
    // An entry that no drive has, put in to show that Refresh empties the lists before it fills
    // them.
    drives.m_FixedDrives.Add("stale");
    drives.Refresh();
    // Holds references, so the rows read the lists as Refresh left them and must not outlive
    // drives or the three vectors.
    struct ListCase {
        const char* name;
        const CStringArray& got;
        const std::vector<std::string>& want;
    };
    const ListCase kLists[] = {
        {"CD-ROM", drives.m_CDRomDrives, cdrom},
        {"removable", drives.m_RemovableDrives, removable},
        {"fixed", drives.m_FixedDrives, fixed},
    };
    for (const ListCase& l : kLists) {
        SCOPED_TRACE(l.name);
        // Stops the test when the counts differ, since the loop below indexes the list by the
        // expected count.
        ASSERT_EQ(static_cast<INT_PTR>(l.want.size()), l.got.GetSize());
        for (size_t i = 0; i < l.want.size(); ++i)
            EXPECT_STREQ(l.want[i].c_str(), l.got[static_cast<INT_PTR>(i)]);
    }
    char windir[MAX_PATH];
    GetWindowsDirectoryA(windir, MAX_PATH);
    // The first three characters of the Windows folder, such as "C:\", have the same form as the
    // roots in the lists.
    CString systemRoot = CString(windir).Left(3);
    BOOL found = FALSE;
    for (INT_PTR i = 0; i < drives.m_FixedDrives.GetSize(); ++i)
        found |= drives.m_FixedDrives[i].CompareNoCase(systemRoot) == 0;
    EXPECT_TRUE(found) << "the system drive is a fixed drive";

    ScriptedDriveLists scripted;
    // The length is given because the text contains nulls; without it the string would end after
    // "A:\". Seven roots of 4 bytes each make 28.
    scripted.strings = std::string("A:\\\0C:\\\0D:\\\0E:\\\0F:\\\0G:\\\0R:\\\0", 28);
    // The network drive E: and the RAM disk R: belong to none of the three lists and must be left
    // out.
    scripted.types = {{"A:\\", DRIVE_REMOVABLE}, {"C:\\", DRIVE_FIXED}, {"D:\\", DRIVE_CDROM},
                      {"E:\\", DRIVE_REMOTE},    {"F:\\", DRIVE_REMOVABLE}, {"G:\\", DRIVE_CDROM},
                      {"R:\\", DRIVE_RAMDISK}};
    scripted.m_CDRomDrives.Add("stale");
    scripted.Refresh();
    // Each entry is followed by a blank, the last one too, which is why the expected strings end
    // in one.
    auto list = [](const CStringArray& a) {
        std::string all;
        for (INT_PTR i = 0; i < a.GetSize(); ++i)
            all += std::string(a[i]) + " ";
        return all;
    };
    EXPECT_EQ("D:\\ G:\\ ", list(scripted.m_CDRomDrives));
    EXPECT_EQ("A:\\ F:\\ ", list(scripted.m_RemovableDrives));
    EXPECT_EQ("C:\\ ", list(scripted.m_FixedDrives));

    // A list longer than the buffer is not read at all.
    scripted.strings = std::string(300, 'x');
    // The 300 characters need 301 bytes, more than Refresh offers. It must then notice that the
    // result exceeds its buffer and leave the lists empty, without keeping the drives of the
    // previous call.
    scripted.Refresh();
    EXPECT_EQ("", list(scripted.m_CDRomDrives) + list(scripted.m_RemovableDrives) + list(scripted.m_FixedDrives));
}
