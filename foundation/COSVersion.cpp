/*
 * Fills an OSVersionRecord from the Windows version calls and the registry, then classifies it and
 * words it as text. The record has an emulated and an underlying set of version fields:
 * GetOSVersionInfo writes the emulated set and mirrors it with CopyToUnderlying, and the two
 * differ only for Win32s. The Is... tests that take a record read the underlying set together with
 * the shared product type and suite mask, so they need a record that GetOSVersionInfo has filled.
 * GetOSDescription builds its text from those same tests.
 */
#include "COSVersion.h"

#include <string.h>
#include <stdlib.h>
#include <ctype.h>

namespace {

// The headers of this toolchain leave out the CE platform id.
const DWORD kPlatformWinCE = 3;

const char kCurrentVersionKey[] = "Software\\Microsoft\\Windows NT\\CurrentVersion";
const char kProductOptionsKey[] = "System\\CurrentControlSet\\Control\\ProductOptions";
const char kTerminalServerKey[] = "System\\CurrentControlSet\\Control\\Terminal Server";
const char kHotfix6aKey[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Hotfix\\Q246009";

// Owns one key under HKEY_LOCAL_MACHINE, opened for reading and closed by the destructor. A key
// that cannot be opened makes each query return FALSE, so callers can query without checking
// IsOpen first. Copying is disabled because two owners would close the same handle twice.
class CRegKeyReader {
public:
    explicit CRegKeyReader(LPCSTR pszSubKey)
    {
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, pszSubKey, 0, KEY_READ, &m_hKey) != ERROR_SUCCESS)
            m_hKey = NULL;
    }
    ~CRegKeyReader()
    {
        if (m_hKey)
            RegCloseKey(m_hKey);
    }
    CRegKeyReader(const CRegKeyReader&) = delete;
    CRegKeyReader& operator=(const CRegKeyReader&) = delete;

    BOOL IsOpen() const { return m_hKey != NULL; }

    // Up to cb bytes of the value; FALSE when missing or too long.
    BOOL Query(LPCSTR pszValue, DWORD& dwType, BYTE* pData, DWORD cb) const
    {
        if (!m_hKey)
            return FALSE;
        // Holds the buffer size on the way in and the number of bytes stored on the way out.
        DWORD cbData = cb;
        if (RegQueryValueExA(m_hKey, pszValue, NULL, &dwType, pData, &cbData) != ERROR_SUCCESS)
            return FALSE;
        // Registry strings may be stored without a terminator, so one is forced in. With cb 128, a
        // 20-byte value gets a zero at index 20, while a value of exactly 128 bytes has its last
        // byte replaced. cb must be at least 1.
        if (cbData < cb)
            pData[cbData] = 0;
        else
            pData[cb - 1] = 0;
        return TRUE;
    }

    // Accepts string types only. A value of another type returns FALSE even though psz has already
    // been overwritten, so callers must not use the buffer after a FALSE.
    BOOL QueryText(LPCSTR pszValue, char* psz, DWORD cch) const
    {
        DWORD dwType = 0;
        if (!Query(pszValue, dwType, reinterpret_cast<BYTE*>(psz), cch))
            return FALSE;
        return dwType == REG_SZ || dwType == REG_EXPAND_SZ;
    }

private:
    HKEY m_hKey = NULL;
};

// Translates the wSuiteMask bits of OSVERSIONINFOEX into the record's own flags; a bit without a
// row here is ignored.
const struct {
    WORD wMask;
    DWORD dwFlag;
} kSuiteMasks[] = {
    {VER_SUITE_SMALLBUSINESS, OSV_SUITE_SMALLBUSINESS},
    {VER_SUITE_ENTERPRISE, OSV_SUITE_ENTERPRISE},
    {VER_SUITE_TERMINAL, OSV_SUITE_TERMINAL},
    {VER_SUITE_DATACENTER, OSV_SUITE_DATACENTER},
    {VER_SUITE_PERSONAL, OSV_SUITE_PERSONAL},
    {VER_SUITE_BLADE, OSV_SUITE_WEBEDITION},
    {VER_SUITE_EMBEDDEDNT, OSV_SUITE_EMBEDDED},
    {VER_SUITE_SINGLEUSERTS, OSV_SUITE_TS_REMOTEADMIN},
};

// Registry texts and the flags they stand for. ReadProductSuite looks up each entry of its list in
// the first table, ReadCurrentType its single string in the second. Both compare whole strings and
// ignore case, so a new spelling needs its own row, as the two small business names show.
const struct {
    const char* pszName;
    DWORD dwFlag;
} kProductSuites[] = {
    {"SBS", OSV_SUITE_SMALLBUSINESS},
    {"Small Business", OSV_SUITE_SMALLBUSINESS},
    {"Enterprise", OSV_SUITE_ENTERPRISE},
    {"Terminal Server", OSV_SUITE_TERMINAL},
    {"Personal", OSV_SUITE_PERSONAL},
}, kCurrentTypes[] = {
    {"Uniprocessor Free", OSV_SUITE_UNIPROCESSOR_FREE},
    {"Uniprocessor Checked", OSV_SUITE_UNIPROCESSOR_CHECKED},
    {"Multiprocessor Free", OSV_SUITE_MULTIPROCESSOR_FREE},
    {"Multiprocessor Checked", OSV_SUITE_MULTIPROCESSOR_CHECKED},
};

