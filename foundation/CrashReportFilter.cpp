/*
 * Turns an unhandled exception into a text report and a minidump on disk, then starts a separate
 * crash report program. CrashReportFilter drives this on the faulting thread: WriteReport prints
 * the fault, system, registers, stack and modules in that order, the report file is closed, and
 * only then is the dump written. Report text collects in one static buffer that does not remember
 * its file, so ReportFlush must run before another file is used and before the handle is closed.
 * Memory the fault points at is read through ReadMemory, which checks the pages first, so a bad
 * pointer leaves a gap in the report instead of a second fault.
 */
#include "CrashReportFilter.h"

#include <dbghelp.h>
#include <intrin.h>
#include <stdarg.h>

#include "CModuleVersion.h"
#include "CrashReportFolder.h"

namespace {

const int kReportBufferSize = 8 * 1024;
// Must stay at or below kReportBufferSize - kMaxFormatted. With 7,168 bytes pending nothing is
// flushed, and a full 1,024-byte piece then ends exactly at 8,192.
const int kReportFlushThreshold = 7 * 1024;  // pending text written first above this
const int kMaxFormatted = 1024;               // what wvsprintf produces at most
const int kMaxStackWords = 3072;
const int kStackWordsPerLine = 4;
const int kCodeBytes = 16;
// 64 KB is the granularity at which Windows places allocations, so a step of this size cannot jump
// over the start of one.
const DWORD kFailedQueryStep = 64 * 1024;
const int kMaxVersionText = 197;
const DWORD kMegabyte = 1024 * 1024;

// The headers of this toolchain leave out the CE platform id.
const DWORD kPlatformWinCE = 3;

// Static, so that reporting needs neither heap nor much stack. There is no lock: the code counts
// on one thread reporting at a time.
char s_szReportBuffer[kReportBufferSize];
// Number of bytes at the front of the buffer not yet written, from 0 to kReportBufferSize.
int s_nReportPending = 0;

// Cleared on the first entry: a second faulting thread returns at once.
volatile BYTE s_bFirstEntry = 1;

CrashDebuggerProbe s_pfnDebuggerProbe = IsDebuggerPresent;

struct ExceptionName
{
    DWORD dwCode;
    LPCSTR lpszText;
};

// The texts carry their own article because they are placed straight into "%s caused %s".
// GetExceptionText returns the first match.
const ExceptionName kExceptionNames[] = {
    {0x40010005, "a Control-C"},
    {0x40010008, "a Control-Break"},
    {0x80000002, "a Datatype Misalignment"},
    {0x80000003, "a Breakpoint"},
    {0xC0000005, "an Access Violation"},
    {0xC0000006, "an In Page Error"},
    {0xC0000017, "a No Memory"},
    {0xC000001D, "an Illegal Instruction"},
    {0xC0000025, "a Noncontinuable Exception"},
    {0xC0000026, "an Invalid Disposition"},
    {0xC000008C, "a Array Bounds Exceeded"},
    {0xC000008D, "a Float Denormal Operand"},
    {0xC000008E, "a Float Divide by Zero"},
    {0xC000008F, "a Float Inexact Result"},
    {0xC0000090, "a Float Invalid Operation"},
    {0xC0000091, "a Float Overflow"},
    {0xC0000092, "a Float Stack Check"},
    {0xC0000093, "a Float Underflow"},
    {0xC0000094, "an Integer Divide by Zero"},
    {0xC0000095, "an Integer Overflow"},
    {0xC0000096, "a Privileged Instruction"},
    {0xC00000FD, "a Stack Overflow"},
    {0xC0000142, "a DLL Initialization Failed"},
    {0xE06D7363, "a Microsoft C++ Exception"},
};

// The registers the report shows, in the 32-bit names; a 64-bit build shows
// the low halves of its registers.
struct ReportRegisters
{
    DWORD dwEdi, dwEsi, dwEax, dwEbx, dwEcx, dwEdx;
    DWORD dwEip, dwEbp, dwSegCs, dwEFlags, dwEsp, dwSegSs;
    DWORD_PTR dwInstruction;  // full-width addresses for reading memory
    DWORD_PTR dwStack;
};

// The 64-bit build keeps the instruction and stack pointers twice: 0x00007FF612345678 is printed
// as 0x12345678, but only the full value can be used to read memory.
void ReadRegisters(const CONTEXT* pContext, ReportRegisters* pRegs)
{
#ifdef _WIN64
    pRegs->dwEdi = static_cast<DWORD>(pContext->Rdi);
    pRegs->dwEsi = static_cast<DWORD>(pContext->Rsi);
    pRegs->dwEax = static_cast<DWORD>(pContext->Rax);
    pRegs->dwEbx = static_cast<DWORD>(pContext->Rbx);
    pRegs->dwEcx = static_cast<DWORD>(pContext->Rcx);
    pRegs->dwEdx = static_cast<DWORD>(pContext->Rdx);
    pRegs->dwEip = static_cast<DWORD>(pContext->Rip);
    pRegs->dwEbp = static_cast<DWORD>(pContext->Rbp);
    pRegs->dwEsp = static_cast<DWORD>(pContext->Rsp);
    pRegs->dwInstruction = pContext->Rip;
    pRegs->dwStack = pContext->Rsp;
#else
    pRegs->dwEdi = pContext->Edi;
    pRegs->dwEsi = pContext->Esi;
    pRegs->dwEax = pContext->Eax;
    pRegs->dwEbx = pContext->Ebx;
    pRegs->dwEcx = pContext->Ecx;
    pRegs->dwEdx = pContext->Edx;
    pRegs->dwEip = pContext->Eip;
    pRegs->dwEbp = pContext->Ebp;
    pRegs->dwEsp = pContext->Esp;
    pRegs->dwInstruction = pContext->Eip;
    pRegs->dwStack = pContext->Esp;
#endif
    pRegs->dwSegCs = pContext->SegCs;
    pRegs->dwEFlags = pContext->EFlags;
    pRegs->dwSegSs = pContext->SegSs;
}

// Committed pages without guard or no-access protection only: some systems
// let a process read its own reserved pages through ReadProcessMemory.
BOOL IsReadable(DWORD_PTR dwAddress, SIZE_T nSize)
{
    // Rejects a range that wraps round the end of the address space: in a 32-bit process
    // 0xFFFFFFFE + 4 gives 2. Without this the loop below would not run and the range would count
    // as readable. A size of zero is readable without any query.
    if (dwAddress + nSize < dwAddress)
        return FALSE;
    const DWORD_PTR dwEnd = dwAddress + nSize;
    // A range may cross regions with different protection, so each region it touches is queried
    // until the end is passed.
    while (dwAddress < dwEnd)
    {
        MEMORY_BASIC_INFORMATION mbi;
        if (!VirtualQuery(reinterpret_cast<LPCVOID>(dwAddress), &mbi, sizeof(mbi)) || mbi.State != MEM_COMMIT ||
            (mbi.Protect & (PAGE_NOACCESS | PAGE_GUARD)) != 0)
            return FALSE;
        // RegionSize counts from BaseAddress, the start of the page, and not from the address
        // asked about: for 0x12345 in a one-page region the next address is 0x12000 + 0x1000 =
        // 0x13000.
        dwAddress = reinterpret_cast<DWORD_PTR>(mbi.BaseAddress) + mbi.RegionSize;
    }
    return TRUE;
}

// The faulting thread's stack ends here (the filter runs on that thread).
DWORD_PTR CurrentStackTop()
{
#pragma GCC diagnostic push
// GCC takes the segment-register read for an access to an empty array.
#pragma GCC diagnostic ignored "-Warray-bounds"
    return reinterpret_cast<DWORD_PTR>(reinterpret_cast<NT_TIB*>(NtCurrentTeb())->StackBase);
#pragma GCC diagnostic pop
}

// Reads memory that may not be there without faulting again.
BOOL ReadMemory(DWORD_PTR dwAddress, void* pOut, SIZE_T nSize)
{
    if (!IsReadable(dwAddress, nSize))
        return FALSE;
    SIZE_T nRead = 0;
    // Another thread may unmap the pages after the check. ReadProcessMemory then fails where a
    // plain copy would fault, and a partial read counts as failure too.
    return ReadProcessMemory(GetCurrentProcess(), reinterpret_cast<LPCVOID>(dwAddress), pOut, nSize,
                             &nRead) &&
           nRead == nSize;
}

// Returns a pointer into the given string, not a copy. CrashReportFilter relies on this when it
// subtracts the two pointers to get the folder's length. Without a backslash the whole string is
// the name.
LPCSTR FileNamePart(LPCSTR lpszPath)
{
    LPCSTR pszName = lpszPath;
    for (LPCSTR p = lpszPath; *p != '\0'; ++p)
        if (*p == '\\')
            pszName = p + 1;
    return pszName;
}

HANDLE CreateCrashFile(LPCSTR lpszFolder, LPCSTR lpszName)
{
    char szPath[MAX_PATH];
    if (!MakeCrashFilePath(szPath, lpszFolder, lpszName))
        return INVALID_HANDLE_VALUE;
    // CREATE_ALWAYS replaces the file of an earlier crash, and write-through sends the data on to
    // the disk without leaving it in the system cache.
    return CreateFileA(szPath, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, NULL);
}

int RoundUpToMegabytes(SIZE_T nBytes)
{
    // Adds one for a remainder instead of adding kMegabyte - 1 before dividing, which could
    // overflow near the top of SIZE_T. 1,048,577 bytes give 2, and 0 gives 0.
    return static_cast<int>(nBytes / kMegabyte + (nBytes % kMegabyte != 0 ? 1 : 0));
}

void ReportSystem(HANDLE hFile, LPCSTR lpszProgramPath)
{
    char szTime[64];
    FILETIME ftNow;
    GetSystemTimeAsFileTime(&ftNow);
    FormatFileTime(szTime, ftNow);
    ReportPrintf(hFile, "Error occurred at %s.\r\n", szTime);

    // Room for the longest Windows user name, 256 characters, and its terminator.
    char szUser[257];
    DWORD cchUser = sizeof(szUser);
    if (!GetUserNameA(szUser, &cchUser))
        lstrcpyA(szUser, "Unknown");
    ReportPrintf(hFile, "%s, run by %s.\r\n", lpszProgramPath, szUser);

    char szWindows[64];
    char szVersion[64];
    // The result can be ignored: with valid buffers both strings are set even on failure, to the
    // unknown name and an empty version.
    GetWindowsName(szWindows, szVersion);
    ReportPrintf(hFile, "Operating system:  %s (%s).\r\n", szWindows, szVersion);

    SYSTEM_INFO si;
    GetSystemInfo(&si);
    ReportPrintf(hFile, "%d processor(s), type %d.\r\n", si.dwNumberOfProcessors, si.dwProcessorType);

    MEMORYSTATUS ms;
    ms.dwLength = sizeof(ms);
    GlobalMemoryStatus(&ms);
    ReportPrintf(hFile, "%d%% memory in use.\r\n", ms.dwMemoryLoad);
    ReportPrintf(hFile, "%d MBytes physical memory.\r\n", RoundUpToMegabytes(ms.dwTotalPhys));
    ReportPrintf(hFile, "%d MBytes physical memory free.\r\n", RoundUpToMegabytes(ms.dwAvailPhys));
    ReportPrintf(hFile, "%d MBytes paging file.\r\n", RoundUpToMegabytes(ms.dwTotalPageFile));
    ReportPrintf(hFile, "%d MBytes paging file free.\r\n", RoundUpToMegabytes(ms.dwAvailPageFile));
    ReportPrintf(hFile, "%d MBytes user address space.\r\n", RoundUpToMegabytes(ms.dwTotalVirtual));
    ReportPrintf(hFile, "%d MBytes user address space free.\r\n", RoundUpToMegabytes(ms.dwAvailVirtual));
}

void ReportContext(HANDLE hFile, const ReportRegisters& r)
{
    ReportPrintf(hFile, "\r\n");
    ReportPrintf(hFile, "Context:\r\n");
    ReportPrintf(hFile, "EDI:    0x%08x  ESI: 0x%08x  EAX:   0x%08x\r\n", r.dwEdi, r.dwEsi, r.dwEax);
    ReportPrintf(hFile, "EBX:    0x%08x  ECX: 0x%08x  EDX:   0x%08x\r\n", r.dwEbx, r.dwEcx, r.dwEdx);
    ReportPrintf(hFile, "EIP:    0x%08x  EBP: 0x%08x  SegCs: 0x%08x\r\n", r.dwEip, r.dwEbp, r.dwSegCs);
    ReportPrintf(hFile, "EFlags: 0x%08x  ESP: 0x%08x  SegSs: 0x%08x\r\n", r.dwEFlags, r.dwEsp, r.dwSegSs);

    ReportPrintf(hFile, "\r\nBytes at CS:EIP:\r\n");
    for (int i = 0; i < kCodeBytes; ++i)
    {
        BYTE b = 0;
        if (ReadMemory(r.dwInstruction + i, &b, 1))
            ReportPrintf(hFile, "%02x ", b);
        else
            ReportPrintf(hFile, "?? ");
    }
}

void WriteReport(HANDLE hFile, EXCEPTION_POINTERS* pExceptionInfo, LPCSTR lpszProgramPath,
                 LPCSTR lpszProgramName)
{
    const EXCEPTION_RECORD* pRecord = pExceptionInfo->ExceptionRecord;
    ReportRegisters regs;
    ReadRegisters(pExceptionInfo->ContextRecord, &regs);

    char szModulePath[MAX_PATH];
    LPCSTR pszModule = "Unknown";
    MEMORY_BASIC_INFORMATION mbi;
    // A module handle is the address the image is loaded at, which is also the AllocationBase of
    // its pages. For an address outside any module, such as generated code on the heap, the name
    // lookup fails and "Unknown" stays.
    if (VirtualQuery(pRecord->ExceptionAddress, &mbi, sizeof(mbi)) && mbi.AllocationBase != NULL &&
        GetModuleFileNameA(static_cast<HMODULE>(mbi.AllocationBase), szModulePath, MAX_PATH))
        pszModule = FileNamePart(szModulePath);

    ReportPrintf(hFile, "%s caused %s (0x%08x) \r\nin module %s at %04x:%08x.\r\n\r\n", lpszProgramName,
                 GetExceptionText(pRecord->ExceptionCode), pRecord->ExceptionCode, pszModule, regs.dwSegCs,
                 regs.dwEip);
    ReportSystem(hFile, lpszProgramPath);

    // The first parameter tells the kind of access and the second the address. An access violation
    // raised by software may carry no parameters, hence the count check before either is read.
    if (pRecord->ExceptionCode == EXCEPTION_ACCESS_VIOLATION && pRecord->NumberParameters >= 2)
        ReportPrintf(hFile, "%s location %08x caused an access violation.\r\n",
                     pRecord->ExceptionInformation[0] ? "Write to" : "Read from",
                     static_cast<DWORD>(pRecord->ExceptionInformation[1]));

    ReportContext(hFile, regs);
    ReportStack(hFile, regs.dwStack, CurrentStackTop());
    ReportModules(hFile);
    // Written last, so a report without this line was cut short.
    ReportPrintf(hFile, "\r\n===== [end of %s] =====\r\n", kCrashReportFileName);
}

// Reports the image at dwBase as module nModule; FALSE (no number used) when
// it is not an image with a file name, or its headers cannot be read.
BOOL ReportModule(HANDLE hFile, DWORD_PTR dwBase, int nModule)
{
    IMAGE_DOS_HEADER dos;
    // e_lfanew is a signed offset from the image base to the NT headers. Zero or a negative value
    // would lead back to the DOS header or in front of the image, so it is rejected before being
    // added.
    if (!ReadMemory(dwBase, &dos, sizeof(dos)) || dos.e_magic != IMAGE_DOS_SIGNATURE || dos.e_lfanew <= 0)
        return FALSE;
    IMAGE_NT_HEADERS nt;
    if (!ReadMemory(dwBase + dos.e_lfanew, &nt, sizeof(nt)) || nt.Signature != IMAGE_NT_SIGNATURE)
        return FALSE;
    char szPath[MAX_PATH];
    if (!GetModuleFileNameA(reinterpret_cast<HMODULE>(dwBase), szPath, MAX_PATH))
        return FALSE;

    DWORD dwFileSize = 0;
    char szFileTime[64] = "";
    // Sharing everything lets the open succeed while the module is in use, or is held open by
    // others for writing or deletion. If it still fails, the module is listed with size 0 and an
    // empty time.
    HANDLE hModuleFile = CreateFileA(szPath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (hModuleFile != INVALID_HANDLE_VALUE)
    {
        dwFileSize = GetFileSize(hModuleFile, NULL);
        // INVALID_FILE_SIZE has all bits set and would print as -1 through %d.
        if (dwFileSize == INVALID_FILE_SIZE)
            dwFileSize = 0;
        FILETIME ftWrite;
        if (GetFileTime(hModuleFile, NULL, NULL, &ftWrite))
            FormatFileTime(szFileTime, ftWrite);
        CloseHandle(hModuleFile);
    }

    ReportPrintf(hFile, "Module %d\r\n", nModule);
    ReportPrintf(hFile, "%s\r\n", szPath);
    ReportPrintf(hFile, "Image Base: 0x%08x  Image Size: 0x%08x\r\n",
                 static_cast<DWORD>(nt.OptionalHeader.ImageBase), nt.OptionalHeader.SizeOfImage);
    ReportPrintf(hFile, "Checksum:   0x%08x  Time Stamp: 0x%08x\r\n", nt.OptionalHeader.CheckSum,
                 nt.FileHeader.TimeDateStamp);
    ReportPrintf(hFile, "File Size:  %-10d  File Time:  %s\r\n", dwFileSize, szFileTime);

    // All version data is copied into local arrays and the object closed before printing starts,
    // so the printing below depends only on the stack buffers.
    CModuleVersion version(szPath);
    char szCompany[kMaxVersionText + 2];
    char szProduct[kMaxVersionText + 2];
    char szDescription[kMaxVersionText + 2];
    version.GetCompanyName(szCompany, sizeof(szCompany));
    version.GetProductName(szProduct, sizeof(szProduct));
    version.GetFileDescription(szDescription, sizeof(szDescription));
    WORD wFile[4];
    WORD wProduct[4];
    version.GetFileVersion(wFile);
    version.GetProductVersion(wProduct);
    version.Close();

    ReportPrintf(hFile, "Version Information:\r\n");
    ReportPrintf(hFile, "   Company:    %s\r\n", szCompany);
    ReportPrintf(hFile, "   Product:    %s\r\n", szProduct);
    ReportPrintf(hFile, "   FileDesc:   %s\r\n", szDescription);
    ReportPrintf(hFile, "   FileVer:    %d.%d.%d.%d\r\n", wFile[0], wFile[1], wFile[2], wFile[3]);
    ReportPrintf(hFile, "   ProdVer:    %d.%d.%d.%d\r\n", wProduct[0], wProduct[1], wProduct[2], wProduct[3]);
    ReportPrintf(hFile, "\r\n");
    return TRUE;
}

// A breakpoint instruction is reported at its own address; resuming there
// would raise it again.
void SkipBreakpointInstruction(CONTEXT* pContext)
{
    // The breakpoint opcode is one byte long, so adding one moves to the next instruction. If the
    // byte at the address is something else, the context is already past the breakpoint and is
    // left alone.
    const BYTE kInt3 = 0xCC;
#ifdef _WIN64
    if (*reinterpret_cast<const BYTE*>(pContext->Rip) == kInt3)
        ++pContext->Rip;
#else
    if (*reinterpret_cast<const BYTE*>(pContext->Eip) == kInt3)
        ++pContext->Eip;
#endif
}

// A vectored handler receives only the exception pointers, so these three carry the file and
// thread in and the result out. They serve one WriteMiniDump call at a time.
HANDLE s_hBreakpointDumpFile = INVALID_HANDLE_VALUE;
DWORD s_dwBreakpointDumpThread = 0;
BOOL s_bBreakpointDumpResult = FALSE;

LONG CALLBACK DumpOnBreakpoint(EXCEPTION_POINTERS* pExceptionInfo)
{
    // Vectored handlers see the exceptions of every thread in the process. Those of other threads,
    // or of other kinds, must be passed on untouched.
    if (pExceptionInfo->ExceptionRecord->ExceptionCode != EXCEPTION_BREAKPOINT ||
        GetCurrentThreadId() != s_dwBreakpointDumpThread)
        return EXCEPTION_CONTINUE_SEARCH;
    // The pointers are not null here, so WriteMiniDump takes its direct path and raises no further
    // breakpoint. The dump comes before the skip, so it shows the context as it was at the
    // breakpoint.
    s_bBreakpointDumpResult = WriteMiniDump(s_hBreakpointDumpFile, pExceptionInfo);
    SkipBreakpointInstruction(pExceptionInfo->ContextRecord);
    return EXCEPTION_CONTINUE_EXECUTION;
}

}  // namespace

// Text is only queued here, and nothing reaches the file until a flush. wvsprintf knows no
// floating-point formats, so callers pass integers and strings.
void ReportPrintf(HANDLE hFile, LPCSTR lpszFormat, ...)
{
    if (s_nReportPending > kReportFlushThreshold)
        ReportFlush(hFile);
    char szText[kMaxFormatted + 1];
    va_list args;
    va_start(args, lpszFormat);
    int n = wvsprintfA(szText, lpszFormat, args);
    va_end(args);
    if (n < 0)
        n = 0;
    if (n > kMaxFormatted)
        n = kMaxFormatted;
    // The terminator is not copied, so consecutive pieces join up and the buffer is never a C
    // string; only the count tells where it ends.
    CopyMemory(s_szReportBuffer + s_nReportPending, szText, n);
    s_nReportPending += n;
}

void ReportFlush(HANDLE hFile)
{
    if (s_nReportPending > 0)
    {
        DWORD dwWritten = 0;
        WriteFile(hFile, s_szReportBuffer, s_nReportPending, &dwWritten, NULL);
    }
    // Cleared even if the write failed. ReportPrintf relies on an empty buffer after a flush, and
    // keeping unwritten text would let later pieces run past its end.
    s_nReportPending = 0;
}

LPCSTR GetExceptionText(DWORD dwCode)
{
    // For 0xC0000094 this gives "an Integer Divide by Zero". The result is a string constant that
    // the caller must not change or free.
    for (const ExceptionName& e : kExceptionNames)
        if (e.dwCode == dwCode)
            return e.lpszText;
    return "an Unknown exception type";
}

BOOL GetWindowsNameFromVersion(const OSVERSIONINFOA* pInfo, LPSTR lpszName, LPSTR lpszVersion)
{
    if (lpszName == NULL || lpszVersion == NULL || pInfo == NULL)
        return FALSE;
    // Set first, so every path that finds no name below leaves a printable text.
    lstrcpyA(lpszName, "unknown Windows version");
    DWORD dwMajor = pInfo->dwMajorVersion;
    DWORD dwMinor = pInfo->dwMinorVersion;
    // Windows 95, 98 and ME keep the major and minor version in the high word. 0x040A07CE is
    // version 4.10, and masking leaves 0x07CE, build 1998.
    DWORD dwBuild = pInfo->dwBuildNumber & 0xFFFF;
    wsprintfA(lpszVersion, "%u.%u.%u", dwMajor, dwMinor, dwBuild);

    LPCSTR pszName = NULL;
    switch (pInfo->dwPlatformId)
    {
    case VER_PLATFORM_WIN32_WINDOWS:
        if (dwMajor != 4)
            break;
        // The build number separates the releases: 950 is the first, 1000 falls in the SP1 range
        // and 1111 counts as OSR2. A build below 950 stays unknown.
        if (dwMinor < 10)
        {
            if (dwBuild == 950)
                pszName = "Windows 95";
            else if (dwBuild > 950 && dwBuild <= 1080)
                pszName = "Windows 95 SP1";
            else if (dwBuild > 1080)
                pszName = "Windows 95 OSR2";
        }
        else if (dwMinor == 10)
        {
            // Likewise 1998 is the first release, 2000 lies in the SP1 range and 2222 is past the
            // 2183 limit for SE. Lower builds stay unknown.
            if (dwBuild == 1998)
                pszName = "Windows 98";
            else if (dwBuild > 1998 && dwBuild < 2183)
                pszName = "Windows 98 SP1";
            else if (dwBuild >= 2183)
                pszName = "Windows 98 SE";
        }
        else if (dwMinor == 90)
            pszName = "Windows ME";
        break;
    case VER_PLATFORM_WIN32_NT:
        // Major and minor must both match. For a pair not listed, such as 6.1, the name stays
        // unknown but the version text is still filled in.
        if (dwMajor == 3 && dwMinor == 51)
            pszName = "Windows NT 3.51";
        else if (dwMajor == 4 && dwMinor == 0)
            pszName = "Windows NT 4";
        else if (dwMajor == 5 && dwMinor == 0)
            pszName = "Windows 2000";
        else if (dwMajor == 5 && dwMinor == 1)
            pszName = "Windows XP";
        else if (dwMajor == 5 && dwMinor == 2)
            pszName = "Windows 2003 Server";
        break;
    case kPlatformWinCE:
        pszName = "Windows CE";
        break;
    }
    if (pszName != NULL)
        lstrcpyA(lpszName, pszName);
    // TRUE means that both strings were filled, not that the version was recognised.
    return TRUE;
}

BOOL GetWindowsName(LPSTR lpszName, LPSTR lpszVersion)
{
    if (lpszName == NULL || lpszVersion == NULL)
        return FALSE;
    lstrcpyA(lpszName, "unknown Windows version");
    lpszVersion[0] = '\0';
    OSVERSIONINFOA info;
    ZeroMemory(&info, sizeof(info));
    // GetVersionEx fails unless the structure's size is set beforehand.
    info.dwOSVersionInfoSize = sizeof(info);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    if (!GetVersionExA(&info))
        return FALSE;
#pragma GCC diagnostic pop
    return GetWindowsNameFromVersion(&info, lpszName, lpszVersion);
}

void FormatFileTime(LPSTR lpszOut, FILETIME ft)
{
    lpszOut[0] = '\0';
    FILETIME ftLocal;
    WORD wDate = 0;
    WORD wTime = 0;
    // The DOS conversion fails for years before 1980 or after 2107, which leaves the text empty.
    // As an example of the packing, time 0x6B2F holds hour 13, minute 25 and 15 two-second units:
    // 13:25:30.
    if (!FileTimeToLocalFileTime(&ft, &ftLocal) || !FileTimeToDosDateTime(&ftLocal, &wDate, &wTime))
        return;
    // DOS date: year-1980 (7 bits), month (4), day (5); time: hour (5),
    // minute (6), seconds / 2 (5).
    wsprintfA(lpszOut, "%d/%d/%d %02d:%02d:%02d", (wDate >> 5) & 0x0F, wDate & 0x1F, (wDate >> 9) + 1980,
              wTime >> 11, (wTime >> 5) & 0x3F, (wTime & 0x1F) * 2);
}

BOOL WriteMiniDump(HANDLE hFile, EXCEPTION_POINTERS* pExceptionInfo)
{
    if (pExceptionInfo == NULL)
    {
        // These must be set before the handler is registered and the breakpoint hit, because the
        // handler reads them. The result starts as FALSE and stays so if the handler never sees
        // the breakpoint.
        s_hBreakpointDumpFile = hFile;
        s_dwBreakpointDumpThread = GetCurrentThreadId();
        s_bBreakpointDumpResult = FALSE;
        // The 1 puts the handler ahead of the vectored handlers already registered, so none of
        // those can take the breakpoint first.
        PVOID pHandler = AddVectoredExceptionHandler(1, DumpOnBreakpoint);
        if (pHandler == NULL)
            return FALSE;
        // A real breakpoint instruction: a raised breakpoint may be resumed
        // one byte early, a trapped one is resumed where the handler says.
        __debugbreak();
        RemoveVectoredExceptionHandler(pHandler);
        // No thread has the id 0, so the handler's thread test can no longer match.
        s_dwBreakpointDumpThread = 0;
        return s_bBreakpointDumpResult;
    }
    // A dump needs no symbols; some dbghelp versions load every module's
    // debug information first unless told to defer it.
    SymSetOptions(SymGetOptions() | SYMOPT_DEFERRED_LOADS);
    MINIDUMP_EXCEPTION_INFORMATION info;
    // The dump ties the exception to the calling thread, so this must run on the thread that
    // faulted.
    info.ThreadId = GetCurrentThreadId();
    info.ExceptionPointers = pExceptionInfo;
    // The pointers are addresses in this same process, not in a separate client.
    info.ClientPointers = FALSE;
    return MiniDumpWriteDump(GetCurrentProcess(), GetCurrentProcessId(), hFile, MiniDumpNormal, &info, NULL,
                             NULL);
}

void ReportStack(HANDLE hFile, DWORD_PTR dwStack, DWORD_PTR dwStackTop)
{
    ReportPrintf(hFile, "\r\n\r\nStack:\r\n");
    DWORD_PTR dwAddress = dwStack;
    int nWords = 0;
    BOOL bFault = FALSE;
    // The remaining room is found by subtracting, after checking that the address is below the
    // top, because adding 4 to the address could wrap. One to three bytes left over at the top are
    // dropped.
    while (!bFault && nWords < kMaxStackWords && dwAddress < dwStackTop && dwStackTop - dwAddress >= 4)
    {
        DWORD dwLine[kStackWordsPerLine];
        DWORD_PTR dwLineAddress = dwAddress;
        int n = 0;
        while (n < kStackWordsPerLine && nWords < kMaxStackWords && dwStackTop - dwAddress >= 4)
        {
            // Reading word by word keeps the words before an unreadable one: they are still
            // printed as a shorter line, and bFault then ends the outer loop.
            if (!ReadMemory(dwAddress, &dwLine[n], sizeof(DWORD)))
            {
                bFault = TRUE;
                break;
            }
            ++n;
            ++nWords;
            dwAddress += sizeof(DWORD);
        }
        if (n == 0)
            break;

        ReportPrintf(hFile, "0x%08x: ", static_cast<DWORD>(dwLineAddress));
        char szChars[kStackWordsPerLine * 4 + 1];
        int nChars = 0;
        for (int i = 0; i < n; ++i)
        {
            ReportPrintf(hFile, "%08x ", dwLine[i]);
            for (int k = 0; k < 4; ++k)
            {
                // Takes the lowest byte first, which on a little-endian processor is the order in
                // memory: the word 0x64636261 prints as "abcd".
                BYTE b = static_cast<BYTE>(dwLine[i] >> (8 * k));
                // Control characters, line breaks and zero bytes among them, would break the line
                // or end the string early. Bytes from 128 up are kept as they are.
                szChars[nChars++] = (b < 32 || b == 127) ? '.' : static_cast<char>(b);
            }
        }
        szChars[nChars] = '\0';
        // Nine spaces stand for one missing word, eight digits and a blank, so the characters of a
        // short last line stay in their column.
        for (int i = n; i < kStackWordsPerLine; ++i)
            ReportPrintf(hFile, "         ");
        ReportPrintf(hFile, "%s\r\n", szChars);
    }
    ReportPrintf(hFile, "\r\n");
}

void ReportModules(HANDLE hFile)
{
    // The whole user address space: a 32-bit process ends below 4 GB.
    SYSTEM_INFO si;
    GetSystemInfo(&si);
    // Counted in 64 bits so that neither the + 1 nor the stepping can wrap in a 32-bit process,
    // which would keep the loop from ending.
    const ULONGLONG qwEnd = static_cast<ULONGLONG>(reinterpret_cast<DWORD_PTR>(si.lpMaximumApplicationAddress)) + 1;
    ULONGLONG qwAddress = 0;
    DWORD_PTR dwLastBase = 0;
    int nModule = 1;
    while (qwAddress < qwEnd)
    {
        MEMORY_BASIC_INFORMATION mbi;
        if (!VirtualQuery(reinterpret_cast<LPCVOID>(static_cast<DWORD_PTR>(qwAddress)), &mbi, sizeof(mbi)))
        {
            qwAddress += kFailedQueryStep;
            continue;
        }
        DWORD_PTR dwBase = reinterpret_cast<DWORD_PTR>(mbi.AllocationBase);
        // An image is made of several regions with the same AllocationBase. As addresses only
        // rise, a base above the last one is a new allocation, and each is examined once. The
        // state is tested first because the base of a free region is undefined.
        if (mbi.State == MEM_COMMIT && dwBase > dwLastBase)
        {
            // Remembered even when ReportModule rejects it, so the other regions of an ordinary
            // allocation are not tried again.
            dwLastBase = dwBase;
            if (ReportModule(hFile, dwBase, nModule))
                ++nModule;
        }
        ULONGLONG qwNext = static_cast<ULONGLONG>(reinterpret_cast<DWORD_PTR>(mbi.BaseAddress)) + mbi.RegionSize;
        // Falls back to a fixed step if the region does not lead forward, so the loop always
        // advances.
        qwAddress = qwNext > qwAddress ? qwNext : qwAddress + kFailedQueryStep;
    }
}

CrashDebuggerProbe SetCrashDebuggerProbe(CrashDebuggerProbe pfnProbe)
{
    CrashDebuggerProbe pfnPrevious = s_pfnDebuggerProbe;
    // The pointer is never null, which lets CrashReportFilter call it without a check.
    s_pfnDebuggerProbe = pfnProbe != NULL ? pfnProbe : IsDebuggerPresent;
    return pfnPrevious;
}

LONG WINAPI CrashReportFilter(EXCEPTION_POINTERS* pExceptionInfo)
{
    if (!s_bFirstEntry)
        return EXCEPTION_CONTINUE_SEARCH;
    // Never set back, so a process reports at most one crash. A fault in the reporting code that
    // comes back here also returns at once.
    s_bFirstEntry = 0;
    if (pExceptionInfo == NULL || pExceptionInfo->ExceptionRecord == NULL || pExceptionInfo->ContextRecord == NULL)
        return EXCEPTION_CONTINUE_SEARCH;

    char szProgramPath[MAX_PATH];
    if (!GetModuleFileNameA(NULL, szProgramPath, MAX_PATH))
        lstrcpyA(szProgramPath, "Unknown");
    LPCSTR pszProgramFile = FileNamePart(szProgramPath);
    // A copy, because the extension is cut off in place while the full path and file name are
    // still needed for the report and the command line.
    char szProgramName[MAX_PATH];
    lstrcpyA(szProgramName, pszProgramFile);
    // Finds the last dot, so "tool.v2.exe" becomes "tool.v2".
    char* pDot = NULL;
    for (char* p = szProgramName; *p != '\0'; ++p)
        if (*p == '.')
            pDot = p;
    if (pDot != NULL)
        *pDot = '\0';

    char szFolder[MAX_PATH];
    HANDLE hReport = INVALID_HANDLE_VALUE;
    if (GetCrashReportFolder(szFolder, TRUE))
        hReport = CreateCrashFile(szFolder, kCrashReportFileName);
    if (hReport == INVALID_HANDLE_VALUE)
    {
        OutputDebugStringA("Error creating exception report\r\n");
        return EXCEPTION_CONTINUE_SEARCH;
    }
    WriteReport(hReport, pExceptionInfo, szProgramPath, szProgramName);
    // The tail of the report is still in the buffer and would be lost if the handle were closed
    // first.
    ReportFlush(hReport);
    CloseHandle(hReport);

    // The text report is complete and closed by now, so a failure while dumping cannot damage it.
    // A missing dump does not stop the steps that follow.
    HANDLE hDump = CreateCrashFile(szFolder, kCrashDumpFileName);
    if (hDump != INVALID_HANDLE_VALUE)
    {
        WriteMiniDump(hDump, pExceptionInfo);
        CloseHandle(hDump);
    }

    // With a debugger attached the exception is passed on to it and the crash report program is
    // not started. Both files exist by then.
    if (s_pfnDebuggerProbe())
        return EXCEPTION_CONTINUE_SEARCH;

    // "<program folder>\KCrash.exe" "<program file name>"
    char szCommand[2 * MAX_PATH + 16];
    // Length of the folder with its backslash: 7 for "C:\App\Tool.exe". lstrcpyn counts the
    // terminator, hence the + 1 below. The 16 extra characters of szCommand cover the program name
    // (10), the quotes and blank (5) and the terminator.
    int nFolder = static_cast<int>(pszProgramFile - szProgramPath);
    lstrcpyA(szCommand, "\"");
    lstrcpynA(szCommand + 1, szProgramPath, nFolder + 1);
    lstrcatA(szCommand, kCrashReportProgram);
    lstrcatA(szCommand, "\" \"");
    lstrcatA(szCommand, pszProgramFile);
    lstrcatA(szCommand, "\"");

    STARTUPINFOA si;
    ZeroMemory(&si, sizeof(si));
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION pi;
    // With no separate program name, Windows takes the program from the command line, where the
    // quotes keep a folder with blanks in one piece.
    if (!CreateProcessA(NULL, szCommand, NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi))
        return EXCEPTION_CONTINUE_SEARCH;
    // Closing the handles does not end the new process; it only gives up this process's hold on
    // it.
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    // Reached only once the crash report program has started. Each earlier return leaves the
    // exception to the system, so the user still gets some notice.
    return EXCEPTION_EXECUTE_HANDLER;
}
