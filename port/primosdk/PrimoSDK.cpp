// Stand-in for the recording SDK, which is not on this machine. Recorders and
// discs come from a text file (README.md beside this file); a "burn" copies the
// image's files into the unit's folder, which the test machine shows as the
// unit's CD-ROM drive. Written for tests: one image and one operation at a
// time, guarded by one lock.
#define PRIMOSDK_BUILD
#include "PrimoSDK.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The single handle value given out. UnitInfo and ReleaseHandle compare against it; the other
// calls ignore their handle argument.
const DWORD kHandle = 0x51;
const DWORD kSectorSize = 2048;
// Lead-in, file system and lead-out of a session, in sectors.
const DWORD kSessionOverhead = 300;
// Result codes, with 0 for success. Three more are written as literals below: 1 when no image is
// open, 4 for an unusable argument and 6 for an image path added twice.
const DWORD kNoAspi = 2;
const DWORD kNoSpace = 8;
const DWORD kInvalidMedium = 9;
const DWORD kNotReady = 14;
const DWORD kInvalidSource = 16;
const DWORD kScsiError = 12;
const DWORD kUserAbort = 24;
const DWORD kBadHandle = 25;
const DWORD kBadUnit = 26;
const DWORD kWriteError = 31;

// One recorder as listed in the configuration file. The disc's figures (Free, Used, Sessions and
// so on) are not kept here but read from the file when needed; ejected lives in memory and is
// carried over by Load.
struct Unit
{
    std::string section;
    DWORD host = 0, id = 0, type = 0;
    char letter = 0;
    std::string description, folder;
    bool ejected = false;
};

// imagePath begins with a backslash, which AddFile checks, so Burn can append it directly to the
// unit's folder.
struct ImageFile
{
    std::string imagePath, source;
};

enum Operation { opNone, opWrite, opVerify, opErase };

// Everything the calls share: the configuration, the open image, the operation under way and the
// last sense data. An operation has no thread of its own; it moves forward when RunningStatus is
// called.
struct State
{
    CRITICAL_SECTION lock;
    std::string config;
    FILETIME configTime = {};
    std::vector<Unit> units;
    // Sectors an operation advances with one RunningStatus call.
    DWORD perPoll = 1000;
    PRIMOSDK_DEVICESTATE callback = NULL;
    bool handleOut = false;

    bool imageOpen = false;
    // Units are remembered by address, not by pointer, because Load rebuilds the vector.
    DWORD imageUnit = 0;
    std::vector<ImageFile> files;

    Operation op = opNone;
    DWORD opUnit = 0;
    DWORD current = 0, total = 0, result = 0;
    // A finished operation stays in op, so its result can be asked for again until CloseImage or
    // another operation replaces it.
    bool finished = false;
    DWORD pollsAfterEnd = 0;
    bool senseRaised = false;
    DWORD senseUnit = 0, asc = 0, ascq = 0;
};

// Created on first use and not freed, so the lock exists before the first call needs it and
// outlasts static destructors.
State& S()
{
    static State* s = [] {
        State* p = new State;
        InitializeCriticalSection(&p->lock);
        return p;
    }();
    return *s;
}

// Holds the lock for a scope. Helpers such as Load, Find and Burn do not take it themselves and
// rely on the exported function that calls them.
struct Lock
{
    Lock() { EnterCriticalSection(&S().lock); }
    ~Lock() { LeaveCriticalSection(&S().lock); }
};

std::string ConfigPath()
{
    char buf[MAX_PATH] = "";
    DWORD n = GetEnvironmentVariableA("QX_PRIMOSDK_CONFIG", buf, sizeof(buf));
    // A result of zero means the variable is not set or is empty, and one as large as the buffer
    // means it did not fit; both fall back to the file beside this module.
    if (n > 0 && n < sizeof(buf))
        return buf;
    HMODULE self = NULL;
    // Looking up the module by this function's own address finds the DLL rather than the program
    // that loaded it. The reference count is left unchanged, so there is nothing to release.
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&ConfigPath), &self);
    GetModuleFileNameA(self, buf, sizeof(buf));
    std::string path = buf;
    path = path.substr(0, path.find_last_of('\\') + 1);
    return path + "PRIMOSDK.ini";
}