// The family tests look at the underlying platform, so a Win32s record does not count as 9x
// although its emulated platform says so.
BOOL IsNT(const OSVersionRecord& r) { return r.dwUnderlyingPlatformId == OSV_PLATFORM_NT; }
BOOL Is9x(const OSVersionRecord& r) { return r.dwUnderlyingPlatformId == OSV_PLATFORM_WIN9X; }

// 5.1 and 5.2: the releases the XP and Server 2003 names stand for.
BOOL IsXPFamily(const OSVersionRecord& r)
{
    return IsNT(r) && r.dwUnderlyingMajorVersion == 5 && r.dwUnderlyingMinorVersion > 0;
}

BOOL Has(const OSVersionRecord& r, DWORD dwFlag) { return (r.dwSuiteMask & dwFlag) != 0; }

}  // namespace

// Takes the service pack number out of a text: "Service Pack 6a" gives 6, because atoi stops at
// the letter. NULL and a text without digits both give 0.
int COSVersion::GetFirstNumber(LPCSTR pszText)
{
    if (!pszText)
        return 0;
    // The cast matters because isdigit is undefined for negative values, which characters above
    // 127 become where char is signed.
    while (*pszText && !isdigit(static_cast<unsigned char>(*pszText)))
        ++pszText;
    return *pszText ? atoi(pszText) : 0;
}

// Reads the service pack straight from the registry, for the case where GetVersionExA does not
// exist. Returns 0 when the value is missing or of an unexpected type.
WORD COSVersion::GetNTServicePack()
{
    CRegKeyReader key(kCurrentVersionKey);
    // One byte longer than the size passed to Query and zeroed, so the text is terminated in any
    // case.
    char buf[129] = {};
    DWORD dwType = 0;
    if (!key.Query("CSDVersion", dwType, reinterpret_cast<BYTE*>(buf), 128))
        return 0;
    if (dwType == REG_SZ || dwType == REG_EXPAND_SZ)
        return static_cast<WORD>(GetFirstNumber(buf));
    if (dwType == REG_DWORD) {
        DWORD dw = 0;
        memcpy(&dw, buf, sizeof(dw));
        // The numeric form keeps the major number in the second byte: 0x0300 gives 3.
        return static_cast<WORD>((dw >> 8) & 0xFF);
    }
    return 0;
}

// The hotfix key's mere presence marks 6a, which the record expresses as service pack 6 with minor
// 1. The test reads underlying fields, so CopyToUnderlying must have run; for the same reason the
// result is written to both sets.
void COSVersion::CheckNT4ServicePack6a(OSVersionRecord& rec)
{
    if (rec.dwUnderlyingMajorVersion != 4 || rec.wUnderlyingServicePackMajor != 6)
        return;
    CRegKeyReader key(kHotfix6aKey);
    if (key.IsOpen()) {
        rec.wEmulatedServicePackMinor = 1;
        rec.wUnderlyingServicePackMinor = 1;
    }
}

// Same scheme as 6a: service pack 1 with minor 1 means 1a. Versions 5.1 and 5.2 both pass the
// first test, so the "a" in SubVersionNumber decides.
void COSVersion::CheckXPServicePack1a(OSVersionRecord& rec)
{
    if (rec.dwUnderlyingMajorVersion != 5 || rec.dwUnderlyingMinorVersion == 0 ||
        rec.wUnderlyingServicePackMajor != 1)
        return;
    CRegKeyReader key(kCurrentVersionKey);
    char buf[64];
    if (key.QueryText("SubVersionNumber", buf, sizeof(buf)) && _stricmp(buf, "a") == 0) {
        rec.wEmulatedServicePackMinor = 1;
        rec.wUnderlyingServicePackMinor = 1;
    }
}

// Adds the kernel build type, such as "Multiprocessor Free", as a suite flag. A missing or unknown
// text adds nothing.
void COSVersion::ReadCurrentType(OSVersionRecord& rec)
{
    CRegKeyReader key(kCurrentVersionKey);
    char buf[128];
    if (!key.QueryText("CurrentType", buf, sizeof(buf)))
        return;
    for (const auto& t : kCurrentTypes)
        if (_stricmp(buf, t.pszName) == 0)
            rec.dwSuiteMask |= t.dwFlag;
}

