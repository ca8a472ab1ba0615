/*
 * Lists processes and their modules through routines chosen at run time, and builds path lookup
 * and termination on top. Bind stores two member-function pointers, and GetProcesses and
 * GetModules call through them. On NT, processes come from the registry's performance data, parsed
 * with bounds checks, and modules from psapi; otherwise both come from tool help, which also steps
 * in when the performance data fails. Process ids travel as decimal strings used as map keys. The
 * list routines add to the container they are given, so callers start with an empty one.
 */
#include "CProcessList.h"
#include "SystemLibrary.h"

#include "ScopedHandle.h"

#include <stdlib.h>
#include <string.h>
#include <winperf.h>

#include <string>
#include <vector>

namespace {

const char kPerflibKey[] = "software\\microsoft\\windows nt\\currentversion\\perflib";
const DWORD kEnglishLanguage = 9;  // the sub-key "009"
// The buffer starts at 51200 bytes and grows to 76800, 102400 and so on while the query reports
// more data, without passing the limit below.
const DWORD kPerfBufferStart = 51200;
const DWORD kPerfBufferStep = 25600;
const DWORD kPerfBufferLimit = 64 * 1024 * 1024;  // a system that never stops asking for more
// Instances past the first 256 are not listed.
const LONG kMaxInstances = 256;
const int kMaxProcessName = 260;
const DWORD kMaxModules = 4096;

// Tells CScopedHandle how to treat a registry key, which is released with RegCloseKey and not with
// CloseHandle.
struct RegKeyTraits
{
    typedef HKEY Type;
    static HKEY Invalid() { return NULL; }
    static void Close(HKEY h) { ::RegCloseKey(h); }
};
typedef CScopedHandle<RegKeyTraits> CScopedRegKey;

// Bounds-checked reads from a block of stored data. Offsets are 64-bit so
// that adding two 32-bit fields cannot wrap.
class BlockReader
{
public:
    BlockReader(const BYTE* data, DWORD size) : m_data(data), m_size(size) {}

    bool Has(unsigned long long offset, unsigned long long n) const
    {
        // The sum offset + n is never formed, and the first test keeps the subtraction from
        // wrapping. With a size of 100, offset 96 admits 4 bytes but not 5.
        return offset <= m_size && n <= m_size - offset;
    }
    template <typename T>
    bool Read(unsigned long long offset, T* out) const
    {
        // The bytes are copied because an offset taken from the data need not be aligned for T. T
        // must therefore be a plain structure or number.
        if (!Has(offset, sizeof(T)))
            return false;
        memcpy(out, m_data + offset, sizeof(T));
        return true;
    }
    // Does no check of its own; call Has for the range first.
    const BYTE* At(unsigned long long offset) const { return m_data + offset; }

private:
    const BYTE* m_data;
    unsigned long long m_size;
};

// UTF-16 name of at most byteLength bytes, up to its first NUL.
CString NarrowName(const BYTE* text, DWORD byteLength)
{
    std::wstring name;
    // Builds each character from two bytes, low byte first, so the text needs no alignment. An odd
    // last byte is ignored: a length of 7 gives three characters.
    for (DWORD i = 0; i + 1 < byteLength; i += 2) {
        wchar_t c = static_cast<wchar_t>(text[i] | (text[i + 1] << 8));
        if (c == 0)
            break;
        name += c;
    }
    if (name.empty())
        return CString();
    // The first call only measures. The length is passed explicitly, so n counts no terminator.
    int n = ::WideCharToMultiByte(CP_ACP, 0, name.c_str(), static_cast<int>(name.size()), NULL, 0, NULL, NULL);
    std::string narrow(n > 0 ? n : 0, '\0');
    if (n > 0)
        ::WideCharToMultiByte(CP_ACP, 0, name.c_str(), static_cast<int>(name.size()), &narrow[0], n, NULL, NULL);
    if (narrow.size() > static_cast<size_t>(kMaxProcessName))
        narrow.resize(kMaxProcessName);
    return CString(narrow.c_str());
}

// Reads one performance object in two passes: the counter definitions, to learn where the process
// id sits, then the instances, each a definition with its name followed by a counter block. A
// FALSE part-way leaves the instances already read in the map, which is why GetProcesses empties
// it before falling back.
BOOL ParseProcessObject(const BlockReader& r, unsigned long long object, DWORD idIndex,
                        CMapStringToString& processes)
{
    PERF_OBJECT_TYPE type;
    if (!r.Read(object, &type))
        return FALSE;

    bool found = false;
    DWORD idOffset = 0;
    unsigned long long counter = object + type.HeaderLength;
    for (DWORD i = 0; i < type.NumCounters && !found; ++i) {
        PERF_COUNTER_DEFINITION def;
        // The minimum length also ensures that the walk moves forward; a zero length would read
        // the same definition again.
        if (!r.Read(counter, &def) || def.ByteLength < sizeof(def))
            return FALSE;
        if (def.CounterNameTitleIndex == idIndex) {
            found = true;
            // This offset is relative to the start of an instance's counter block, not to the
            // object.
            idOffset = def.CounterOffset;
        }
        counter += def.ByteLength;
    }
    if (!found)
        return FALSE;

    // An object without instances reports a negative count; the loop then does not run and the
    // result is TRUE with nothing added.
    LONG count = type.NumInstances < kMaxInstances ? type.NumInstances : kMaxInstances;
    unsigned long long instance = object + type.DefinitionLength;
    for (LONG i = 0; i < count; ++i) {
        PERF_INSTANCE_DEFINITION def;
        if (!r.Read(instance, &def) || def.ByteLength < sizeof(def) || !r.Has(instance, def.ByteLength))
            return FALSE;
        // NameOffset counts from the start of the instance definition.
        if (!r.Has(instance + def.NameOffset, def.NameLength))
            return FALSE;
        CString name = NarrowName(r.At(instance + def.NameOffset), def.NameLength);

        unsigned long long block = instance + def.ByteLength;
        PERF_COUNTER_BLOCK counters;
        DWORD id = 0;
        if (!r.Read(block, &counters) || counters.ByteLength < sizeof(counters) ||
            !r.Has(block, counters.ByteLength))
            return FALSE;
        // The id must lie inside this instance's own block, not merely inside the data. With
        // idOffset 24 the block needs at least 28 bytes.
        if (static_cast<unsigned long long>(idOffset) + sizeof(id) > counters.ByteLength ||
            !r.Read(block + idOffset, &id))
            return FALSE;
        // Leaves out the idle process and the totals row, neither of which is a process that can
        // be opened.
        if (id != 0 && name != "_Total") {
            CString key;
            key.Format("%u", id);
            processes.SetAt(key, name);
        }
        instance = block + counters.ByteLength;
    }
    return TRUE;
}

}  // namespace

