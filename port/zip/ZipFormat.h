// Byte layout of the zip format: record signatures, fixed record sizes and
// little-endian field access. Multi-byte fields are little-endian throughout.
#pragma once
#include <windows.h>

namespace ZipFormat {

const DWORD kLocalSignature = 0x04034b50;       // "PK\3\4"
const DWORD kCentralSignature = 0x02014b50;     // "PK\1\2"
const DWORD kEndSignature = 0x06054b50;         // "PK\5\6"
const DWORD kDescriptorSignature = 0x08074b50;  // "PK\7\8", optional before a data descriptor
const DWORD kZip64EndSignature = 0x06064b50;
const DWORD kZip64LocatorSignature = 0x07064b50;

const UINT kLocalHeaderSize = 30;    // signature included, name and extra field excluded
const UINT kCentralHeaderSize = 46;  // signature included, name, extra field and comment excluded
const UINT kEndRecordSize = 22;      // signature included, comment excluded
const UINT kDescriptorSize = 16;     // with signature: signature, crc, compressed, uncompressed
const UINT kZip64LocatorSize = 20;
const UINT kZip64EndSize = 56;        // without its extensible data

const UINT kCryptHeaderSize = 12;  // traditional encryption header in front of the data

// General purpose flags.
const WORD kFlagEncrypted = 0x0001;
const WORD kFlagDescriptor = 0x0008;  // crc and sizes follow the data

// Compression methods.
const WORD kMethodStored = 0;
const WORD kMethodDeflated = 8;

const WORD kVersionNeeded = 20;    // 2.0: deflate, folders, traditional encryption
const WORD kVersionMadeBy = 20;    // high byte 0: MS-DOS/FAT attributes
const WORD kZip64ExtraId = 0x0001;
const WORD kExtendedTimestampId = 0x5455;  // "UT": Unix times in seconds
// Flags byte of "UT": which times follow, each a 32-bit count, in this order.
const BYTE kUtModified = 0x01, kUtAccessed = 0x02, kUtCreated = 0x04;

const DWORD kMax32 = 0xFFFFFFFF;
const WORD kMax16 = 0xFFFF;

inline WORD GetWord(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }
inline DWORD GetDword(const BYTE* p)
{
    return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16) |
           (static_cast<DWORD>(p[3]) << 24);
}
inline ULONGLONG GetQword(const BYTE* p)
{
    return static_cast<ULONGLONG>(GetDword(p)) | (static_cast<ULONGLONG>(GetDword(p + 4)) << 32);
}
inline void PutWord(BYTE* p, WORD v)
{
    p[0] = static_cast<BYTE>(v);
    p[1] = static_cast<BYTE>(v >> 8);
}
inline void PutDword(BYTE* p, DWORD v)
{
    p[0] = static_cast<BYTE>(v);
    p[1] = static_cast<BYTE>(v >> 8);
    p[2] = static_cast<BYTE>(v >> 16);
    p[3] = static_cast<BYTE>(v >> 24);
}

// The times an "UT" extra field gives; a field is set only when its flag is.
struct UnixTimes
{
    BYTE flags = 0;  // kUt* bits of the times present
    LONG modified = 0, accessed = 0, created = 0;
};

// Finds "UT" in an extra field (a run of id, length, data blocks). The local
// field holds every time its flags name; the central one may hold only the
// modification time while its flags name more, so the flags are trimmed to
// the times that are really there.
inline bool ParseExtendedTimestamp(const BYTE* e, size_t left, UnixTimes& times)
{
    while (left >= 4) {
        WORD id = GetWord(e);
        size_t len = GetWord(e + 2);
        if (len > left - 4)
            return false;
        if (id == kExtendedTimestampId && len >= 1) {
            const BYTE* v = e + 5;
            size_t vLeft = len - 1;
            times = UnixTimes();
            const BYTE bits[] = {kUtModified, kUtAccessed, kUtCreated};
            LONG* fields[] = {&times.modified, &times.accessed, &times.created};
            for (int i = 0; i < 3; i++) {
                if (!(e[4] & bits[i]))
                    continue;
                if (vLeft < 4)
                    break;
                *fields[i] = static_cast<LONG>(GetDword(v));
                times.flags |= bits[i];
                v += 4;
                vLeft -= 4;
            }
            return times.flags != 0;
        }
        e += 4 + len;
        left -= 4 + len;
    }
    return false;
}

}  // namespace ZipFormat