// LANMANNT and LANSECNT tell a primary from a backup domain controller, which the product type
// from GetVersionEx cannot. With bSuiteOnly TRUE just that flag is added and the product type
// already in the record is kept; with FALSE the registry supplies the product type as well.
void COSVersion::ReadProductOptions(OSVersionRecord& rec, BOOL bSuiteOnly)
{
    CRegKeyReader key(kProductOptionsKey);
    char buf[128];
    if (!key.QueryText("ProductType", buf, sizeof(buf)))
        return;
    if (_stricmp(buf, "LANMANNT") == 0) {
        rec.dwSuiteMask |= OSV_SUITE_LANMANNT;
        if (!bSuiteOnly)
            rec.dwProductType = OSV_PRODUCT_DOMAIN_CONTROLLER;
    } else if (_stricmp(buf, "LANSECNT") == 0) {
        rec.dwSuiteMask |= OSV_SUITE_LANSECNT;
        if (!bSuiteOnly)
            rec.dwProductType = OSV_PRODUCT_DOMAIN_CONTROLLER;
    } else if (!bSuiteOnly && _stricmp(buf, "SERVERNT") == 0) {
        rec.dwProductType = OSV_PRODUCT_SERVER;
    } else if (!bSuiteOnly && _stricmp(buf, "WinNT") == 0) {
        rec.dwProductType = OSV_PRODUCT_WORKSTATION;
    }
}

void COSVersion::ReadProductSuite(OSVersionRecord& rec)
{
    CRegKeyReader key(kProductOptionsKey);
    char buf[1024];
    DWORD dwType = 0;
    // Two spare zero bytes so the list always ends with an empty string.
    memset(buf, 0, sizeof(buf));
    if (!key.Query("ProductSuite", dwType, reinterpret_cast<BYTE*>(buf), sizeof(buf) - 2) ||
        dwType != REG_MULTI_SZ)
        return;
    // Steps through consecutive zero-terminated strings up to an empty one. For "Small Business"
    // followed by "Enterprise", the first step is 14 + 1 = 15 bytes and lands on the "E". An empty
    // list ends at once.
    for (const char* p = buf; *p; p += strlen(p) + 1) {
        for (const auto& s : kProductSuites)
            if (_stricmp(p, s.pszName) == 0)
                rec.dwSuiteMask |= s.dwFlag;
    }
}

// A TSAppCompat of 0 means remote administration mode. A missing value or one of another type
// leaves the flag alone.
void COSVersion::ReadTSAppCompat(OSVersionRecord& rec)
{
    CRegKeyReader key(kTerminalServerKey);
    DWORD dw = 1;
    DWORD dwType = 0;
    // The fifth byte takes the zero that Query appends. With a 4-byte buffer that zero would
    // replace the last byte of the DWORD.
    BYTE buf[sizeof(DWORD) + 1] = {};
    if (key.Query("TSAppCompat", dwType, buf, sizeof(buf)) && dwType == REG_DWORD) {
        memcpy(&dw, buf, sizeof(dw));
        if (dw == 0)
            rec.dwSuiteMask |= OSV_SUITE_TS_REMOTEADMIN;
    }
}

// Mirrors the emulated set, so it must run once those fields are final; a change made later has to
// be written to both sets. Product type and suite mask exist once and need no copy.
void COSVersion::CopyToUnderlying(OSVersionRecord& rec)
{
    rec.dwUnderlyingMajorVersion = rec.dwEmulatedMajorVersion;
    rec.dwUnderlyingMinorVersion = rec.dwEmulatedMinorVersion;
    rec.dwUnderlyingBuildNumber = rec.dwEmulatedBuildNumber;
    rec.dwUnderlyingPlatformId = rec.dwEmulatedPlatformId;
    memcpy(rec.szUnderlyingCSDVersion, rec.szEmulatedCSDVersion, sizeof(rec.szUnderlyingCSDVersion));
    rec.wUnderlyingServicePackMajor = rec.wEmulatedServicePackMajor;
    rec.wUnderlyingServicePackMinor = rec.wEmulatedServicePackMinor;
}