CProcessList::CProcessList()
    : m_pfnGetProcesses(NULL),
      m_pfnGetModules(NULL),
      m_hLibrary(NULL),
      m_pfnEnumProcessModules(NULL),
      m_pfnGetModuleFileNameExA(NULL),
      m_pfnCreateToolhelp32Snapshot(NULL),
      m_pfnProcess32First(NULL),
      m_pfnProcess32Next(NULL),
      m_pfnModule32First(NULL),
      m_pfnModule32Next(NULL)
{
    // The pointers must already be NULL, because Bind goes through Unbind, which frees any library
    // it finds. The result is ignored: FALSE may mean only that the privilege is missing, with the
    // lists still usable.
    Bind();
}

CProcessList::~CProcessList()
{
    Unbind();
}

// Clears the function pointers along with the library they may point into, so that nothing calls
// into an unloaded module. The object can be bound again afterwards.
void CProcessList::Unbind()
{
    if (m_hLibrary != NULL)
        ::FreeLibrary(m_hLibrary);
    m_hLibrary = NULL;
    m_pfnGetProcesses = NULL;
    m_pfnGetModules = NULL;
    m_pfnEnumProcessModules = NULL;
    m_pfnGetModuleFileNameExA = NULL;
    BindToolHelpFunctions(NULL);
}

// Always clears first, so passing NULL just unbinds. An export that is not found stays NULL, and
// the list routines test for that before calling.
void CProcessList::BindToolHelpFunctions(HMODULE hKernel)
{
    m_pfnCreateToolhelp32Snapshot = NULL;
    m_pfnProcess32First = m_pfnProcess32Next = NULL;
    m_pfnModule32First = m_pfnModule32Next = NULL;
    if (hKernel == NULL)
        return;
    m_pfnCreateToolhelp32Snapshot = reinterpret_cast<PFN_CreateToolhelp32Snapshot>(
        reinterpret_cast<void*>(::GetProcAddress(hKernel, "CreateToolhelp32Snapshot")));
    m_pfnProcess32First =
        reinterpret_cast<PFN_Process32>(reinterpret_cast<void*>(::GetProcAddress(hKernel, "Process32First")));
    m_pfnProcess32Next =
        reinterpret_cast<PFN_Process32>(reinterpret_cast<void*>(::GetProcAddress(hKernel, "Process32Next")));
    m_pfnModule32First =
        reinterpret_cast<PFN_Module32>(reinterpret_cast<void*>(::GetProcAddress(hKernel, "Module32First")));
    m_pfnModule32Next =
        reinterpret_cast<PFN_Module32>(reinterpret_cast<void*>(::GetProcAddress(hKernel, "Module32Next")));
}