// Reads from the path stored by Load, which must have run first. A value longer than 1023
// characters is cut.
std::string Get(const std::string& section, const char* key, const char* fallback = "")
{
    char buf[1024] = "";
    GetPrivateProfileStringA(section.c_str(), key, fallback, buf, sizeof(buf), S().config.c_str());
    return buf;
}

// Base 0 accepts several notations: "16" and "0x10" both give 16, while "010" is octal and gives
// 8. A missing or empty value gives the fallback, but text without a number gives 0.
DWORD GetNum(const std::string& section, const char* key, DWORD fallback = 0)
{
    std::string text = Get(section, key);
    return text.empty() ? fallback : strtoul(text.c_str(), NULL, 0);
}

// The file is a parameter because the record of what was asked goes to a different file than the
// configuration.
void Put(const std::string& section, const char* key, const std::string& value, const std::string& file)
{
    WritePrivateProfileStringA(section.c_str(), key, value.c_str(), file.c_str());
}

// Writing changes the file's time, so the next Load(false) normally reads the configuration again.
void PutNum(const std::string& section, const char* key, DWORD value)
{
    Put(section, key, std::to_string(value), S().config);
}

// Reads the file again when it changed since the last read (or always).
void Load(bool always)
{
    State& s = S();
    std::string path = ConfigPath();
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    // For a missing file data stays zero, which serves as its time. The path is compared as well,
    // so pointing the environment variable at another file takes effect on the next load.
    GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data);
    if (!always && path == s.config && CompareFileTime(&data.ftLastWriteTime, &s.configTime) == 0)
        return;
    s.config = path;
    s.configTime = data.ftLastWriteTime;
    // The old list is kept because the ejected state is not in the file and would be lost on a
    // reload.
    std::vector<Unit> previous = s.units;
    s.units.clear();
    s.perPoll = GetNum("SDK", "SectorsPerPoll", 1000);
    std::string list = Get("SDK", "Units");
    size_t pos = 0;
    // Splits the list at commas: "E, F" gives "E" and then " F", whose leading space is removed.
    // After the last name pos is set past the end, which stops the loop; empty names are skipped.
    while (pos <= list.size()) {
        size_t comma = list.find(',', pos);
        std::string name = list.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
        pos = comma == std::string::npos ? list.size() + 1 : comma + 1;
        while (!name.empty() && name[0] == ' ')
            name.erase(0, 1);
        if (name.empty())
            continue;
        Unit u;
        u.section = "Unit " + name;
        u.host = GetNum(u.section, "Host");
        u.id = GetNum(u.section, "Id");
        u.type = GetNum(u.section, "Type", 516);
        // Without a Letter entry the unit's name supplies it, so unit "e" gets 'E'. A single "-"
        // stands for no drive letter.
        std::string letter = Get(u.section, "Letter", name.c_str());
        u.letter = letter == "-" ? 0 : static_cast<char>(toupper(static_cast<unsigned char>(letter[0])));
        u.description = Get(u.section, "Description", "Stand-in recorder");
        u.folder = Get(u.section, "Folder");
        for (const Unit& old : previous) {
            if (old.section == u.section)
                u.ejected = old.ejected;
        }
        s.units.push_back(u);
    }
}

// Finds a unit by the top two bytes of its address, host and then id; the low 16 bits are ignored.
// So 0x01020045 and 0x01020000 both find host 1, id 2. The pointer is valid until the next Load,
// which clears the vector.
Unit* Find(const DWORD* unit)
{
    if (unit == NULL)
        return NULL;
    for (Unit& u : S().units) {
        if (u.host == (*unit >> 24) && u.id == ((*unit >> 16) & 0xFF))
            return &u;
    }
    return NULL;
}