// Tries three sources in turn: GetVersion when GetVersionExA is not exported, then the extended
// structure, then the plain one. It returns FALSE when KERNEL32 has no handle or both structures
// are refused, and the emulated major version is then 0. Suite flags are only ever added, so bits
// set in rec beforehand survive.
BOOL COSVersion::GetOSVersionInfo(OSVersionRecord& rec)
{
    rec.dwEmulatedMajorVersion = 0;
    HMODULE hKernel = GetModuleHandleA("KERNEL32.DLL");
    if (!hKernel)
        return FALSE;
    using GetVersionExFn = BOOL(WINAPI*)(LPOSVERSIONINFOA);
    // Resolved at run time so that a missing export leads to the fallback below.
    auto pfn = reinterpret_cast<GetVersionExFn>(
        reinterpret_cast<void*>(GetProcAddress(hKernel, "GetVersionExA")));

    if (!pfn) {
        DWORD dwVersion = GetVersion();
        // The low byte is the major version and the next byte the minor: a low word of 0x0A03
        // gives 3.10, the form IsWinNT31 expects.
        rec.dwEmulatedMajorVersion = LOBYTE(LOWORD(dwVersion));
        rec.dwEmulatedMinorVersion = HIBYTE(LOWORD(dwVersion));
        rec.dwEmulatedBuildNumber = 0;
        rec.dwEmulatedPlatformId = OSV_PLATFORM_NT;
        CopyToUnderlying(rec);
        // Read after the copy, hence the assignment to both sets.
        rec.wEmulatedServicePackMajor = rec.wUnderlyingServicePackMajor = GetNTServicePack();
        return TRUE;
    }

    OSVERSIONINFOEXA ex = {};
    // The size tells the call which structure it was given. Systems that do not know the extended
    // one refuse it, and the else branch asks again with the smaller.
    ex.dwOSVersionInfoSize = sizeof(ex);
    if (pfn(reinterpret_cast<LPOSVERSIONINFOA>(&ex))) {
        rec.dwEmulatedMajorVersion = ex.dwMajorVersion;
        rec.dwEmulatedMinorVersion = ex.dwMinorVersion;
        // On Windows 9x the high word repeats the version number: 0x040A08AE must become 0x08AE,
        // which is build 2222.
        rec.dwEmulatedBuildNumber = LOWORD(ex.dwBuildNumber);
        lstrcpynA(rec.szEmulatedCSDVersion, ex.szCSDVersion, sizeof(rec.szEmulatedCSDVersion));
        rec.wEmulatedServicePackMajor = ex.wServicePackMajor;
        rec.wEmulatedServicePackMinor = ex.wServicePackMinor;
        for (const auto& m : kSuiteMasks)
            if (ex.wSuiteMask & m.wMask)
                rec.dwSuiteMask |= m.dwFlag;
        switch (ex.wProductType) {
        case VER_NT_WORKSTATION: rec.dwProductType = OSV_PRODUCT_WORKSTATION; break;
        case VER_NT_SERVER: rec.dwProductType = OSV_PRODUCT_SERVER; break;
        case VER_NT_DOMAIN_CONTROLLER: rec.dwProductType = OSV_PRODUCT_DOMAIN_CONTROLLER; break;
        }
        // wProductType has already set the product type, so only the domain controller flags are
        // wanted here.
        ReadProductOptions(rec, TRUE);
        switch (ex.dwPlatformId) {
        case VER_PLATFORM_WIN32_WINDOWS: rec.dwEmulatedPlatformId = OSV_PLATFORM_WIN9X; break;
        case VER_PLATFORM_WIN32_NT: rec.dwEmulatedPlatformId = OSV_PLATFORM_NT; break;
        case kPlatformWinCE: rec.dwEmulatedPlatformId = OSV_PLATFORM_CE; break;
        }
        // Must stay ahead of the platform test and the service pack checks after this block, which
        // read the underlying fields.
        CopyToUnderlying(rec);
    } else {
        OSVERSIONINFOA vi = {};
        vi.dwOSVersionInfoSize = sizeof(vi);
        if (!pfn(&vi))
            return FALSE;
        rec.dwEmulatedMajorVersion = vi.dwMajorVersion;
        rec.dwEmulatedMinorVersion = vi.dwMinorVersion;
        rec.dwEmulatedBuildNumber = LOWORD(vi.dwBuildNumber);
        lstrcpynA(rec.szEmulatedCSDVersion, vi.szCSDVersion, sizeof(rec.szEmulatedCSDVersion));
        switch (vi.dwPlatformId) {
        case VER_PLATFORM_WIN32_WINDOWS: {
            rec.dwEmulatedPlatformId = OSV_PLATFORM_WIN9X;
            rec.dwProductType = OSV_PRODUCT_WORKSTATION;
            // Copied before the service pack is known because the tests just below read the
            // underlying version and build. Version 4.0 build 1111, for example, passes
            // IsWin95OSR2 and gets service pack 2, which then goes into both sets.
            CopyToUnderlying(rec);
            WORD wSP = 0;
            if (IsWin95SP1(rec) || IsWin98SP1(rec))
                wSP = 1;
            else if (IsWin95OSR2(rec))
                wSP = 2;
            if (wSP)
                rec.wEmulatedServicePackMajor = rec.wUnderlyingServicePackMajor = wSP;
            return TRUE;
        }
        case VER_PLATFORM_WIN32_NT:
            rec.dwEmulatedPlatformId = OSV_PLATFORM_NT;
            // The plain structure has no service pack fields, so the number comes from the text;
            // "Service Pack 3" gives 3. The registry reads that follow replace the missing product
            // type and suite mask. This is the one case that goes on to the NT checks below.
            rec.wEmulatedServicePackMajor = static_cast<WORD>(GetFirstNumber(rec.szEmulatedCSDVersion));
            ReadProductOptions(rec, FALSE);
            ReadProductSuite(rec);
            ReadTSAppCompat(rec);
            CopyToUnderlying(rec);
            break;
        case kPlatformWinCE:
            rec.dwEmulatedPlatformId = OSV_PLATFORM_CE;
            rec.dwProductType = OSV_PRODUCT_WORKSTATION;
            CopyToUnderlying(rec);
            return TRUE;
        case VER_PLATFORM_WIN32s:
            // Win32s is the case where the sets differ: programs see the reported version on a 9x
            // platform, while the system underneath is recorded as 3.10 without build or service
            // pack text. The overrides must follow the copy, which would otherwise undo them.
            rec.dwEmulatedPlatformId = OSV_PLATFORM_WIN9X;
            CopyToUnderlying(rec);
            rec.dwUnderlyingPlatformId = OSV_PLATFORM_WIN32S;
            rec.dwUnderlyingMajorVersion = 3;
            rec.dwUnderlyingMinorVersion = 10;
            rec.dwUnderlyingBuildNumber = 0;
            rec.szUnderlyingCSDVersion[0] = 0;
            return TRUE;
        default:
            CopyToUnderlying(rec);
            return TRUE;
        }
    }

    // The remaining checks read NT registry keys, so other platforms that came through the
    // extended structure stop here.
    if (rec.dwUnderlyingPlatformId != OSV_PLATFORM_NT)
        return TRUE;
    CheckNT4ServicePack6a(rec);
    CheckXPServicePack1a(rec);
    ReadCurrentType(rec);
    return TRUE;
}

