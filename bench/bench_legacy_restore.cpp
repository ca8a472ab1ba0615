// A whole restore run of the utility from a protected previous-version zip
// backup of 200 MB (four ".bf0" favourites of 50 MB: inflate, decipher,
// write, progress), beside the rate of CBlowfish alone in the same run.
#include <afx.h>
#include <afxwin.h>

#include <stdio.h>

#include <string>
#include <vector>

#include "CBackupManager.h"
#include "CBlowfish.h"
#include "CProjectDataManager.h"

#include "BenchClock.h"

using namespace extractor;

namespace {

// 52,428,800 bytes, a multiple of 8, so AddMember's padding adds nothing to the big members.
const UINT kMemberSize = 50u << 20;
const int kMembers = 4;
const char kPassword[] = "bench password";

std::string TempPath(const char* name)
{
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    return std::string(temp) + name;
}

// Pads a copy of the contents, enciphers it with kPassword and writes it under the name plus
// ".bf0". The caller keeps the archive open and closes it after the last member.
void AddMember(::CZipArchive& zip, const char* name, const std::vector<BYTE>& plain)
{
    std::vector<BYTE> padded(plain);
    // Rounds up to whole 8-byte Blowfish blocks, filled with zeros: 13 bytes become 16, while 16
    // stay 16.
    padded.resize((padded.size() + 7) / 8 * 8, 0);
    std::vector<BYTE> enciphered(padded.size());
    CBlowfish(kPassword).Encrypt(padded.data(), static_cast<UINT>(padded.size()), enciphered.data());
    CZipFileHeader header;
    header.SetFileName(CString(name) + ".bf0");
    header.SetTime(time(NULL));
    // Level 1 deflates the ciphertext, so the restore has to inflate before it deciphers.
    zip.OpenNewFile(header, 1);
    zip.WriteNewFile(enciphered.data(), static_cast<DWORD>(enciphered.size()));
    zip.CloseNewFile();
}

// Builds the list of favourites in memory as a serialized CObArray, with one CAddInfo for each
// member that main adds to the zip.
std::vector<BYTE> FavoritesList(const std::string& folder)
{
    CMemFile mem;
    {
        CArchive ar(&mem, CArchive::store);
        CObArray list;
        for (int i = 0; i < kMembers; ++i) {
            CAddInfo* p = new CAddInfo;
            // Must give the same name as the format in main, which AddMember then extends by
            // ".bf0".
            p->m_strMember.Format("Fav\\m%d.bin", i);
            p->m_strPath.Format("C:\\Old\\Favorites\\m%d.bin", i);
            p->m_strTreePath = p->m_strMember;
            p->m_nSize = kMemberSize;
            list.Add(p);
        }
        list.Serialize(ar);
        // Flushes the archive's buffer into mem; without this the bytes read below could be
        // incomplete.
        ar.Close();
        // CObArray holds bare pointers and does not delete its elements, so they are freed here
        // once they are serialized.
        for (INT_PTR i = 0; i < list.GetSize(); ++i)
            delete list.GetAt(i);
    }
    std::vector<BYTE> bytes(static_cast<size_t>(mem.GetLength()));
    // Storing left the position at the end of the memory file.
    mem.SeekToBegin();
    mem.Read(bytes.data(), static_cast<UINT>(bytes.size()));
    return bytes;
}

}  // namespace

int main()
{
    std::vector<BYTE> data(kMemberSize), out(kMemberSize);
    for (UINT i = 0; i < kMemberSize; ++i)
        data[i] = static_cast<BYTE>(i * 2654435761u >> 24);
    CBlowfish cipher(kPassword);
    const double t0 = Now();
    // The input was never enciphered, but Blowfish does the same work on any bytes, so the rate
    // holds. It is timed once, not as the best of several runs.
    cipher.Decrypt(data.data(), kMemberSize, out.data());
    const double cipherRate = kMemberSize / (Now() - t0) / 1e6;

    const std::string zipPath = TempPath("bench_legacy.qxr");
    const std::string favorites = TempPath("bench_legacy_out");
    {
        ::CZipArchive writer;
        writer.Open(zipPath.c_str(), ::CZipArchive::zipCreate);
        AddMember(writer, "favorites.kdat", FavoritesList(favorites));
        for (int i = 0; i < kMembers; ++i) {
            CString name;
            name.Format("Fav\\m%d.bin", i);
            AddMember(writer, name, data);
        }
        writer.Close();
    }

    theProjectManager.ResetBackupState();
    theProjectManager.m_bPasswordProtected = TRUE;
    // Set before the list is loaded, because "favorites.kdat" is enciphered like the other
    // members.
    theProjectManager.m_strArchivePassword = kPassword;
    bool ok = theBackupManager.R_OpenFile(zipPath.c_str()) == 0;
    theBackupManager.SetMode(1);
    theBackupManager.Fav_LoadList();
    theBackupManager.m_Fav.m_strFavoritesFolder = favorites.c_str();
    // Checks that the list was read in full before the restore starts; a wrong count skips the run
    // and ends in FAILED.
    ok = ok && theBackupManager.Fav_GetItemCount() == kMembers;
    // A message-only window: it is never shown and serves as the target for the restore's
    // notifications.
    HWND sink = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, NULL, NULL, NULL);
    CWordArray types;
    types.Add(13);
    const double t1 = Now();
    ok = ok && theBackupManager.R_StartRestore(sink, types) == 0;
    while (ok && theBackupManager.IsRunning()) {
        // Wakes on a message or after 50 ms, so that the end of the run is noticed even when no
        // message arrives. Up to one such wait can count in the measured time.
        MsgWaitForMultipleObjects(0, NULL, FALSE, 50, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
            // These two notifications carry a CString on the heap in lParam. The messages are not
            // dispatched to the window, so the string is freed here.
            if (msg.message == WM_RESTORE_NOTIFY && (msg.wParam == kNotifyCaption || msg.wParam == kNotifyTarget))
                delete reinterpret_cast<CString*>(msg.lParam);
            // Clearing ok also ends the outer loop, which tests it before IsRunning.
            if (msg.message == WM_RESTORE_NOTIFY && msg.wParam == kNotifyFinishedFailed)
                ok = false;
        }
    }
    const double restore = Now() - t1;
    const double total = static_cast<double>(kMemberSize) * kMembers;
    printf("CBlowfish decrypt: %.1f MB/s\n", cipherRate);
    // The size is given in units of 1,048,576 bytes, hence 200, but the rates in millions of bytes
    // per second.
    printf("protected restore run, %d MB: %.1f MB/s (%.0f%% of the cipher's rate)%s\n",
           static_cast<int>(total / (1 << 20)), total / restore / 1e6, 100.0 * total / restore / 1e6 / cipherRate,
           ok ? "" : " FAILED");
    DestroyWindow(sink);
    // The zip is closed before the clean-up so that its file can be deleted.
    theBackupManager.Zip_CloseZipFile();
    for (int i = 0; i < kMembers; ++i) {
        char name[MAX_PATH];
        sprintf(name, "%s\\m%d.bin", favorites.c_str(), i);
        DeleteFileA(name);
    }
    RemoveDirectoryA(favorites.c_str());
    DeleteFileA(zipPath.c_str());
    return ok ? 0 : 1;
}
