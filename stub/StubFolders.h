// Start-up helpers of the restore stub: its fixed settings, its private
// temporary folders and the drive a path lies on.
#pragma once
#include <afx.h>

// Fills the settings record with the stub's fixed values; nothing is read
// from or written to the registry.
void InitStubSettings();

// Creates the extraction root "QXRHTempDir" in the temporary folder and a new
// work folder ("KBP", four hex digits, "Temp") below it. Always TRUE.
BOOL CreateStubTempFolder();
// Removes this run's work folder at exit when it lies strictly below the
// extraction root, and a work folder handed over by the instance that
// restarted this one.
void DeleteStubTempFolder();

// The drive type of the path's root; DRIVE_UNKNOWN without a root.
UINT GetDriveTypeOfPath(CString path);

// The extraction root of this user: temporary folder + "QXRHTempDir".
CString StubExtractionRoot();
// TRUE when folder lies strictly below root (whole components, any case).
BOOL IsStrictlyBelow(const CString& folder, const CString& root);
// TRUE when folder is a work folder directly below root: "KBP", up to four
// hex digits and "Temp".
BOOL IsHandedWorkFolder(const CString& folder, const CString& root);
// Remembers the folder of the archive this copy was started with when it is
// a work folder of the extraction root; it is removed at exit.
void SetHandedWorkFolder(const CString& folder);

// The instance that restarted a copy from the temporary folder keeps its
// work folder: the copy reads the archive from it.
void KeepStubWorkFolder();

// Names the live job after the job that made the opened archive (its file
// name when that name is no job folder name), so that the restore log is
// that job's "restore.html" in the jobs folder.
void NameStubJobAfterArchive();

// Strips every double quote at either end.
CString StripQuotes(CString text);