BOOL COSVersion::IsWin32s(const OSVersionRecord& r) { return r.dwUnderlyingPlatformId == OSV_PLATFORM_WIN32S; }

BOOL COSVersion::IsWin95(const OSVersionRecord& r)
{
    return Is9x(r) && r.dwUnderlyingMajorVersion == 4 && r.dwUnderlyingMinorVersion == 0 &&
           r.dwUnderlyingBuildNumber == 950;
}

// The build ranges meet without overlap: 950 is plain Windows 95, 951 to 1080 is SP1, and 1081
// upwards is OSR2 as long as the minor version is below 10.
BOOL COSVersion::IsWin95SP1(const OSVersionRecord& r)
{
    return Is9x(r) && r.dwUnderlyingMajorVersion == 4 && r.dwUnderlyingBuildNumber >= 951 &&
           r.dwUnderlyingBuildNumber <= 1080;
}

BOOL COSVersion::IsWin95OSR2(const OSVersionRecord& r)
{
    return Is9x(r) && r.dwUnderlyingMajorVersion == 4 && r.dwUnderlyingMinorVersion < 10 &&
           r.dwUnderlyingBuildNumber > 1080;
}

BOOL COSVersion::IsWin98(const OSVersionRecord& r)
{
    return Is9x(r) && r.dwUnderlyingMajorVersion == 4 && r.dwUnderlyingMinorVersion == 10 &&
           r.dwUnderlyingBuildNumber == 1998;
}

// Splits version 4.10 by build: 1998 is the first release, 1999 to 2182 is SP1, and 2183 upwards,
// such as 2222, is Second Edition.
BOOL COSVersion::IsWin98SP1(const OSVersionRecord& r)
{
    return Is9x(r) && r.dwUnderlyingMajorVersion == 4 && r.dwUnderlyingMinorVersion == 10 &&
           r.dwUnderlyingBuildNumber >= 1999 && r.dwUnderlyingBuildNumber <= 2182;
}

BOOL COSVersion::IsWin98SE(const OSVersionRecord& r)
{
    return Is9x(r) && r.dwUnderlyingMajorVersion == 4 && r.dwUnderlyingMinorVersion == 10 &&
           r.dwUnderlyingBuildNumber >= 2183;
}

BOOL COSVersion::IsWinME(const OSVersionRecord& r)
{
    return Is9x(r) && r.dwUnderlyingMajorVersion == 4 && r.dwUnderlyingMinorVersion == 90;
}

BOOL COSVersion::IsWinNT31(const OSVersionRecord& r)
{
    return IsNT(r) && r.dwUnderlyingMajorVersion == 3 && r.dwUnderlyingMinorVersion == 10;
}

BOOL COSVersion::IsWinNT350(const OSVersionRecord& r)
{
    return IsNT(r) && r.dwUnderlyingMajorVersion == 3 && r.dwUnderlyingMinorVersion == 50;
}

BOOL COSVersion::IsWinNT351(const OSVersionRecord& r)
{
    return IsNT(r) && r.dwUnderlyingMajorVersion == 3 && r.dwUnderlyingMinorVersion == 51;
}

