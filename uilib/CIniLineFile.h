// Sets or removes one value of an ini file and leaves every other line as it
// was, byte for byte: comments, blank lines, lines without "=", lines before
// the first section, lines of any length, and each line's own line end.
// Sections are "[name]" lines; a value line is "name=value"; names compare
// with case, as CIniFile compares them. The file is replaced through a
// temporary file beside it, so a failure leaves the old file as it was.
#pragma once
#include <windows.h>
#include <afx.h>

#include <string>
#include <vector>

class CIniLineFile
{
public:
    explicit CIniLineFile(const CString& path) : m_strPath(path) {}

    // A new value goes at the end of its section, a new section at the end of
    // the file (a missing file is created). FALSE when the file cannot be
    // read to its end or cannot be replaced; the file is then untouched.
    BOOL SetValue(const CString& section, const CString& name, const CString& value);
    // Removes every line of the value in its section, and the section line
    // when no value is left in it. A missing file or value changes nothing
    // (TRUE). FALSE as for SetValue.
    BOOL RemoveValue(const CString& section, const CString& name);

private:
    struct Line
    {
        std::string text;  // without its line end
        std::string end;   // "\r\n", "\n", "\r" or "" for a last line without one
    };

    // FALSE when the file exists but cannot be read whole; a missing file
    // gives no lines.
    BOOL Read();
    BOOL Write() const;
    std::string LineEnd() const;  // the first line end of the file, else CR LF
    // Index of the section's "[name]" line; -1 when missing.
    int FindSection(const CString& section) const;
    // One past the section's last line (the next section line, or the end).
    int SectionEnd(int sectionLine) const;
    static bool IsSectionLine(const std::string& text);
    static bool IsValueOf(const std::string& text, const CString& name);

    CString m_strPath;
    std::vector<Line> m_lines;
};