// Picks the routines by platform. On NT they are in place before the privilege is requested, so a
// FALSE from there on does not undo the binding.
BOOL CProcessList::Bind()
{
    OSVERSIONINFOA version;
    memset(&version, 0, sizeof(version));
    version.dwOSVersionInfoSize = sizeof(version);
    if (!::GetVersionExA(&version) || version.dwPlatformId != VER_PLATFORM_WIN32_NT)
        return BindToolHelp();

    Unbind();
    // Without this library the process list still works, since it needs only the registry;
    // GetModulesPsapi then returns FALSE.
    m_hLibrary = LoadSystemLibrary("psapi.dll");
    m_pfnGetProcesses = &CProcessList::GetProcessesPerfData;
    m_pfnGetModules = &CProcessList::GetModulesPsapi;
    if (m_hLibrary != NULL) {
        m_pfnEnumProcessModules = reinterpret_cast<PFN_EnumProcessModules>(
            reinterpret_cast<void*>(::GetProcAddress(m_hLibrary, "EnumProcessModules")));
        m_pfnGetModuleFileNameExA = reinterpret_cast<PFN_GetModuleFileNameExA>(
            reinterpret_cast<void*>(::GetProcAddress(m_hLibrary, "GetModuleFileNameExA")));
    }
    // Kernel32 stays loaded for the life of the process.
    BindToolHelpFunctions(::GetModuleHandleA("kernel32.dll"));

    HANDLE hToken = NULL;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &hToken))
        return FALSE;
    CScopedKernelHandle token(hToken);
    // The debug privilege lets OpenProcess reach processes of other accounts, which the module
    // lists need.
    return EnablePrivilege(token.Get(), SE_DEBUG_NAME, TRUE);
}

BOOL CProcessList::BindToolHelp()
{
    Unbind();
    // This handle is kept in m_hLibrary and released by Unbind, unlike the one Bind gets from
    // GetModuleHandleA, which carries no reference to release.
    m_hLibrary = LoadSystemLibrary("kernel32.dll");
    m_pfnGetProcesses = &CProcessList::GetProcessesToolHelp;
    m_pfnGetModules = &CProcessList::GetModulesToolHelp;
    BindToolHelpFunctions(m_hLibrary);
    return m_hLibrary != NULL;
}

BOOL CProcessList::EnablePrivilege(HANDLE hToken, LPCSTR name, BOOL bEnable)
{
    TOKEN_PRIVILEGES privileges;
    memset(&privileges, 0, sizeof(privileges));
    if (!::LookupPrivilegeValueA(NULL, name, &privileges.Privileges[0].Luid))
        return FALSE;
    privileges.PrivilegeCount = 1;
    // Zero attributes disable the privilege but leave it in the token, so it can be enabled again.
    privileges.Privileges[0].Attributes = bEnable ? SE_PRIVILEGE_ENABLED : 0;
    // Success with a privilege the token lacks is reported only through the
    // last error.
    ::SetLastError(ERROR_SUCCESS);
    ::AdjustTokenPrivileges(hToken, FALSE, &privileges, sizeof(privileges), NULL, NULL);
    return ::GetLastError() == ERROR_SUCCESS;
}

BOOL CProcessList::GetProcesses(CMapStringToString& processes)
{
    if (m_pfnGetProcesses == NULL)
        return FALSE;
    if ((this->*m_pfnGetProcesses)(processes))
        return TRUE;
    // Only the performance data has a fallback. If tool help was the bound routine, it has just
    // failed and is not tried twice.
    if (m_pfnGetProcesses != &CProcessList::GetProcessesPerfData || m_pfnCreateToolhelp32Snapshot == NULL)
        return FALSE;
    processes.RemoveAll();
    return GetProcessesToolHelp(processes);
}