BOOL COSVersion::IsWinNT4(const OSVersionRecord& r) { return IsNT(r) && r.dwUnderlyingMajorVersion == 4; }
// Covers 3.x as well as 4.x; version 5.0 and later have tests of their own.
BOOL COSVersion::IsWinNT(const OSVersionRecord& r) { return IsNT(r) && r.dwUnderlyingMajorVersion <= 4; }

BOOL COSVersion::IsNTWorkstation(const OSVersionRecord& r)
{
    return IsWinNT(r) && r.dwProductType == OSV_PRODUCT_WORKSTATION;
}

BOOL COSVersion::IsNTServer(const OSVersionRecord& r)
{
    return IsWinNT(r) && r.dwProductType == OSV_PRODUCT_SERVER;
}

// Product type alone cannot separate the two controller roles, so this and the next test rely on
// the flags from ReadProductOptions.
BOOL COSVersion::IsNTPrimaryDomainController(const OSVersionRecord& r)
{
    return IsWinNT(r) && r.dwProductType == OSV_PRODUCT_DOMAIN_CONTROLLER && Has(r, OSV_SUITE_LANMANNT);
}

BOOL COSVersion::IsNTBackupDomainController(const OSVersionRecord& r)
{
    return IsWinNT(r) && r.dwProductType == OSV_PRODUCT_DOMAIN_CONTROLLER && Has(r, OSV_SUITE_LANSECNT);
}

BOOL COSVersion::IsNTEnterprise(const OSVersionRecord& r) { return IsWinNT(r) && Has(r, OSV_SUITE_ENTERPRISE); }
BOOL COSVersion::IsNTDatacenter(const OSVersionRecord& r) { return IsWinNT(r) && Has(r, OSV_SUITE_DATACENTER); }

BOOL COSVersion::IsWin2000(const OSVersionRecord& r)
{
    return IsNT(r) && r.dwUnderlyingMajorVersion == 5 && r.dwUnderlyingMinorVersion == 0;
}

BOOL COSVersion::IsWin2000Professional(const OSVersionRecord& r)
{
    return IsWin2000(r) && r.dwProductType == OSV_PRODUCT_WORKSTATION;
}

BOOL COSVersion::IsWin2000Server(const OSVersionRecord& r)
{
    return IsWin2000(r) && r.dwProductType == OSV_PRODUCT_SERVER;
}

BOOL COSVersion::IsWin2000DomainController(const OSVersionRecord& r)
{
    return IsWin2000(r) && r.dwProductType == OSV_PRODUCT_DOMAIN_CONTROLLER;
}

// The enterprise flag is what marks Advanced Server on version 5.0. From 5.1 on,
// IsEnterpriseEdition reads the same flag.
BOOL COSVersion::IsWin2000AdvancedServer(const OSVersionRecord& r)
{
    return IsWin2000(r) && Has(r, OSV_SUITE_ENTERPRISE);
}

BOOL COSVersion::IsWin2000Datacenter(const OSVersionRecord& r)
{
    return IsWin2000(r) && Has(r, OSV_SUITE_DATACENTER);
}

// Open-ended, so 6.x and later pass too, unlike IsXPFamily, which stops at major version 5.
BOOL COSVersion::IsWinXPOrLater(const OSVersionRecord& r)
{
    return IsNT(r) && (r.dwUnderlyingMajorVersion > 5 ||
                       (r.dwUnderlyingMajorVersion == 5 && r.dwUnderlyingMinorVersion > 0));
}

BOOL COSVersion::IsXPPersonal(const OSVersionRecord& r)
{
    return IsXPFamily(r) && Has(r, OSV_SUITE_PERSONAL);
}

// Also TRUE for a 5.2 workstation. Personal is excluded because it can have the workstation
// product type too, and IsWinXP joins the two.
BOOL COSVersion::IsXPProfessional(const OSVersionRecord& r)
{
    return IsXPFamily(r) && r.dwProductType == OSV_PRODUCT_WORKSTATION && !IsXPPersonal(r);
}

BOOL COSVersion::IsWinXP(const OSVersionRecord& r) { return IsXPPersonal(r) || IsXPProfessional(r); }

BOOL COSVersion::IsServer2003(const OSVersionRecord& r)
{
    return IsXPFamily(r) && r.dwProductType == OSV_PRODUCT_SERVER;
}

BOOL COSVersion::IsServer2003DomainController(const OSVersionRecord& r)
{
    return IsXPFamily(r) && r.dwProductType == OSV_PRODUCT_DOMAIN_CONTROLLER;
}

BOOL COSVersion::IsEnterpriseEdition(const OSVersionRecord& r)
{
    return IsWinXPOrLater(r) && Has(r, OSV_SUITE_ENTERPRISE);
}

BOOL COSVersion::IsDatacenterEdition(const OSVersionRecord& r)
{
    return IsWinXPOrLater(r) && Has(r, OSV_SUITE_DATACENTER);
}

BOOL COSVersion::IsWebEdition(const OSVersionRecord& r)
{
    return IsWinXPOrLater(r) && Has(r, OSV_SUITE_WEBEDITION);
}

