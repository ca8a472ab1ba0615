// Access to the named streams of files through the system. Wine keeps no
// named streams, so tests put a store of their own in its place.
#pragma once
#include <windows.h>
#include <afx.h>

#include <string>
#include <vector>

class CNTFSStreamStore
{
public:
    // One stream as the system lists it: "::$DATA" for the main content,
    // ":name:$DATA" for a named stream.
    struct Record
    {
        std::wstring name;
        ULONGLONG size;
    };

    virtual ~CNTFSStreamStore() {}

    // The file's stream records. FALSE (with a trace line) when the listing
    // call is missing or the file cannot be opened; TRUE with an empty list
    // when the system cannot list the streams.
    virtual BOOL ListStreams(const CString& path, std::vector<Record>& out);
    // "file:name": reads exactly size bytes (fewer when the stream is
    // shorter); FALSE when the stream cannot be opened.
    virtual BOOL ReadStream(const CString& streamPath, BYTE* buffer, DWORD size);
    // "file:name", created when missing; afterwards it holds exactly the given
    // bytes. FALSE when it cannot be opened or written.
    virtual BOOL WriteStream(const CString& streamPath, const BYTE* data, DWORD size);
    // Whether the volume that holds path keeps named streams.
    virtual BOOL SupportsNamedStreams(const CString& path);
};

// Returns the previous store; NULL brings back the system's.
CNTFSStreamStore* SetNTFSStreamStore(CNTFSStreamStore* pStore);
CNTFSStreamStore& GetNTFSStreamStore();