BOOL CProcessList::GetModules(DWORD processId, CStringList& modules)
{
    if (m_pfnGetModules == NULL)
        return FALSE;
    return (this->*m_pfnGetModules)(processId, modules);
}

// Walks the strings with index as the state: NULL means the next string is a number, otherwise it
// is the name for that number. In "2\0System\0230\0Process\0" a search for "process" passes
// System, then matches without regard to case and returns 230. An empty string ends the list.
DWORD CProcessList::FindCounterIndex(const char* names, DWORD size, const char* name)
{
    // Pairs of strings: the index number, then the name.
    DWORD pos = 0;
    const char* index = NULL;
    while (pos < size && names[pos] != '\0') {
        const char* text = names + pos;
        // Looks for the NUL within the remaining bytes, because lstrcmpiA and strtoul would run
        // past the end of an unterminated string.
        const void* end = memchr(text, '\0', size - pos);
        if (end == NULL)
            break;
        if (index == NULL) {
            index = text;
        } else {
            if (lstrcmpiA(text, name) == 0)
                return strtoul(index, NULL, 10);
            index = NULL;
        }
        pos = static_cast<DWORD>(static_cast<const char*>(end) - names) + 1;
    }
    return 0;
}

// Checks the signature, then steps from object to object by total length until the wanted index
// turns up. The block may hold other objects as well, so the first one is not assumed to be the
// right one.
BOOL CProcessList::ParsePerfData(const BYTE* data, DWORD size, DWORD objectIndex, DWORD idIndex,
                                 CMapStringToString& processes)
{
    static const WCHAR kSignature[4] = {L'P', L'E', L'R', L'F'};
    BlockReader r(data, size);
    PERF_DATA_BLOCK header;
    if (data == NULL || !r.Read(0, &header) || memcmp(header.Signature, kSignature, sizeof(kSignature)) != 0)
        return FALSE;
    unsigned long long object = header.HeaderLength;
    for (DWORD i = 0; i < header.NumObjectTypes; ++i) {
        PERF_OBJECT_TYPE type;
        if (!r.Read(object, &type))
            return FALSE;
        if (type.ObjectNameTitleIndex == objectIndex)
            return ParseProcessObject(r, object, idIndex, processes);
        // A zero length would keep the walk on the same object.
        if (type.TotalByteLength == 0)
            return FALSE;
        object += type.TotalByteLength;
    }
    return FALSE;
}

// Works in two stages: the English name list yields the index numbers of the process object and
// its id counter, then the performance data is queried for that object and parsed.
BOOL CProcessList::GetProcessesPerfData(CMapStringToString& processes)
{
    CString keyName;
    // The language id is written as three hexadecimal digits, so 9 becomes "009". Using the
    // English names lets the fixed search words match on a system in another language.
    keyName.Format("%s\\%03x", kPerflibKey, kEnglishLanguage);
    HKEY hKey = NULL;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyName, 0, KEY_READ, &hKey) != ERROR_SUCCESS)
        return FALSE;
    CScopedRegKey key(hKey);

    DWORD size = 0;
    if (::RegQueryValueExA(key.Get(), "Counters", NULL, NULL, NULL, &size) != ERROR_SUCCESS || size == 0)
        return FALSE;
    std::vector<char> names(size + 2, '\0');
    if (::RegQueryValueExA(key.Get(), "Counters", NULL, NULL, reinterpret_cast<BYTE*>(names.data()), &size) !=
        ERROR_SUCCESS)
        return FALSE;
    DWORD objectIndex = FindCounterIndex(names.data(), size, "process");
    DWORD idIndex = FindCounterIndex(names.data(), size, "id process");
    if (objectIndex == 0 || idIndex == 0)
        return FALSE;

    CString valueName;
    // The value name is the object's index in decimal, which limits the query to the data for that
    // object.
    valueName.Format("%u", objectIndex);
    std::vector<BYTE> data(kPerfBufferStart);
    LONG result;
    for (;;) {
        // Reset on each pass because the call overwrites it. For performance data the size
        // returned with ERROR_MORE_DATA is not meaningful, hence the growth in fixed steps.
        DWORD got = static_cast<DWORD>(data.size());
        result = ::RegQueryValueExA(HKEY_PERFORMANCE_DATA, valueName, NULL, NULL, data.data(), &got);
        if (result != ERROR_MORE_DATA || data.size() + kPerfBufferStep > kPerfBufferLimit) {
            size = got;
            break;
        }
        data.resize(data.size() + kPerfBufferStep);
    }
    ::RegCloseKey(HKEY_PERFORMANCE_DATA);
    // Checked only after the performance key is closed, so the close happens on failure too.
    if (result != ERROR_SUCCESS)
        return FALSE;
    return ParsePerfData(data.data(), size < data.size() ? size : static_cast<DWORD>(data.size()), objectIndex,
                         idIndex, processes);
}