// The Disc entry is read afresh, so a test can take the disc away by editing the file. Without the
// entry a disc is present.
bool HasDisc(const Unit& u)
{
    return !u.ejected && GetNum(u.section, "Disc", 1) != 0;
}

// Callers may pass NULL for results they do not want.
void SetOut(DWORD* p, DWORD value)
{
    if (p != NULL)
        *p = value;
}

DWORD SectorsOf(const std::string& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data))
        return 0;
    ULONGLONG size = (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    // Rounds up to whole sectors: 2048 bytes take 1 sector, 2049 take 2 and an empty file takes
    // none.
    return static_cast<DWORD>((size + kSectorSize - 1) / kSectorSize);
}

bool MakeFolders(const std::string& path)
{
    // Starts after the drive root and creates each level in turn: "C:\a\b" makes "C:\a", then
    // "C:\a\b". Creation also fails for folders that exist, so the results are ignored and the
    // attributes checked at the end decide.
    for (size_t i = 3; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '\\')
            CreateDirectoryA(path.substr(0, i).c_str(), NULL);
    }
    DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

void EmptyFolder(const std::string& folder)
{
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return;
    do {
        std::string name = fd.cFileName;
        if (name == "." || name == "..")
            continue;
        std::string path = folder + "\\" + name;
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            // The contents must go first, since Windows removes only empty directories. The folder
            // passed in by the first caller stays.
            EmptyFolder(path);
            RemoveDirectoryA(path.c_str());
        } else {
            // Burn marks its files read-only, and DeleteFile refuses such files.
            SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileA(path.c_str());
        }
    } while (FindNextFileA(h, &fd));
    FindClose(h);
}

// The image lands in the unit's folder: the disc now holds it.
DWORD Burn(Unit& u)
{
    State& s = S();
    // A unit without a Folder entry has nowhere to hold a disc, so the burn fails.
    if (u.folder.empty() || !MakeFolders(u.folder))
        return kWriteError;
    // A copy that fails part way leaves the earlier files in place and the disc's figures below
    // unchanged.
    for (const ImageFile& f : s.files) {
        std::string target = u.folder + f.imagePath;
        MakeFolders(target.substr(0, target.find_last_of('\\')));
        if (!CopyFileA(f.source.c_str(), target.c_str(), FALSE))
            return kWriteError;
        // Files read from a disc are read-only.
        SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_READONLY);
    }
    // The figures go back into the configuration file, where DiscInfo reads them. With 1000
    // sectors free and a total of 303, 697 remain; a larger total leaves 0 instead of wrapping
    // around.
    DWORD free = GetNum(u.section, "Free");
    PutNum(u.section, "Free", free > s.total ? free - s.total : 0);
    PutNum(u.section, "Used", GetNum(u.section, "Used") + s.total);
    PutNum(u.section, "Sessions", GetNum(u.section, "Sessions") + 1);
    return 0;
}

// Ends the operation but leaves op set, so RunningStatus goes on returning this result.
void Finish(DWORD result)
{
    State& s = S();
    s.result = result;
    s.finished = true;
    s.pollsAfterEnd = 0;
}

// Unless the file names another place, the record lies beside the configuration with ".image"
// added to its name.
std::string RecordPath()
{
    return Get("SDK", "Record", (S().config + ".image").c_str());
}

void Notify(DWORD event, DWORD address)
{
    PRIMOSDK_DEVICESTATE cb = S().callback;
    if (cb != NULL)
        cb(event, address);
}

// Packs host, id and letter into one value, the form that Find takes apart: host 1, id 2 and
// letter 'E' give 0x01020045.
DWORD AddressOf(const Unit& u)
{
    return (((u.host << 8) | u.id) << 16) | static_cast<BYTE>(u.letter);
}

}  // namespace

PRIMOSDK_API DWORD PrimoSDK_Trace(DWORD)
{
    return 0;
}

