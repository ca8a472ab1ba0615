// A whole ini-style text file held in memory: keys (sections) in the order
// they first appear, each with its value names and values. Names compare with
// case; nothing is trimmed; there is no comment syntax. Failures are reported
// through the results and the last-error text, which later successes keep.
#pragma once
#include <afx.h>

#include <memory>
#include <vector>

class CIniFile
{
public:
    CIniFile();
    virtual ~CIniFile();
    CIniFile(const CIniFile&) = delete;
    CIniFile& operator=(const CIniFile&) = delete;

    void SetPath(CString path);
    // Merges the file into the content: a name met again keeps the last value.
    bool ReadFile();
    // Replaces the file with the content; keys without values are left out.
    void WriteFile();

    CString GetValue(CString key, CString name);
    // -1 for a missing or empty value, else the text's leading number.
    int GetValueI(CString key, CString name);
    // The value, or szDefault when the key or the value is missing.
    CString GetString(CString key, CString name, CString szDefault);
    bool SetValue(CString key, CString name, CString value, bool create);
    bool SetValueI(CString key, CString name, int value, bool create);

    int FindKey(CString key);
    int FindValue(int keyIndex, CString name);
    // -1 for a missing key, so that callers never delete what is not there.
    int GetNumValues(CString key);
    bool DeleteValue(CString key, CString name);
    bool DeleteKey(CString key);

    const CString& GetLastErrorText() const { return m_strError; }

private:
    struct KeyRecord
    {
        CStringArray values;
        CStringArray names;
    };

    CString m_strPath;
    std::vector<std::unique_ptr<KeyRecord>> m_keys;
    CStringArray m_keyNames;
    CString m_strError;
};
