/*
 * Keeps the sections of an ini file in memory as name and value strings, which are looked up and
 * edited there and reach the disk only when the file is written. The path must be set before
 * reading or writing. Reading stores its entries through the same setter that callers use. Section
 * names and section records are parallel arrays, as are the names and values inside a record, so
 * an index found in one is valid in the other only while both change together.
 */
#include "CIniFile.h"

#include <stdlib.h>

#include <fstream>

namespace {

const int kMaxLine = 2048;  // 2047 characters and the terminator
const char kNoFile[] = "Unable to open ini file.";
const char kNoKey[] = "Unable to locate specified key.";
const char kNoValue[] = "Unable to locate specified value.";

}  // namespace

CIniFile::CIniFile()
{
}

CIniFile::~CIniFile()
{
}

void CIniFile::SetPath(CString path)
{
    m_strPath = path;
}

// Merges the file into the sections already held: a name met again under its section takes the new
// value, and entries the file lacks stay.
bool CIniFile::ReadFile()
{
    if (::GetFileAttributesA(m_strPath) == INVALID_FILE_ATTRIBUTES)
        return false;
    std::ifstream in(m_strPath.GetString());
    if (!in.is_open())
    {
        m_strError = kNoFile;
        return false;
    }
    // Entries ahead of the first section line are stored under this empty section name.
    CString key;
    char line[kMaxLine];
    for (;;)
    {
        // A line too long for the buffer fails the stream and ends the reading.
        in.getline(line, kMaxLine);
        if (in.fail())
            break;
        CString text = line;
        if (!text.IsEmpty() && text[text.GetLength() - 1] == '\r')
            text = text.Left(text.GetLength() - 1);
        if (!text.IsEmpty())
        {
            if (text[0] == '[' && text[text.GetLength() - 1] == ']')
            {
                text.TrimLeft('[');
                text.TrimRight(']');
                key = text;
            }
            else
            {
                // The first equals sign splits the line and blanks are kept, so "a=b=c" gives the
                // name "a" and the value "b=c".
                int eq = text.Find('=');
                // Without "=" the first character is dropped and the name is empty.
                if (eq < 0)
                    SetValue(key, CString(), text.Mid(1), true);
                else
                    SetValue(key, text.Left(eq), text.Mid(eq + 1), true);
            }
        }
        // A last line without a line break sets eof but not fail, so it has been stored by the
        // time the loop ends here.
        if (in.eof())
            break;
    }
    return true;
}

void CIniFile::WriteFile()
{
    // Written beside the old file and moved over it, so a failed write
    // leaves the old file whole.
    CString folder = m_strPath;
    int slash = folder.ReverseFind('\\');
    if (folder.ReverseFind('/') > slash)
        slash = folder.ReverseFind('/');
    // The slash stays on the folder, "C:\a\b.ini" giving "C:\a\"; a bare file name uses the
    // current directory.
    folder = slash >= 0 ? folder.Left(slash + 1) : CString(".");
    char temp[MAX_PATH];
    if (!::GetTempFileNameA(folder, "ini", 0, temp))
        return;
    bool written = false;
    {
        // Binary mode keeps the written line ends from gaining a second carriage return. The
        // enclosing block closes the stream before the file is moved or deleted.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (out.is_open())
        {
            for (size_t k = 0; k < m_keys.size(); ++k)
            {
                const KeyRecord& rec = *m_keys[k];
                // A section whose values are all deleted stays in memory but is left out of the
                // file.
                if (rec.names.GetSize() == 0)
                    continue;
                out << '[' << m_keyNames[k].GetString() << "]\r\n";
                for (INT_PTR v = 0; v < rec.names.GetSize(); ++v)
                    out << rec.names[v].GetString() << '=' << rec.values[v].GetString() << "\r\n";
                out << "\r\n";
            }
            out.flush();
            written = out.good();
        }
    }
    if (!written || !::MoveFileExA(temp, m_strPath, MOVEFILE_REPLACE_EXISTING))
        ::DeleteFileA(temp);
}

// The comparison is case-sensitive, unlike that of the Windows profile functions.
int CIniFile::FindKey(CString key)
{
    for (INT_PTR i = 0; i < m_keyNames.GetSize(); ++i)
        if (m_keyNames[i] == key)
            return static_cast<int>(i);
    return -1;
}

int CIniFile::FindValue(int keyIndex, CString name)
{
    // Accepts the -1 of a failed FindKey, so callers can chain both lookups and test only the
    // second result.
    if (keyIndex < 0 || keyIndex >= static_cast<int>(m_keys.size()))
        return -1;
    const CStringArray& names = m_keys[keyIndex]->names;
    for (INT_PTR i = 0; i < names.GetSize(); ++i)
        if (names[i] == name)
            return static_cast<int>(i);
    return -1;
}

CString CIniFile::GetValue(CString key, CString name)
{
    int k = FindKey(key);
    if (k < 0)
    {
        m_strError = kNoKey;
        return CString();
    }
    int v = FindValue(k, name);
    if (v < 0)
    {
        m_strError = kNoValue;
        return CString();
    }
    return m_keys[k]->values[v];
}

int CIniFile::GetValueI(CString key, CString name)
{
    CString value = GetValue(key, name);
    // A missing value and an empty one both give -1, the same as a stored "-1"; text that does not
    // start with a number gives 0 through atoi.
    return value.IsEmpty() ? -1 : atoi(value);
}

CString CIniFile::GetString(CString key, CString name, CString szDefault)
{
    int k = FindKey(key);
    int v = FindValue(k, name);
    return v < 0 ? szDefault : m_keys[k]->values[v];
}

// With create false only an existing value is replaced, and nothing is added when the section or
// the name is unknown.
bool CIniFile::SetValue(CString key, CString name, CString value, bool create)
{
    int k = FindKey(key);
    if (k < 0)
    {
        if (!create)
            return false;
        m_keyNames.Add(key);
        m_keys.push_back(std::make_unique<KeyRecord>());
        k = static_cast<int>(m_keys.size()) - 1;
    }
    KeyRecord& rec = *m_keys[k];
    int v = FindValue(k, name);
    if (v < 0)
    {
        if (!create)
            return false;
        rec.names.Add(name);
        // The empty placeholder keeps values as long as names; the assignment below then serves
        // new and existing entries alike.
        v = static_cast<int>(rec.values.Add(CString()));
    }
    rec.values[v] = value;
    return true;
}

bool CIniFile::SetValueI(CString key, CString name, int value, bool create)
{
    CString text;
    text.Format("%d", value);
    return SetValue(key, name, text, create);
}

int CIniFile::GetNumValues(CString key)
{
    int k = FindKey(key);
    // An unknown section gives -1, while one that has lost its values gives 0.
    return k < 0 ? -1 : static_cast<int>(m_keys[k]->names.GetSize());
}

bool CIniFile::DeleteValue(CString key, CString name)
{
    int k = FindKey(key);
    int v = FindValue(k, name);
    if (v < 0)
        return false;
    m_keys[k]->names.RemoveAt(v);
    m_keys[k]->values.RemoveAt(v);
    return true;
}

bool CIniFile::DeleteKey(CString key)
{
    int k = FindKey(key);
    if (k < 0)
        return false;
    // Both arrays must lose the same index, or later sections would be paired with the wrong
    // records.
    m_keyNames.RemoveAt(k);
    m_keys.erase(m_keys.begin() + k);
    return true;
}
