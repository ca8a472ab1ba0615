/*
 * Converts an archive entry between fields in memory and the bytes of its central record and local
 * header. ReadCentral fills the fields from a record, WriteCentral and WriteLocal append them to a
 * string, and the remaining methods interpret or set single fields. Times stay in DOS form and are
 * converted to or from UTC only on request. The writers take sizes, crc and offset as they stand,
 * so these must be set before the bytes are made.
 */
#include "CZipFileHeader.h"

#include "ZipFormat.h"

using namespace ZipFormat;

namespace {

// Central record fields, offsets from the signature.
const UINT kCenVersionMadeBy = 4, kCenVersionNeeded = 6, kCenFlag = 8, kCenMethod = 10, kCenTime = 12,
           kCenDate = 14, kCenCrc = 16, kCenCompressed = 20, kCenUncompressed = 24, kCenNameLength = 28,
           kCenExtraLength = 30, kCenCommentLength = 32, kCenDiskStart = 34, kCenInternalAttr = 36,
           kCenExternalAttr = 38, kCenOffset = 42;

void AppendWord(std::string& out, WORD v)
{
    BYTE b[2];
    PutWord(b, v);
    out.append(reinterpret_cast<char*>(b), 2);
}

void AppendDword(std::string& out, DWORD v)
{
    BYTE b[4];
    PutDword(b, v);
    out.append(reinterpret_cast<char*>(b), 4);
}

}  // namespace

// The date 0x21 is 1 January 1980: day 1 in the low five bits, month 1 above them, and year 0
// counted from 1980. A plain 0 would have no valid day or month.
CZipFileHeader::CZipFileHeader()
    : m_uVersionMadeBy(kVersionMadeBy), m_uVersionNeeded(kVersionNeeded), m_uFlag(0), m_uMethod(kMethodDeflated),
      m_uModTime(0), m_uModDate(0x21), m_uCrc32(0), m_uComprSize(0), m_uUncomprSize(0), m_uDiskStart(0),
      m_uInternalAttr(0), m_uExternalAttr(FILE_ATTRIBUTE_ARCHIVE), m_uOffset(0)
{
}

void CZipFileHeader::SetFileName(LPCTSTR lpszName)
{
    m_szFileName = lpszName;
    m_szFileName.Replace('/', '\\');
}

