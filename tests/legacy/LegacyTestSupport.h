// Shared by the restore utility's tests: the built fixtures, their manifest,
// the tests' own trailer key and a scripted password prompt.
#pragma once
#include <afxwin.h>

#include <deque>
#include <string>
#include <vector>

#include "CBackupManager.h"

namespace legacytest {

// P:\legacy-fixtures\<rel> (backslashes).
std::string Fixture(const std::string& rel);

struct ManifestEntry
{
    std::string fixture;
    std::string member;
    DWORD size;
    std::string sha256;
    std::string target;
};
std::vector<ManifestEntry> Manifest(const std::string& fixture);

std::string Sha256OfFile(const std::string& path);

// Writes QXRExtractor.ini into a fresh program folder that the globals then
// name: the tests' key, a given text, or no file at all (nullptr).
void UseTrailerKey(const char* keyText);
// The key the fixtures were built with, as the setting's 32 hex digits.
std::string TestKeyHex();

// Answers the password prompt from a queue; kCancel cancels.
class PasswordScript
{
public:
    static const char* const kCancel;
    PasswordScript();
    ~PasswordScript();
    void Type(const std::string& text) { m_typed.push_back(text); }
    int Asked() const { return m_asked; }

private:
    std::deque<std::string> m_typed;
    int m_asked = 0;
};

// Resets the job manager's backup state and the table of contents.
void ResetBackup();

// Opens <fixture>\job.qxr with the tests' key, typing the password when one
// is given, and sets the handlers' mode: the open's result, or -1 when the
// trailer could not be read.
int OpenZipBackup(const std::string& fixture, const char* password);

// Opens a zip backup (<folder>\job.qxr) or a disc folder (<folder>\backup.qxd)
// for restoring, with the tests' key; the password, when asked, is
// "Secret123" if password is set.
void OpenBackup(const std::string& folder, bool cd, bool password);

// A message-only window that keeps the code of every restore notification in
// notes (the texts that come with some are freed).
HWND MakeNoteSink(const char* className, std::vector<UINT>* notes);

}  // namespace legacytest