namespace {

// Without a unit file there is no recording hardware to talk to.
DWORD InitAnswer(const char* key)
{
    // The forced read makes an initialisation pick up the current file even if its time did not
    // change. The key lets a test give the two init calls different answers.
    Load(true);
    if (GetFileAttributesA(S().config.c_str()) == INVALID_FILE_ATTRIBUTES)
        return kNoAspi;
    return GetNum("SDK", key, PRIMOSDK_OK_INIT);
}

}  // namespace

PRIMOSDK_API DWORD PrimoSDK_InitStreamFileSystem(DWORD* release, DWORD)
{
    Lock lock;
    SetOut(release, 0x0260);
    return InitAnswer("Init");
}

PRIMOSDK_API DWORD PrimoSDK_Init(DWORD* release)
{
    Lock lock;
    SetOut(release, 0x0260);
    return InitAnswer("PlainInit");
}

PRIMOSDK_API DWORD PrimoSDK_RegisterDeviceState(PRIMOSDK_DEVICESTATE callback)
{
    Lock lock;
    S().callback = callback;
    return 0;
}

PRIMOSDK_API DWORD PrimoSDK_GetHandle(DWORD* handle)
{
    Lock lock;
    if (handle == NULL)
        return 4;
    *handle = kHandle;
    S().handleOut = true;
    return 0;
}

PRIMOSDK_API DWORD PrimoSDK_ReleaseHandle(DWORD handle)
{
    Lock lock;
    if (handle != kHandle)
        return kBadHandle;
    S().handleOut = false;
    return 0;
}

PRIMOSDK_API DWORD PrimoSDK_End()
{
    return 0;
}

PRIMOSDK_API DWORD PrimoSDK_UnitInfo(DWORD handle, DWORD* unit, DWORD* unitType, BYTE* description, DWORD*)
{
    Lock lock;
    if (handle != kHandle || unit == NULL)
        return kBadHandle;
    // An enumeration asks every host and id: the file is read at its start only.
    if (*unit >> 16 == 0)
        Load(false);
    // The caller needs to supply only host and id. On a match the address is written back with the
    // drive letter in its low byte.
    Unit* u = Find(unit);
    if (u == NULL)
        return kBadUnit;
    *unit = AddressOf(*u);
    SetOut(unitType, u->type);
    // The description buffer must hold 68 bytes; a longer text is cut to 67 characters and a
    // terminating zero.
    if (description != NULL)
        lstrcpynA(reinterpret_cast<char*>(description), u->description.c_str(), 68);
    return 0;
}

PRIMOSDK_API DWORD PrimoSDK_UnitReady(DWORD, DWORD* unit)
{
    Lock lock;
    Load(false);
    Unit* u = Find(unit);
    if (u == NULL)
        return kBadUnit;
    // A disc can be present and still not be ready, by setting Ready to 0 in the file.
    return HasDisc(*u) && GetNum(u->section, "Ready", 1) != 0 ? 0 : kNotReady;
}

PRIMOSDK_API DWORD PrimoSDK_DiscInfo(DWORD, DWORD* unit, DWORD* mediumType, DWORD* format, DWORD* erasable,
                                     DWORD* sessions, DWORD* used, DWORD* free)
{
    Lock lock;
    Load(false);
    Unit* u = Find(unit);
    if (u == NULL)
        return kBadUnit;
    if (!HasDisc(*u))
        return kNotReady;
    SetOut(mediumType, GetNum(u->section, "Medium", 516));
    SetOut(format, GetNum(u->section, "Format", 0));
    SetOut(erasable, GetNum(u->section, "Erasable", 0));
    SetOut(sessions, GetNum(u->section, "Sessions", 0));
    SetOut(used, GetNum(u->section, "Used", 0));
    SetOut(free, GetNum(u->section, "Free", 0));
    return 0;
}