// The feature tests from here to IsSmallBusinessEdition look at the suite mask alone and may hold
// on any platform or version.
BOOL COSVersion::IsTerminalServices(const OSVersionRecord& r) { return Has(r, OSV_SUITE_TERMINAL); }
BOOL COSVersion::IsEmbedded(const OSVersionRecord& r) { return Has(r, OSV_SUITE_EMBEDDED); }
BOOL COSVersion::IsTerminalServicesRemoteAdmin(const OSVersionRecord& r) { return Has(r, OSV_SUITE_TS_REMOTEADMIN); }
BOOL COSVersion::IsSmallBusinessEdition(const OSVersionRecord& r) { return Has(r, OSV_SUITE_SMALLBUSINESS); }
BOOL COSVersion::IsWindowsCE(const OSVersionRecord& r) { return r.dwUnderlyingPlatformId == OSV_PLATFORM_CE; }
BOOL COSVersion::Is64BitEdition(const OSVersionRecord&) { return FALSE; }

BOOL COSVersion::IsWow64()
{
    HMODULE hKernel = GetModuleHandleA("KERNEL32.DLL");
    if (!hKernel)
        return FALSE;
    // A system without the export yields NULL, which the overload below answers with FALSE.
    return IsWow64(reinterpret_cast<PFNISWOW64PROCESS>(
        reinterpret_cast<void*>(GetProcAddress(hKernel, "IsWow64Process"))));
}

BOOL COSVersion::IsWow64(PFNISWOW64PROCESS pfn)
{
    // Starts FALSE, and a failed call also answers FALSE, so a failure looks the same as a native
    // process.
    BOOL bWow64 = FALSE;
    if (!pfn || !pfn(GetCurrentProcess(), &bWow64))
        return FALSE;
    return bWow64;
}

