// Which Windows the program runs on: version, service pack, product type and
// suite, partly from the registry where the version call does not say.
#pragma once
#include <windows.h>
#include <afx.h>

// Our own platform numbering (not the VER_PLATFORM_* values).
enum : DWORD {
    OSV_PLATFORM_WIN32S = 1,
    OSV_PLATFORM_WIN9X = 2,
    OSV_PLATFORM_NT = 3,
    OSV_PLATFORM_CE = 4,
};

enum : DWORD {
    OSV_PRODUCT_WORKSTATION = 0,
    OSV_PRODUCT_SERVER = 1,
    OSV_PRODUCT_DOMAIN_CONTROLLER = 2,
};

enum : DWORD {
    OSV_SUITE_SMALLBUSINESS = 0x0001,
    OSV_SUITE_ENTERPRISE = 0x0002,
    OSV_SUITE_LANMANNT = 0x0004,
    OSV_SUITE_LANSECNT = 0x0008,
    OSV_SUITE_TERMINAL = 0x0010,
    OSV_SUITE_DATACENTER = 0x0020,
    OSV_SUITE_PERSONAL = 0x0040,
    OSV_SUITE_WEBEDITION = 0x0080,
    OSV_SUITE_EMBEDDED = 0x0100,
    OSV_SUITE_TS_REMOTEADMIN = 0x0200,
    OSV_SUITE_UNIPROCESSOR_FREE = 0x0400,
    OSV_SUITE_UNIPROCESSOR_CHECKED = 0x0800,
    OSV_SUITE_MULTIPROCESSOR_FREE = 0x1000,
    OSV_SUITE_MULTIPROCESSOR_CHECKED = 0x2000,
};

// Zero-filled by the caller before GetOSVersionInfo. The "underlying" fields
// describe the system itself; they differ from the emulated ones only under Win32s.
struct OSVersionRecord {
    DWORD dwEmulatedMajorVersion;
    DWORD dwEmulatedMinorVersion;
    DWORD dwEmulatedBuildNumber;  // low 16 bits
    DWORD dwEmulatedPlatformId;
    char szEmulatedCSDVersion[128];
    WORD wEmulatedServicePackMajor;
    WORD wEmulatedServicePackMinor;  // 1 for the letter releases 6a and 1a

    DWORD dwUnderlyingMajorVersion;
    DWORD dwUnderlyingMinorVersion;
    DWORD dwUnderlyingBuildNumber;
    DWORD dwUnderlyingPlatformId;
    char szUnderlyingCSDVersion[128];
    WORD wUnderlyingServicePackMajor;
    WORD wUnderlyingServicePackMinor;

    DWORD dwSuiteMask;     // OSV_SUITE_*
    DWORD dwProductType;   // OSV_PRODUCT_*
};

class COSVersion {
public:
    COSVersion() {}
    virtual ~COSVersion() {}

    static BOOL GetOSVersionInfo(OSVersionRecord& rec);

    // Predicates over the underlying fields. "X or later" holds for every later version;
    // the named-version ones hold for that version alone.
    static BOOL IsWin32s(const OSVersionRecord& rec);
    static BOOL IsWin95(const OSVersionRecord& rec);
    static BOOL IsWin95SP1(const OSVersionRecord& rec);
    static BOOL IsWin95OSR2(const OSVersionRecord& rec);
    static BOOL IsWin98(const OSVersionRecord& rec);
    static BOOL IsWin98SP1(const OSVersionRecord& rec);
    static BOOL IsWin98SE(const OSVersionRecord& rec);
    static BOOL IsWinME(const OSVersionRecord& rec);
    static BOOL IsWinNT31(const OSVersionRecord& rec);
    static BOOL IsWinNT350(const OSVersionRecord& rec);
    static BOOL IsWinNT351(const OSVersionRecord& rec);
    static BOOL IsWinNT4(const OSVersionRecord& rec);
    static BOOL IsWinNT(const OSVersionRecord& rec);
    static BOOL IsNTWorkstation(const OSVersionRecord& rec);
    static BOOL IsNTServer(const OSVersionRecord& rec);
    static BOOL IsNTPrimaryDomainController(const OSVersionRecord& rec);
    static BOOL IsNTBackupDomainController(const OSVersionRecord& rec);
    static BOOL IsNTEnterprise(const OSVersionRecord& rec);
    static BOOL IsNTDatacenter(const OSVersionRecord& rec);
    static BOOL IsWin2000(const OSVersionRecord& rec);
    static BOOL IsWin2000Professional(const OSVersionRecord& rec);
    static BOOL IsWin2000Server(const OSVersionRecord& rec);
    static BOOL IsWin2000DomainController(const OSVersionRecord& rec);
    static BOOL IsWin2000AdvancedServer(const OSVersionRecord& rec);
    static BOOL IsWin2000Datacenter(const OSVersionRecord& rec);
    static BOOL IsWinXPOrLater(const OSVersionRecord& rec);
    static BOOL IsXPPersonal(const OSVersionRecord& rec);
    static BOOL IsXPProfessional(const OSVersionRecord& rec);
    static BOOL IsWinXP(const OSVersionRecord& rec);
    static BOOL IsServer2003(const OSVersionRecord& rec);
    static BOOL IsServer2003DomainController(const OSVersionRecord& rec);
    static BOOL IsEnterpriseEdition(const OSVersionRecord& rec);
    static BOOL IsDatacenterEdition(const OSVersionRecord& rec);
    static BOOL IsWebEdition(const OSVersionRecord& rec);
    static BOOL IsTerminalServices(const OSVersionRecord& rec);
    static BOOL IsEmbedded(const OSVersionRecord& rec);
    static BOOL IsTerminalServicesRemoteAdmin(const OSVersionRecord& rec);
    static BOOL IsSmallBusinessEdition(const OSVersionRecord& rec);
    static BOOL IsWindowsCE(const OSVersionRecord& rec);
    static BOOL Is64BitEdition(const OSVersionRecord& rec);
    static BOOL IsWow64();
    // The answer of the given IsWow64Process entry (NULL: the system has none)
    // for this process; FALSE when it is missing or fails.
    typedef BOOL(WINAPI* PFNISWOW64PROCESS)(HANDLE, PBOOL);
    static BOOL IsWow64(PFNISWOW64PROCESS pfn);

    // The description after "Emulated OS: " (bEmulated) or "Underlying OS: ":
    // name, editions, " v5.1 Build:2600 Service Pack:2". *pbServer is set TRUE when a
    // server, domain-controller or edition word was written (left alone otherwise).
    static CString GetOSDescription(const OSVersionRecord& rec, BOOL bEmulated, BOOL* pbServer = NULL);

    static int GetFirstNumber(LPCSTR pszText);

private:
    static WORD GetNTServicePack();
    static void CheckNT4ServicePack6a(OSVersionRecord& rec);
    static void CheckXPServicePack1a(OSVersionRecord& rec);
    static void ReadCurrentType(OSVersionRecord& rec);
    static void ReadProductOptions(OSVersionRecord& rec, BOOL bSuiteOnly);
    static void ReadProductSuite(OSVersionRecord& rec);
    static void ReadTSAppCompat(OSVersionRecord& rec);
    static void CopyToUnderlying(OSVersionRecord& rec);
};