PRIMOSDK_API DWORD PrimoSDK_DiscInfoEx(DWORD handle, DWORD* unit, DWORD, DWORD* mediumType, DWORD* format,
                                       DWORD* erasable, DWORD* sessions, DWORD* used, DWORD* free)
{
    // No lock is taken here because the call it forwards to takes it.
    return PrimoSDK_DiscInfo(handle, unit, mediumType, format, erasable, sessions, used, free);
}

PRIMOSDK_API DWORD PrimoSDK_DiscInfo2(DWORD, DWORD* unit, DWORD* mediumType, DWORD* mediumId, DWORD* protect,
                                      DWORD* mediumKind, DWORD*)
{
    Lock lock;
    Load(false);
    Unit* u = Find(unit);
    if (u == NULL)
        return kBadUnit;
    if (!HasDisc(*u))
        return kNotReady;
    SetOut(mediumType, GetNum(u->section, "Medium", 516));
    SetOut(mediumId, 0);
    SetOut(protect, 0);
    // Kind falls back to the Medium entry, and that to 516.
    SetOut(mediumKind, GetNum(u->section, "Kind", GetNum(u->section, "Medium", 516)));
    return 0;
}

PRIMOSDK_API DWORD PrimoSDK_UnitVxBlock(DWORD, DWORD* unit, DWORD, const char*)
{
    Lock lock;
    return Find(unit) != NULL ? 0 : kBadUnit;
}

PRIMOSDK_API DWORD PrimoSDK_UnitAIN(DWORD, DWORD* unit, DWORD)
{
    Lock lock;
    return Find(unit) != NULL ? 0 : kBadUnit;
}

// Checks that the unit is known and has no other effect: the drive is not locked.
PRIMOSDK_API DWORD PrimoSDK_UnitLock(DWORD, DWORD* unit, DWORD)
{
    Lock lock;
    return Find(unit) != NULL ? 0 : kBadUnit;
}

namespace {

DWORD NewImage(DWORD* units, const std::string& label, DWORD session, DWORD flags, DWORD swap, const char* workPath)
{
    Lock lock;
    Load(false);
    State& s = S();
    Unit* u = Find(units);
    if (u == NULL)
        return kBadUnit;
    if (!HasDisc(*u))
        return kNotReady;
    // Starts an empty image, dropping the files of one that was still open. The checks above come
    // first, so a refused call leaves the former image as it was.
    s.imageOpen = true;
    s.imageUnit = *units;
    s.files.clear();
    std::string record = RecordPath();
    // Drops the leading "Unit " of the section name, so "Unit E" is recorded as "E".
    Put("Image", "Unit", u->section.substr(5), record);
    Put("Image", "Label", label, record);
    Put("Image", "Session", std::to_string(session), record);
    Put("Image", "Flags", std::to_string(flags), record);
    Put("Image", "Swap", std::to_string(swap), record);
    Put("Image", "WorkPath", workPath != NULL ? workPath : "", record);
    // A NULL key deletes the whole section, so results and files of an earlier image do not mix
    // with this one. The call with three NULLs flushes what Windows has cached for the file.
    WritePrivateProfileStringA("Status", NULL, NULL, record.c_str());
    WritePrivateProfileStringA("Files", NULL, NULL, record.c_str());
    WritePrivateProfileStringA(NULL, NULL, NULL, record.c_str());
    return 0;
}

}  // namespace

PRIMOSDK_API DWORD PrimoSDK_NewImage(DWORD, DWORD* units, const char* label, DWORD session, DWORD flags, DWORD swap,
                                     const char* workPath)
{
    return NewImage(units, label != NULL ? label : "", session, flags, swap, workPath);
}

PRIMOSDK_API DWORD PrimoSDK_NewImageWCS(DWORD, DWORD* units, const wchar_t* label, DWORD session, DWORD flags,
                                        DWORD swap, const char* workPath)
{
    // The label is converted to the ANSI code page, since the record is written with the ANSI
    // profile functions.
    char narrow[512] = "";
    if (label != NULL)
        WideCharToMultiByte(CP_ACP, 0, label, -1, narrow, sizeof(narrow), NULL, NULL);
    return NewImage(units, narrow, session, flags, swap, workPath);
}