// Drops the folder, then the last extension unless it is .exe or .dll in either case.
// "C:\Tools\edit.exe" becomes "edit.exe", "my.tool.scr" becomes "my.tool", and a name without a
// dot is unchanged.
CString CProcessList::ProcessNameFromExeFile(const char* exeFile)
{
    CString name(exeFile);
    int slash = name.ReverseFind('\\');
    if (slash >= 0)
        name = name.Mid(slash + 1);
    int dot = name.ReverseFind('.');
    if (dot >= 0) {
        CString ext = name.Mid(dot);
        if (ext.CompareNoCase(".exe") != 0 && ext.CompareNoCase(".dll") != 0)
            name = name.Left(dot);
    }
    return name;
}

BOOL CProcessList::GetProcessesToolHelp(CMapStringToString& processes)
{
    if (m_pfnCreateToolhelp32Snapshot == NULL || m_pfnProcess32First == NULL || m_pfnProcess32Next == NULL)
        return FALSE;
    // CreateToolhelp32Snapshot signals failure with INVALID_HANDLE_VALUE, whereas OpenProcess
    // returns NULL, so the choice of wrapper type matters.
    CScopedFile snapshot(m_pfnCreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot.IsValid())
        return FALSE;
    PROCESSENTRY32 entry;
    memset(&entry, 0, sizeof(entry));
    // Tool help refuses an entry whose dwSize is not set; it is set again before each further
    // call.
    entry.dwSize = sizeof(entry);
    if (!m_pfnProcess32First(snapshot.Get(), &entry))
        return FALSE;
    do {
        CString key;
        key.Format("%u", static_cast<unsigned>(entry.th32ProcessID));
        processes.SetAt(key, ProcessNameFromExeFile(entry.szExeFile));
        entry.dwSize = sizeof(entry);
    } while (m_pfnProcess32Next(snapshot.Get(), &entry));
    return TRUE;
}

// Inserts before the first element that is equal or greater, so duplicates are kept. Compare is
// case-sensitive, which is why callers convert to upper case first.
void CProcessList::InsertSorted(CStringList& list, const CString& item)
{
    for (POSITION pos = list.GetHeadPosition(); pos != NULL;) {
        // GetNext moves pos on, so the position of the element being compared is saved for
        // InsertBefore.
        POSITION at = pos;
        if (list.GetNext(pos).Compare(item) >= 0) {
            list.InsertBefore(at, item);
            return;
        }
    }
    list.AddTail(item);
}

// TRUE means that at least one module was added; a process that opens but yields no names gives
// FALSE.
BOOL CProcessList::GetModulesPsapi(DWORD processId, CStringList& modules)
{
    if (m_pfnEnumProcessModules == NULL || m_pfnGetModuleFileNameExA == NULL)
        return FALSE;
    if (processId == 0)
        processId = ::GetCurrentProcessId();
    CScopedKernelHandle process(::OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId));
    if (!process.IsValid())
        return FALSE;
    std::vector<HMODULE> handles(kMaxModules);
    DWORD needed = 0;
    BOOL added = FALSE;
    if (m_pfnEnumProcessModules(process.Get(), handles.data(), static_cast<DWORD>(handles.size() * sizeof(HMODULE)),
                                &needed)) {
        // The call reports the bytes needed for all modules, even beyond what fitted. With 8-byte
        // handles the buffer holds 32768 bytes; 40000 needed means 5000 modules, cut to the 4096
        // that were stored.
        DWORD count = needed / sizeof(HMODULE);
        if (count > kMaxModules)
            count = kMaxModules;
        for (DWORD i = 0; i < count; ++i) {
            char path[MAX_PATH] = "";
            // One module whose name cannot be obtained does not end the listing.
            if (m_pfnGetModuleFileNameExA(process.Get(), handles[i], path, MAX_PATH) == 0)
                continue;
            CString name(path);
            name.MakeUpper();
            InsertSorted(modules, name);
            added = TRUE;
        }
    }
    return added;
}