bool CZipFileHeader::IsDirectory() const
{
    int n = m_szFileName.GetLength();
    // Either sign is enough: a trailing separator in the name, or the directory attribute when the
    // name lacks one.
    if (n > 0 && m_szFileName[n - 1] == '\\')
        return true;
    return (GetSystemAttr() & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool CZipFileHeader::IsEncrypted() const
{
    return (m_uFlag & kFlagEncrypted) != 0;
}

bool CZipFileHeader::IsDataDescriptor() const
{
    return (m_uFlag & kFlagDescriptor) != 0;
}

DWORD CZipFileHeader::GetEffComprSize() const
{
    // A record claiming fewer bytes than the encryption header keeps its size, because the
    // unsigned subtraction would wrap to a huge value.
    if (IsEncrypted() && m_uComprSize >= kCryptHeaderSize)
        return m_uComprSize - kCryptHeaderSize;
    return m_uComprSize;
}

// A zip time is the local time of its own date: converted with that date's
// daylight-saving rule both ways, as other zip programs read and write it.
time_t CZipFileHeader::GetTime() const
{
    FILETIME local, utc;
    SYSTEMTIME localSt, utcSt;
    // A date that cannot be converted gives 0, which no valid DOS date yields, as they begin in
    // 1980.
    if (!DosDateTimeToFileTime(m_uModDate, m_uModTime, &local) || !FileTimeToSystemTime(&local, &localSt) ||
        !TzSpecificLocalTimeToSystemTime(NULL, &localSt, &utcSt) || !SystemTimeToFileTime(&utcSt, &utc))
        return 0;
    ULARGE_INTEGER u;
    u.LowPart = utc.dwLowDateTime;
    u.HighPart = utc.dwHighDateTime;
    const ULONGLONG kEpoch = 116444736000000000ULL;  // 1970-01-01 in file time
    if (u.QuadPart < kEpoch)
        return 0;
    // File time counts steps of 100 ns, ten million to the second.
    return static_cast<time_t>((u.QuadPart - kEpoch) / 10000000ULL);
}

void CZipFileHeader::SetTime(const time_t& ttime)
{
    ULARGE_INTEGER u;
    // A ttime of 1 gives 116444736010000000. A negative one wraps and the addition wraps it back,
    // so -1 means the second before 1970, which the other SetTime then stores as the earliest DOS
    // date.
    u.QuadPart = static_cast<ULONGLONG>(ttime) * 10000000ULL + 116444736000000000ULL;
    FILETIME ft;
    ft.dwLowDateTime = u.LowPart;
    ft.dwHighDateTime = u.HighPart;
    SetTime(ft);
}

void CZipFileHeader::SetTime(const FILETIME& ftUtc)
{
    FILETIME local;
    SYSTEMTIME utcSt, localSt;
    WORD date = 0, time = 0;
    // Dates before 1980 cannot be written: the earliest DOS date stands in.
    if (!FileTimeToSystemTime(&ftUtc, &utcSt) || !SystemTimeToTzSpecificLocalTime(NULL, &utcSt, &localSt) ||
        !SystemTimeToFileTime(&localSt, &local) || !FileTimeToDosDateTime(&local, &date, &time)) {
        date = 0x21;
        time = 0;
    }
    // DOS time counts in steps of two seconds, so GetTime may not return the exact second that was
    // set.
    m_uModDate = date;
    m_uModTime = time;
}

DWORD CZipFileHeader::GetSystemAttr() const
{
    DWORD attr = m_uExternalAttr & 0xFFFF;
    // Archives made on Unix keep the mode in the high word and may leave the
    // DOS bits empty.
    if ((m_uVersionMadeBy >> 8) == 3 && attr == 0) {
        DWORD mode = m_uExternalAttr >> 16;
        // Mode 0040755 yields the directory attribute. Mode 0100444, a regular file without the
        // owner's write bit, yields read-only.
        if ((mode & 0170000) == 0040000)
            attr |= FILE_ATTRIBUTE_DIRECTORY;
        if ((mode & 0200) == 0)
            attr |= FILE_ATTRIBUTE_READONLY;
    }
    return attr & 0xFF;
}

void CZipFileHeader::SetSystemAttr(DWORD uAttr)
{
    // Replaces the whole field, so a Unix mode read into the high word is dropped.
    m_uExternalAttr = uAttr & 0xFF;
}

std::string CZipFileHeader::GetStoredName() const
{
    std::string name(m_szFileName.GetString(), m_szFileName.GetLength());
    for (char& c : name) {
        if (c == '\\')
            c = '/';
    }
    return name;
}

bool CZipFileHeader::ReadCentral(const BYTE* p, size_t avail, size_t* pUsed)
{
    // The fixed part must be complete before a field in it is read, and the three lengths are
    // checked against avail before the variable part is touched. Up to that second check a false
    // result leaves the object unchanged.
    if (avail < kCentralHeaderSize || GetDword(p) != kCentralSignature)
        return false;
    size_t nameLen = GetWord(p + kCenNameLength);
    size_t extraLen = GetWord(p + kCenExtraLength);
    size_t commentLen = GetWord(p + kCenCommentLength);
    size_t total = kCentralHeaderSize + nameLen + extraLen + commentLen;
    if (total > avail)
        return false;
    m_uVersionMadeBy = GetWord(p + kCenVersionMadeBy);
    m_uVersionNeeded = GetWord(p + kCenVersionNeeded);
    m_uFlag = GetWord(p + kCenFlag);
    m_uMethod = GetWord(p + kCenMethod);
    m_uModTime = GetWord(p + kCenTime);
    m_uModDate = GetWord(p + kCenDate);
    m_uCrc32 = GetDword(p + kCenCrc);
    m_uComprSize = GetDword(p + kCenCompressed);
    m_uUncomprSize = GetDword(p + kCenUncompressed);
    m_uDiskStart = GetWord(p + kCenDiskStart);
    m_uInternalAttr = GetWord(p + kCenInternalAttr);
    m_uExternalAttr = GetDword(p + kCenExternalAttr);
    m_uOffset = GetDword(p + kCenOffset);
    const char* name = reinterpret_cast<const char*>(p + kCentralHeaderSize);
    SetFileName(CString(name, static_cast<int>(nameLen)));
    m_extraField.assign(name + nameLen, extraLen);
    m_szComment = CString(name + nameLen + extraLen, static_cast<int>(commentLen));

    // Streaming writers may leave 0xFFFFFFFF in the record and give the real
    // values in a Zip64 field; values that fit in 32 bits are taken from it.
    if (m_uUncomprSize == kMax32 || m_uComprSize == kMax32 || m_uOffset == kMax32) {
        const BYTE* e = reinterpret_cast<const BYTE*>(m_extraField.data());
        size_t left = m_extraField.size();
        // The extra field is a run of blocks, each a two-byte id and a two-byte length followed by
        // that many bytes. A length that passes the end stops the walk, and the fields then keep
        // what the record gave.
        while (left >= 4) {
            WORD id = GetWord(e);
            size_t len = GetWord(e + 2);
            if (len > left - 4)
                break;
            if (id == kZip64ExtraId) {
                const BYTE* v = e + 4;
                size_t vLeft = len;
                // The Zip64 block holds eight-byte values just for the fields marked 0xFFFFFFFF,
                // in this order. When only the offset is marked, the first eight bytes are the
                // offset.
                DWORD* fields[] = {&m_uUncomprSize, &m_uComprSize, &m_uOffset};
                for (DWORD* f : fields) {
                    if (*f != kMax32)
                        continue;
                    // By now the fields are already overwritten, so after a false result from here
                    // the object holds a mixture and should be discarded.
                    if (vLeft < 8)
                        return false;
                    ULONGLONG value = GetQword(v);
                    if (value >= kMax32)
                        return false;  // entries above 4 GiB are not supported
                    *f = static_cast<DWORD>(value);
                    v += 8;
                    vLeft -= 8;
                }
                break;
            }
            e += 4 + len;
            left -= 4 + len;
        }
    }
    *pUsed = total;
    return true;
}

void CZipFileHeader::WriteCentral(std::string& out) const
{
    std::string name = GetStoredName();
    AppendDword(out, kCentralSignature);
    AppendWord(out, m_uVersionMadeBy);
    AppendWord(out, m_uVersionNeeded);
    AppendWord(out, m_uFlag);
    AppendWord(out, m_uMethod);
    AppendWord(out, m_uModTime);
    AppendWord(out, m_uModDate);
    AppendDword(out, m_uCrc32);
    AppendDword(out, m_uComprSize);
    AppendDword(out, m_uUncomprSize);
    // The length has 16 bits, so callers must keep the name, and likewise the comment, within
    // 65535 bytes.
    AppendWord(out, static_cast<WORD>(name.size()));
    // What m_extraField holds is not written back. Zip64 values are not lost by this, as
    // ReadCentral has moved them into the 32-bit fields.
    AppendWord(out, 0);  // extra field
    AppendWord(out, static_cast<WORD>(m_szComment.GetLength()));
    AppendWord(out, m_uDiskStart);
    AppendWord(out, m_uInternalAttr);
    AppendDword(out, m_uExternalAttr);
    AppendDword(out, m_uOffset);
    out += name;
    out.append(m_szComment.GetString(), m_szComment.GetLength());
}

void CZipFileHeader::WriteLocal(std::string& out) const
{
    std::string name = GetStoredName();
    AppendDword(out, kLocalSignature);
    AppendWord(out, m_uVersionNeeded);
    AppendWord(out, m_uFlag);
    AppendWord(out, m_uMethod);
    AppendWord(out, m_uModTime);
    AppendWord(out, m_uModDate);
    // When the crc and sizes become known only after the data, the header has to be written again
    // or a data descriptor has to carry them.
    AppendDword(out, m_uCrc32);
    AppendDword(out, m_uComprSize);
    AppendDword(out, m_uUncomprSize);
    AppendWord(out, static_cast<WORD>(name.size()));
    AppendWord(out, 0);  // extra field
    out += name;
}

UINT CZipFileHeader::GetLocalSize() const
{
    // Matches what WriteLocal appends: it writes no extra field, and swapping separators keeps the
    // name's length. A local header read from an existing archive can be longer, since it may have
    // an extra field of its own.
    return kLocalHeaderSize + static_cast<UINT>(m_szFileName.GetLength());
}