// Composes name, editions, version, build and service pack. bEmulated picks the platform and the
// numbers, but the release names come from tests on the underlying set. XP Professional with
// service pack 1a and no suite flags reads "Windows XP (Professional) v5.1 Build:2600 Service
// Pack: 1a".
CString COSVersion::GetOSDescription(const OSVersionRecord& r, BOOL bEmulated, BOOL* pbServer)
{
    const DWORD dwPlatform = bEmulated ? r.dwEmulatedPlatformId : r.dwUnderlyingPlatformId;
    const DWORD dwMajor = bEmulated ? r.dwEmulatedMajorVersion : r.dwUnderlyingMajorVersion;
    const DWORD dwMinor = bEmulated ? r.dwEmulatedMinorVersion : r.dwUnderlyingMinorVersion;
    const DWORD dwBuild = bEmulated ? r.dwEmulatedBuildNumber : r.dwUnderlyingBuildNumber;
    const WORD wSPMajor = bEmulated ? r.wEmulatedServicePackMajor : r.wUnderlyingServicePackMajor;
    const WORD wSPMinor = bEmulated ? r.wEmulatedServicePackMinor : r.wUnderlyingServicePackMinor;

    BOOL bServer = FALSE;
    CString s;
    // Appends a label and records that it belongs to a server; labels that do not imply one are
    // added to s directly.
    auto server = [&](LPCSTR psz) { s += psz; bServer = TRUE; };

    if (dwPlatform == OSV_PLATFORM_WIN9X) {
        if (IsWin95(r)) s += "Windows 95";
        else if (IsWin95SP1(r)) s += "Windows 95 SP1";
        else if (IsWin95OSR2(r)) s += "Windows 95 OSR2";
        else if (IsWin98(r)) s += "Windows 98";
        else if (IsWin98SP1(r)) s += "Windows 98 SP1";
        else if (IsWin98SE(r)) s += "Windows 98 Second Edition";
        else if (IsWinME(r)) s += "Windows Millenium Edition";
        else s += "Windows ??";
    } else if (dwPlatform == OSV_PLATFORM_NT) {
        if (IsWinNT(r)) {
            s += "Windows NT";
            if (IsNTWorkstation(r)) s += " (Workstation)";
            else if (IsNTServer(r)) server(" (Server)");
            else if (IsNTPrimaryDomainController(r)) server(" (Primary Domain Controller)");
            else if (IsNTBackupDomainController(r)) server(" (Backup Domain Controller)");
            // Datacenter is tested first, so a record with both flags gets just that label. The
            // 2000 and later branches keep the same order.
            if (IsNTDatacenter(r)) server(", (Datacenter)");
            else if (IsNTEnterprise(r)) server(", (Enterprise)");
        } else if (IsWin2000(r)) {
            s += "Windows 2000";
            if (IsWin2000Professional(r)) s += " (Professional)";
            else if (IsWin2000Server(r)) server(" (Server)");
            else if (IsWin2000DomainController(r)) server(" (Domain Controller)");
            if (IsWin2000Datacenter(r)) server(", (Datacenter)");
            else if (IsWin2000AdvancedServer(r)) server(", (Advanced Server)");
        } else {
            // Remembers that the name is a server's, so that "Standard Edition" is added when no
            // edition flag applies. Workstations get no such suffix.
            BOOL bServerRelease = FALSE;
            if (IsXPPersonal(r)) s += "Windows XP (Personal)";
            else if (IsXPProfessional(r)) s += "Windows XP (Professional)";
            else if (IsServer2003(r)) { server("Windows Server 2003"); bServerRelease = TRUE; }
            else if (IsServer2003DomainController(r)) { server("Windows Server 2003 (Domain Controller)"); bServerRelease = TRUE; }
            else {
                // A release without a name of its own: named by its version numbers.
                CString name;
                // A 6.1 workstation, for instance, becomes "Windows 6.1 (Professional)".
                name.Format("Windows %u.%u", r.dwUnderlyingMajorVersion, r.dwUnderlyingMinorVersion);
                s += name;
                if (r.dwProductType == OSV_PRODUCT_SERVER) { server(" (Server)"); bServerRelease = TRUE; }
                else if (r.dwProductType == OSV_PRODUCT_DOMAIN_CONTROLLER) { server(" (Domain Controller)"); bServerRelease = TRUE; }
                else if (Has(r, OSV_SUITE_PERSONAL)) s += " (Personal)";
                else s += " (Professional)";
            }
            if (IsDatacenterEdition(r)) server(", (Datacenter Edition)");
            else if (IsEnterpriseEdition(r)) server(", (Enterprise Edition)");
            else if (IsWebEdition(r)) server(", (Web Edition)");
            else if (bServerRelease) server(", (Standard Edition)");
        }
        // These suffixes can add up, and apply to each NT release. The small business label alone
        // of this group's flag-based suffixes also marks a server.
        if (IsTerminalServices(r)) s += ", (Terminal Services)";
        if (IsSmallBusinessEdition(r)) server(", (BackOffice Small Business Edition)");
        if (IsEmbedded(r)) s += ", (Embedded)";
        if (IsTerminalServicesRemoteAdmin(r)) s += ", (Terminal Services in Remote Admin Mode)";
        if (Is64BitEdition(r)) server(", (64 Bit Edition)");
        // The chain prints one build type at most, matching the single text that ReadCurrentType
        // looks up.
        if (Has(r, OSV_SUITE_UNIPROCESSOR_FREE)) s += ", (Uniprocessor Free)";
        else if (Has(r, OSV_SUITE_UNIPROCESSOR_CHECKED)) s += ", (Uniprocessor Checked)";
        else if (Has(r, OSV_SUITE_MULTIPROCESSOR_FREE)) s += ", (Multiprocessor Free)";
        else if (Has(r, OSV_SUITE_MULTIPROCESSOR_CHECKED)) s += ", (Multiprocessor Checked)";
    } else if (dwPlatform == OSV_PLATFORM_CE) {
        s += "Windows CE";
    } else {
        s += "Unknown OS";
    }

    CString part;
    part.Format(" v%d.", static_cast<int>(dwMajor));
    s += part;
    const int nMinor = static_cast<int>(dwMinor);
    // A minor version ending in zero loses that digit: 51 prints as 3.51, but 50 as 3.5 and 10 as
    // 3.1 or 4.1. Values below 10 print unchanged, so 5.0 stays 5.0.
    if (nMinor >= 10 && nMinor % 10 != 0)
        part.Format("%02d", nMinor);
    else if (nMinor < 10)
        part.Format("%01d", nMinor);
    else
        part.Format("%01d", nMinor / 10);
    s += part;
    // Build 0 means unknown, as in the GetVersion fallback, and is left out.
    if (dwBuild != 0) {
        part.Format(" Build:%d", static_cast<int>(dwBuild));
        s += part;
    }
    // Minor 1 stands for the letter "a" on NT 4 service pack 6 and XP service pack 1. Elsewhere it
    // prints as a number, so 2 with minor 1 becomes "2.1".
    if (wSPMajor != 0) {
        if (wSPMinor == 0)
            part.Format(" Service Pack:%d", wSPMajor);
        else if (IsWinNT4(r) && wSPMajor == 6 && wSPMinor == 1)
            part = " Service Pack: 6a";
        else if (IsWinXP(r) && wSPMajor == 1 && wSPMinor == 1)
            part = " Service Pack: 1a";
        else
            part.Format(" Service Pack:%d.%d", wSPMajor, wSPMinor);
        s += part;
    } else if (wSPMinor != 0) {
        part.Format(" Service Pack:0.%d", wSPMinor);
        s += part;
    }

    // Set to TRUE for a server but never to FALSE, so the caller must initialise the variable.
    // NULL is accepted when the answer is not needed.
    if (bServer && pbServer)
        *pbServer = TRUE;
    return s;
}
