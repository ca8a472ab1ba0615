/*
 * Edits one value of an ini file as a list of raw lines, so text that is not touched goes back out
 * as it came in. Each edit is a full round trip: Read fills m_lines from disk, FindSection and
 * SectionEnd bound the section by line index, the lines in between are changed, and Write joins
 * everything and swaps the file. Because Read starts from an empty list, an edit never works on
 * lines left from an earlier call. An edit that finds nothing to change returns before Write.
 */
#include "CIniLineFile.h"

namespace {

// Closes the handle at the end of its scope, which covers the early returns in Read and the inner
// block in Write.
struct FileCloser
{
    HANDLE h;
    ~FileCloser()
    {
        if (h != INVALID_HANDLE_VALUE)
            ::CloseHandle(h);
    }
};

CString FolderOf(const CString& path)
{
    // In "C:\a.ini" the last backslash is at index 2, so three characters are kept: "C:" alone
    // would mean the drive's current folder. "C:\x\a.ini" gives "C:\x" and a bare file name gives
    // ".".
    int slash = path.ReverseFind('\\');
    return slash < 0 ? CString(".") : path.Left(slash + (slash == 2 && path[1] == ':' ? 1 : 0));
}

}  // namespace

bool CIniLineFile::IsSectionLine(const std::string& text)
{
    return !text.empty() && text.front() == '[' && text.back() == ']';
}

bool CIniLineFile::IsValueOf(const std::string& text, const CString& name)
{
    // The name is everything before the first "=", spaces included: "a =1" is no value of "a",
    // while "a=b=c" is one, with the value "b=c".
    size_t eq = text.find('=');
    return eq != std::string::npos && !IsSectionLine(text) && text.compare(0, eq, name.GetString()) == 0 &&
           eq == static_cast<size_t>(name.GetLength());
}

BOOL CIniLineFile::Read()
{
    m_lines.clear();
    FileCloser file = {::CreateFileA(m_strPath, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL)};
    if (file.h == INVALID_HANDLE_VALUE) {
        DWORD error = ::GetLastError();
        // A missing file counts as an empty one, so SetValue can go on to create it. Other errors
        // must stop the edit, or Write would replace content that was never read.
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    }
    std::string bytes;
    char buffer[65536];
    for (;;) {
        DWORD got = 0;
        if (!::ReadFile(file.h, buffer, sizeof(buffer), &got, NULL))
            return FALSE;
        if (got == 0)
            break;
        bytes.append(buffer, got);
    }
    // Split only once all bytes are in memory, so a CR LF pair that falls across two reads stays
    // one line end. For "a=1\r\n" end is 3, endLength is 2 and the next line starts at 5.
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find_first_of("\r\n", start);
        Line line;
        if (end == std::string::npos) {
            line.text = bytes.substr(start);
            start = bytes.size();
        } else {
            line.text = bytes.substr(start, end - start);
            size_t endLength = bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n' ? 2 : 1;
            line.end = bytes.substr(end, endLength);
            start = end + endLength;
        }
        m_lines.push_back(line);
    }
    return TRUE;
}

