// The named streams of one file, kept across a backup in a companion file
// "<file name>.streams" (an object array of CNTFSStreamObj). Failures give
// FALSE and a trace line; nothing is shown.
#pragma once
#include <windows.h>
#include <afx.h>

#include "CNTFSStreamArray.h"

class CNTFSStreamSet
{
public:
    CNTFSStreamSet();
    ~CNTFSStreamSet();
    CNTFSStreamSet(const CNTFSStreamSet&) = delete;
    CNTFSStreamSet& operator=(const CNTFSStreamSet&) = delete;

    void SetPath(const char* path);
    // Names and sizes of the file's named streams, no data yet.
    BOOL CollectStreams();
    // Reads every non-empty stream and writes the companion file into a new
    // temporary folder; FALSE when no stream has data or the file cannot be
    // written.
    BOOL SaveStreamsFile(CString& outPath);
    // Writes every stream with data from a companion file into the file.
    // Names that could reach outside the file are refused (an error line of
    // the run report); a stream that cannot be written is skipped. FALSE when
    // the companion file cannot be read or is damaged.
    BOOL RestoreStreams(CString& streamsFile);
    // TRUE when the volume of the file keeps named streams.
    BOOL IsStreamVolume();

    // One stream through "path:name".
    static BOOL ReadStreamData(const CString& path, const CString& name, LONG size, BYTE* buffer);
    static BOOL WriteStreamData(const CString& path, const CString& name, LONG size, const BYTE* buffer);
    // A name that stays inside its file: not empty, no ":", "\" or "/".
    static BOOL IsValidStreamName(const CString& name);

    CString m_strPath;
    CNTFSStreamArray m_arrStreams;
};

// Enables a privilege in the process token; TRUE when the system reports no error.
BOOL EnablePrivilege(const char* privilege);