PRIMOSDK_API DWORD PrimoSDK_AddFolder(DWORD, const char* folder)
{
    Lock lock;
    if (!S().imageOpen)
        return 1;
    // Only the form of the path is checked and nothing is stored; Burn makes the folders it needs
    // from the paths of the files.
    return folder != NULL && folder[0] == '\\' ? 0 : 4;
}

PRIMOSDK_API DWORD PrimoSDK_AddFile(DWORD, const char* imagePath, const char* sourcePath)
{
    Lock lock;
    State& s = S();
    if (!s.imageOpen)
        return 1;
    if (imagePath == NULL || imagePath[0] != '\\' || sourcePath == NULL)
        return 4;
    std::string source = sourcePath;
    std::string missing = Get("SDK", "MissingSource");
    // Lets a test make a chosen source fail although it exists: "b.txt" matches "C:\a\B.txt",
    // ignoring case. The length test keeps the pointer from falling before the start of the
    // string.
    if (!missing.empty() && source.size() >= missing.size() &&
        lstrcmpiA(source.c_str() + source.size() - missing.size(), missing.c_str()) == 0)
        return kInvalidSource;
    DWORD a = GetFileAttributesA(sourcePath);
    if (a == INVALID_FILE_ATTRIBUTES || (a & FILE_ATTRIBUTE_DIRECTORY))
        return kInvalidSource;
    // Case is ignored because the burned files land in a Windows folder, where names differing in
    // case alone would collide.
    for (const ImageFile& f : s.files) {
        if (lstrcmpiA(f.imagePath.c_str(), imagePath) == 0)
            return 6;
    }
    // Just the path is kept. The size is taken in WriteImage and the contents are copied in Burn,
    // so the source must stay in place until the burn has ended.
    s.files.push_back({imagePath, source});
    return 0;
}

PRIMOSDK_API DWORD PrimoSDK_WriteImage(DWORD, DWORD flags, DWORD speed, DWORD* size)
{
    Lock lock;
    Load(false);
    State& s = S();
    if (!s.imageOpen)
        return 1;
    Unit* u = Find(&s.imageUnit);
    if (u == NULL)
        return kBadUnit;
    if (!HasDisc(*u))
        return kNotReady;
    // A single file of 5000 bytes takes 3 sectors and makes a total of 303.
    DWORD total = kSessionOverhead;
    for (const ImageFile& f : s.files)
        total += SectorsOf(f.source);
    // The size is reported and the request recorded before the space check, so a caller refused
    // for lack of space still learns how much it needs.
    SetOut(size, total);
    std::string record = RecordPath();
    Put("Image", "Speed", std::to_string(speed), record);
    Put("Image", "WriteFlags", std::to_string(flags), record);
    Put("Image", "Files", std::to_string(s.files.size()), record);
    for (const ImageFile& f : s.files)
        Put("Files", f.imagePath.c_str(), f.source, record);
    WritePrivateProfileStringA(NULL, NULL, NULL, record.c_str());
    if (total > GetNum(u->section, "Free"))
        return kNoSpace;
    // The call returns at once with the write merely set up; the files are copied by the
    // RunningStatus call that reaches the total.
    s.op = opWrite;
    s.opUnit = s.imageUnit;
    s.current = 0;
    s.total = total;
    s.result = 0;
    s.finished = false;
    s.senseRaised = false;
    return 0;
}

PRIMOSDK_API DWORD PrimoSDK_VerifyImage(DWORD, DWORD)
{
    Lock lock;
    State& s = S();
    if (!s.imageOpen)
        return 1;
    // Unit and total are left from the preceding WriteImage, so verifying covers the same number
    // of sectors. No file is compared; the count just runs to its end.
    s.op = opVerify;
    s.current = 0;
    s.finished = false;
    s.result = 0;
    return 0;
}