BOOL CProcessList::GetModulesToolHelp(DWORD processId, CStringList& modules)
{
    if (m_pfnCreateToolhelp32Snapshot == NULL || m_pfnModule32First == NULL || m_pfnModule32Next == NULL)
        return FALSE;
    // Tool help itself takes process id 0 to mean the calling process, so no substitution is
    // needed here as in GetModulesPsapi.
    CScopedFile snapshot(m_pfnCreateToolhelp32Snapshot(TH32CS_SNAPMODULE, processId));
    if (!snapshot.IsValid())
        return FALSE;
    MODULEENTRY32 entry;
    memset(&entry, 0, sizeof(entry));
    entry.dwSize = sizeof(entry);
    if (!m_pfnModule32First(snapshot.Get(), &entry))
        return FALSE;
    do {
        CString name(entry.szExePath);
        name.MakeUpper();
        InsertSorted(modules, name);
        entry.dwSize = sizeof(entry);
    } while (m_pfnModule32Next(snapshot.Get(), &entry));
    return TRUE;
}

// Expects processes as filled by GetProcesses and stops at the first match in the map's order,
// which is not sorted by id. A process whose modules cannot be listed is passed over.
BOOL CProcessList::FindProcessesByPath(const char* path, CMapStringToString& processes,
                                       CMapStringToString& found)
{
    char wanted[MAX_PATH] = "";
    // Both sides are reduced to short paths so that long and short spellings of one file compare
    // equal. If there is no short form, as for a file that does not exist, the path is compared as
    // given.
    if (::GetShortPathNameA(path, wanted, MAX_PATH) == 0)
        lstrcpynA(wanted, path, MAX_PATH);
    for (POSITION pos = processes.GetStartPosition(); pos != NULL;) {
        CString id, name;
        processes.GetNextAssoc(pos, id, name);
        // Id 0 is the idle process, but asking its modules would list ours.
        DWORD processId = strtoul(id, NULL, 10);
        // A fresh list for each process, because GetModules appends.
        CStringList modules;
        if (processId == 0 || !GetModules(processId, modules))
            continue;
        for (POSITION m = modules.GetHeadPosition(); m != NULL;) {
            const CString& module = modules.GetNext(m);
            char shortName[MAX_PATH] = "";
            if (::GetShortPathNameA(module, shortName, MAX_PATH) == 0)
                lstrcpynA(shortName, module, MAX_PATH);
            if (lstrcmpiA(shortName, wanted) == 0) {
                found.SetAt(id, name);
                return TRUE;
            }
        }
    }
    return FALSE;
}

// Zero can only mean that nothing was found, since FindProcessesByPath skips process id 0.
DWORD CProcessList::GetProcessIdByPath(const char* path, CMapStringToString& processes)
{
    CMapStringToString found;
    if (!FindProcessesByPath(path, processes, found))
        return 0;
    // After a TRUE result found holds exactly one entry, so the start position is valid.
    POSITION pos = found.GetStartPosition();
    CString id, name;
    found.GetNextAssoc(pos, id, name);
    return strtoul(id, NULL, 10);
}

// Returns the first module with an .EXE extension in sorted order, not load order. If the modules
// cannot be listed, the list stays empty and so does the result.
CString CProcessList::GetProcessExePath(DWORD processId)
{
    CStringList modules;
    GetModules(processId, modules);
    for (POSITION pos = modules.GetHeadPosition(); pos != NULL;) {
        const CString& module = modules.GetNext(pos);
        int dot = module.ReverseFind('.');
        // The exact comparison with upper case works because both module routines convert their
        // paths.
        if (dot < 0 || module.Mid(dot) != ".EXE")
            continue;
        char full[MAX_PATH] = "";
        DWORD n = ::GetFullPathNameA(module, MAX_PATH, full, NULL);
        // A result of MAX_PATH or more is the size that would have been needed, with no usable
        // text in the buffer, so the path as listed is returned instead.
        return n > 0 && n < MAX_PATH ? CString(full) : module;
    }
    return CString();
}

BOOL CProcessList::TerminateProcessById(DWORD processId)
{
    if (processId == 0)
        return FALSE;
    CScopedKernelHandle process(::OpenProcess(PROCESS_TERMINATE, FALSE, processId));
    // The ended process gets exit code 1. TRUE means that termination was started; the process may
    // still exist for a moment afterwards.
    return process.IsValid() && ::TerminateProcess(process.Get(), 1);
}