BOOL CIniLineFile::Write() const
{
    std::string bytes;
    for (const Line& line : m_lines)
        bytes += line.text + line.end;
    char temp[MAX_PATH] = "";
    // The temporary file goes into the target's own folder because the move below, without
    // MOVEFILE_COPY_ALLOWED, fails across volumes.
    if (!::GetTempFileNameA(FolderOf(m_strPath), "ini", 0, temp))
        return FALSE;
    // The inner block closes the handle before the move; the file is opened without sharing and
    // could not be renamed while open.
    BOOL written = FALSE;
    {
        FileCloser file = {::CreateFileA(temp, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL)};
        DWORD put = 0;
        // With no lines left WriteFile is skipped and an empty file results. A short write counts
        // as failure, and the flush comes before the old file is replaced.
        written = file.h != INVALID_HANDLE_VALUE &&
                  (bytes.empty() || (::WriteFile(file.h, bytes.data(), static_cast<DWORD>(bytes.size()), &put, NULL) &&
                                     put == bytes.size())) &&
                  ::FlushFileBuffers(file.h);
    }
    if (written && ::MoveFileExA(temp, m_strPath, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return TRUE;
    ::DeleteFileA(temp);
    return FALSE;
}

std::string CIniLineFile::LineEnd() const
{
    for (const Line& line : m_lines) {
        if (!line.end.empty())
            return line.end;
    }
    return "\r\n";
}

int CIniLineFile::FindSection(const CString& section) const
{
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const std::string& text = m_lines[i].text;
        if (IsSectionLine(text)) {
            // Repeated brackets are stripped, so "[[a]]" is found as "a". For "[]" first is 1 and
            // last is 0, which the check turns into an empty name.
            size_t first = text.find_first_not_of('[');
            size_t last = text.find_last_not_of(']');
            std::string name = first == std::string::npos || last < first ? "" : text.substr(first, last - first + 1);
            if (name == section.GetString())
                return static_cast<int>(i);
        }
    }
    return -1;
}

int CIniLineFile::SectionEnd(int sectionLine) const
{
    int i = sectionLine + 1;
    while (i < static_cast<int>(m_lines.size()) && !IsSectionLine(m_lines[i].text))
        ++i;
    return i;
}

BOOL CIniLineFile::SetValue(const CString& section, const CString& name, const CString& value)
{
    if (!Read())
        return FALSE;
    // Taken before any line is added, so that new lines follow the file's own style.
    const std::string eol = LineEnd();
    const std::string valueLine = std::string(name.GetString()) + "=" + value.GetString();
    int sectionLine = FindSection(section);
    if (sectionLine < 0) {
        // A last line without a line end needs one first, or the new section line would be joined
        // to it.
        if (!m_lines.empty() && m_lines.back().end.empty())
            m_lines.back().end = eol;
        m_lines.push_back({"[" + std::string(section.GetString()) + "]", eol});
        m_lines.push_back({valueLine, eol});
        return Write();
    }
    const int end = SectionEnd(sectionLine);
    for (int i = sectionLine + 1; i < end; ++i) {
        if (IsValueOf(m_lines[i].text, name)) {
            if (m_lines[i].text == valueLine)
                return TRUE;
            m_lines[i].text = valueLine;
            return Write();
        }
    }
    // After the section's last line that is not blank.
    int at = end;
    // Blank lines before the next section stay below the new value. With "[a]", "x=1", "" and
    // "[b]" at 0 to 3, end is 3 and at moves back to 2. It stops right after the section line, so
    // at - 1 is a valid index.
    while (at > sectionLine + 1 && m_lines[at - 1].text.empty())
        --at;
    if (m_lines[at - 1].end.empty())
        m_lines[at - 1].end = eol;
    m_lines.insert(m_lines.begin() + at, Line{valueLine, eol});
    return Write();
}

BOOL CIniLineFile::RemoveValue(const CString& section, const CString& name)
{
    if (!Read())
        return FALSE;
    int sectionLine = FindSection(section);
    if (sectionLine < 0)
        return TRUE;
    bool removed = false;
    bool valuesLeft = false;
    // Runs backwards so that erasing a line does not shift the ones still to be looked at;
    // sectionLine lies before them and stays valid too.
    for (int i = SectionEnd(sectionLine) - 1; i > sectionLine; --i) {
        if (IsValueOf(m_lines[i].text, name)) {
            m_lines.erase(m_lines.begin() + i);
            removed = true;
        } else if (m_lines[i].text.find('=') != std::string::npos) {
            // Any other line with "=" keeps the section line, even a comment such as ";a=b".
            valuesLeft = true;
        }
    }
    if (!removed)
        return TRUE;
    if (!valuesLeft)
        m_lines.erase(m_lines.begin() + sectionLine);
    return Write();
}