// Drives the operation: a call moves it one step, ends it if an error or the total is reached, and
// returns PRIMOSDK_RUNNING until then. A caller that stops polling leaves the operation where it
// is.
PRIMOSDK_API DWORD PrimoSDK_RunningStatus(DWORD, DWORD action, DWORD* current, DWORD* total)
{
    Lock lock;
    State& s = S();
    if (s.op == opNone) {
        SetOut(current, 0);
        SetOut(total, 0);
        return 0;
    }
    if (!s.finished) {
        Unit* u = Find(&s.opUnit);
        if (u == NULL) {
            // The unit may have been removed from the file by a reload since the operation began.
            Finish(kBadUnit);
        } else if (action == 0x2000000) {
            // This action is the caller's abort. It is handled before the count moves on, so the
            // recorded position is the one last reported, and nothing is burned or erased.
            std::string record = RecordPath();
            Put("Status", "Aborted", std::to_string(s.current), record);
            WritePrivateProfileStringA(NULL, NULL, NULL, record.c_str());
            Finish(kUserAbort);
        } else {
            // The last step is shortened to end exactly at the total: with 1000 sectors a poll, a
            // total of 2300 gives 1000, 2000 and 2300.
            s.current = s.current + s.perPoll < s.total ? s.current + s.perPoll : s.total;
            // Both limits default to the largest DWORD, so a write whose total is below that meets
            // no planned error.
            DWORD errorAt = GetNum(u->section, "WriteErrorAt", 0xFFFFFFFF);
            DWORD senseAt = GetNum(u->section, "SenseAt", 0xFFFFFFFF);
            if (s.op == opWrite && s.current >= senseAt) {
                // The error comes at the first poll at or past SenseAt: 1500 with steps of 1000
                // fails at 2000. It is tested before WriteErrorAt and before completion, so
                // nothing has been burned. The details are kept for UnitStatus.
                s.senseRaised = true;
                s.senseUnit = s.opUnit;
                s.asc = GetNum(u->section, "SC", 0x0c);
                s.ascq = GetNum(u->section, "SQ", 0);
                Finish(kScsiError);
            } else if (s.op == opWrite && s.current >= errorAt) {
                Finish(GetNum(u->section, "WriteError", kWriteError));
            } else if (s.current >= s.total) {
                if (s.op == opWrite) {
                    // The whole copy happens inside this one poll, with the lock held, and its
                    // outcome becomes the result of the write.
                    Finish(Burn(*u));
                } else if (s.op == opErase) {
                    EmptyFolder(u->folder);
                    // An erase returns the used sectors to the free ones, so 700 free and 300 used
                    // become 1000 free and none used.
                    PutNum(u->section, "Free", GetNum(u->section, "Free") + GetNum(u->section, "Used"));
                    PutNum(u->section, "Used", 0);
                    PutNum(u->section, "Sessions", 0);
                    Finish(0);
                } else {
                    Finish(0);
                }
            }
        }
    }
    SetOut(current, s.current);
    // An erase reports a total of 0, so its caller gets no length to work out a percentage from.
    SetOut(total, s.op == opErase ? 0 : s.total);
    if (!s.finished)
        return PRIMOSDK_RUNNING;
    // How long the caller went on asking once the operation had ended.
    std::string record = RecordPath();
    // The poll that ends the operation counts too, so a caller that stops right there leaves a 1
    // in the record.
    Put("Status", "PollsAfterEnd", std::to_string(++s.pollsAfterEnd), record);
    WritePrivateProfileStringA(NULL, NULL, NULL, record.c_str());
    return s.result;
}

PRIMOSDK_API DWORD PrimoSDK_UnitStatus(DWORD, DWORD* unit, DWORD* command, DWORD* sense, DWORD* asc, DWORD* ascq)
{
    Lock lock;
    State& s = S();
    // Addresses are compared without their drive letter. When there is nothing to tell, the
    // outputs are left as they were.
    if (!s.senseRaised || unit == NULL || (*unit & 0xFFFF0000) != (s.senseUnit & 0xFFFF0000))
        return 0;
    SetOut(command, 0x2A);
    SetOut(sense, 3);
    SetOut(asc, s.asc);
    SetOut(ascq, s.ascq);
    return kScsiError;
}

