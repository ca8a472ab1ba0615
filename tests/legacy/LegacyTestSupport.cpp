/*
 * Brings the restore engine's global managers into a known state, opens a test backup in them and
 * supplies the means to check what a restore wrote. Both open functions take the same path: reset
 * the old state, write the trailer key, queue the password, read the trailer or disc descriptor,
 * open the backup and set mode 1. The key must be in place before the trailer is read, and the
 * password script must live until the open returns. Expected files and digests come from the
 * manifest, and the window at the end records the run's notifications.
 */
#include "LegacyTestSupport.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>

#include "CProgressNotifier.h"
#include "CProjectDataManager.h"
#include "CSHA.h"
#include "FileFunctions.h"
#include "Globals.h"
#include "TestSupport.h"

namespace legacytest {

const char* const PasswordScript::kCancel = "<cancel>";

// The root comes from the environment, or the fixed folder when that is unset. Both kinds of slash
// may be passed: run_mail/job.qxr ends in run_mail\job.qxr.
std::string Fixture(const std::string& rel)
{
    const char* root = getenv("QX_LEGACY_FIXTURES");
    std::string path = root != NULL ? root : "P:/legacy-fixtures";
    path += "/" + rel;
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return path;
}

std::vector<ManifestEntry> Manifest(const std::string& fixture)
{
    std::vector<ManifestEntry> out;
    std::ifstream in(Fixture("manifest.txt"));
    std::string line;
    while (std::getline(in, line)) {
        // A carriage return left on the line would become part of its last field, the target path.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::istringstream fields(line);
        ManifestEntry e;
        std::string size;
        // A line needs all five tab-separated fields, and lines with fewer are skipped. The
        // fixture is compared last, after every field has been read.
        if (std::getline(fields, e.fixture, '\t') && std::getline(fields, e.member, '\t') &&
            std::getline(fields, size, '\t') && std::getline(fields, e.sha256, '\t') &&
            std::getline(fields, e.target, '\t') && e.fixture == fixture) {
            e.size = static_cast<DWORD>(strtoul(size.c_str(), NULL, 10));
            out.push_back(e);
        }
    }
    // An empty list has to fail here, since a caller that loops over it would pass without
    // checking a file.
    EXPECT_FALSE(out.empty()) << "no manifest entries for " << fixture;
    return out;
}

std::string Sha256OfFile(const std::string& path)
{
    const std::string bytes = qxtest::ReadFileBytes(path);
    // The marker equals no digest, so a comparison fails and shows the reason.
    if (bytes == "<missing>")
        return bytes;
    if (bytes.empty())  // the hasher refuses an empty message
        return "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
    CSHA sha;
    sha.AddData(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
    BYTE digest[32];
    sha.FinalDigest(digest);
    char hex[65];
    for (int i = 0; i < 32; ++i)
        sprintf(hex + 2 * i, "%02x", digest[i]);
    return hex;
}

std::string TestKeyHex()
{
    const char* key = getenv("QX_LEGACY_KEY");
    std::string text = key != NULL ? key : "";
    std::string hex;
    char buf[3];
    // Each byte gives two digits, so "Az" becomes 417A. The unsigned type keeps bytes above 7F
    // from being extended to eight digits.
    for (unsigned char c : text) {
        sprintf(buf, "%02X", c);
        hex += buf;
    }
    return hex;
}

void UseTrailerKey(const char* keyText)
{
    const std::string folder = qxtest::TestFolder() + "\\program";
    CreateDirectoryA(folder.c_str(), NULL);
    if (keyText != nullptr)
        WritePrivateProfileStringA("Archive", "TrailerKey", keyText, (folder + "\\QXRExtractor.ini").c_str());
    extractor::theGlobals.m_Registry.m_strProgramFolder = folder.c_str();
    // Comes after the folder is changed, so that no key kept from an earlier setup is used with
    // the new one.
    extractor::theBackupManager.ForgetTrailerKey();
}

PasswordScript::PasswordScript()
{
    // The handler holds this object's address, so the destructor has to take it out again.
    extractor::SetPasswordPrompt([this](CString& typed) -> BOOL {
        ++m_asked;
        // An unexpected prompt fails the test and answers as a cancel, so the caller does not wait
        // for input.
        if (m_typed.empty()) {
            ADD_FAILURE() << "password prompt not expected";
            return FALSE;
        }
        const std::string next = m_typed.front();
        m_typed.pop_front();
        if (next == kCancel)
            return FALSE;
        typed = next.c_str();
        return TRUE;
    });
}

PasswordScript::~PasswordScript()
{
    extractor::SetPasswordPrompt(nullptr);
    EXPECT_TRUE(m_typed.empty()) << "passwords left unused";
}

void ResetBackup()
{
    extractor::theProjectManager.ResetBackupState();
    extractor::theProjectManager.m_strBackupFile.Empty();
    extractor::theBackupManager.m_CDTOCItemManager.Reset();
    extractor::ResetDamageReports();
}

int OpenZipBackup(const std::string& fixture, const char* password)
{
    ResetBackup();
    UseTrailerKey(TestKeyHex().c_str());
    PasswordScript passwords;
    if (password != NULL)
        passwords.Type(password);
    const std::string path = Fixture(fixture) + "\\job.qxr";
    // Only an unreadable trailer gives -1; a failed open returns the engine's own code.
    if (extractor::theBackupManager.Zip_EndofFileRead(path.c_str()) != 1)
        return -1;
    const int result = extractor::theBackupManager.R_OpenFile(path.c_str());
    extractor::theBackupManager.SetMode(1);
    return result;
}

void OpenBackup(const std::string& folder, bool cd, bool password)
{
    using extractor::theBackupManager;
    ResetBackup();
    UseTrailerKey(TestKeyHex().c_str());
    PasswordScript passwords;
    if (password)
        passwords.Type("Secret123");
    CreateFolder(extractor::theProjectManager.GetAppDataPath(""));
    if (cd) {
        // A failed ASSERT leaves this function but not the calling test, and the mode is then not
        // set.
        ASSERT_EQ(1, theBackupManager.ReadCDDescriptor((folder + "\\backup.qxd").c_str()));
        ASSERT_EQ(0, theBackupManager.R_OpenFile(folder.c_str()));
    } else {
        const std::string path = folder + "\\job.qxr";
        ASSERT_EQ(1, theBackupManager.Zip_EndofFileRead(path.c_str()));
        ASSERT_EQ(0, theBackupManager.R_OpenFile(path.c_str()));
    }
    theBackupManager.SetMode(1);
}

namespace {

LRESULT CALLBACK NoteProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == extractor::WM_RESTORE_NOTIFY) {
        auto* notes = reinterpret_cast<std::vector<UINT>*>(GetWindowLongPtrA(hWnd, GWLP_USERDATA));
        notes->push_back(static_cast<UINT>(wParam));
        // These two notifications carry a CString on the heap that the receiver owns.
        if (wParam == extractor::kNotifyCaption || wParam == extractor::kNotifyTarget)
            delete reinterpret_cast<CString*>(lParam);
        return 0;
    }
    return DefWindowProcA(hWnd, msg, wParam, lParam);
}

}  // namespace

HWND MakeNoteSink(const char* className, std::vector<UINT>* notes)
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = NoteProc;
    wc.hInstance = GetModuleHandleA(NULL);
    wc.lpszClassName = className;
    // Registering a class name again fails without harm, and the window uses the class that is
    // already there.
    RegisterClassA(&wc);
    HWND sink = CreateWindowExA(0, className, "", 0, 0, 0, 0, 0, HWND_MESSAGE, NULL, wc.hInstance, NULL);
    // The window keeps the address alone, so the vector must outlive it.
    SetWindowLongPtrA(sink, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(notes));
    return sink;
}

}  // namespace legacytest