PRIMOSDK_API DWORD PrimoSDK_CloseImage(DWORD)
{
    Lock lock;
    State& s = S();
    s.imageOpen = false;
    s.files.clear();
    // With no operation set, RunningStatus answers 0 from now on, so a caller must fetch the
    // result before closing the image.
    s.op = opNone;
    s.senseRaised = false;
    return 0;
}

PRIMOSDK_API DWORD PrimoSDK_EraseMedium(DWORD, DWORD* unit, DWORD mode)
{
    Lock lock;
    Load(false);
    State& s = S();
    Unit* u = Find(unit);
    if (u == NULL)
        return kBadUnit;
    if (!HasDisc(*u))
        return kNotReady;
    if (!GetNum(u->section, "Erasable"))
        return kInvalidMedium;
    std::string record = RecordPath();
    Put("Erase", "Mode", std::to_string(mode), record);
    WritePrivateProfileStringA("Status", NULL, NULL, record.c_str());
    WritePrivateProfileStringA(NULL, NULL, NULL, record.c_str());
    s.op = opErase;
    s.opUnit = *unit;
    s.current = 0;
    // Two steps long, so the first poll still reports running and the second one erases.
    s.total = 2 * s.perPoll;
    s.finished = false;
    s.result = 0;
    // A planned failure ends the erase before the first poll. This call still returns 0, and the
    // error appears in RunningStatus; Finish must follow the resets above, which would otherwise
    // undo it.
    DWORD failure = GetNum(u->section, "EraseError", 0);
    if (failure != 0) {
        s.total = s.perPoll;
        s.current = s.total;
        Finish(failure);
    }
    return 0;
}

PRIMOSDK_API DWORD PrimoSDK_MoveMedium(DWORD, DWORD* unit, DWORD action)
{
    DWORD address = 0;
    // Actions other than 65 (eject) and 66 (load) leave the event at 0, so they succeed without
    // notifying anyone.
    DWORD event = 0;
    {
        // The inner block releases the lock before the callback runs, so the callback can wait for
        // another thread that uses these functions.
        Lock lock;
        Unit* u = Find(unit);
        if (u == NULL)
            return kBadUnit;
        address = AddressOf(*u);
        if (action == 65) {
            u->ejected = true;
            event = 1;
        } else if (action == 66) {
            // The test may have put another disc into the file meanwhile.
            Load(true);
            // The reload has rebuilt the list, so the earlier pointer is no longer valid.
            u = Find(unit);
            if (u == NULL)
                return kBadUnit;
            // Must come after the reload, which carries the old ejected state over.
            u->ejected = false;
            event = 2;
        }
    }
    if (event != 0)
        Notify(event, address);
    return 0;
}

PRIMOSDK_API DWORD PrimoSDK_GetDiscSpeedList(DWORD, DWORD* unit, DWORD max, DWORD* count, DWORD* speeds)
{
    Lock lock;
    Load(false);
    Unit* u = Find(unit);
    if (u == NULL)
        return kBadUnit;
    if (!HasDisc(*u))
        return kNotReady;
    std::string list = Get(u->section, "Speeds");
    DWORD n = 0;
    const char* p = list.c_str();
    // Reads numbers separated by commas until the list or the room runs out: "8,16,24" with a max
    // of 2 stores 8 and 16. Text that is not a number ends the list.
    while (*p != 0 && n < max) {
        char* end = NULL;
        DWORD v = strtoul(p, &end, 10);
        if (end == p)
            break;
        if (speeds != NULL)
            speeds[n] = v;
        ++n;
        p = *end == ',' ? end + 1 : end;
    }
    // Reports how many speeds were read, at most max, not how many the file lists.
    SetOut(count, n);
    return 0;
}
