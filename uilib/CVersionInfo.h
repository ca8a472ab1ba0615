// The version resource of one program file: its string-table values under the
// first translation, chiefly the product version that program definitions
// compare against.
#pragma once
#include <windows.h>
#include <afx.h>

#include <vector>

class CVersionInfo
{
public:
    CVersionInfo();
    ~CVersionInfo();
    CVersionInfo(const CVersionInfo&) = delete;
    CVersionInfo& operator=(const CVersionInfo&) = delete;

    // Replaces whatever an earlier call read. FALSE, with nothing held, when
    // the file has no version resource or the resource has no root block.
    BOOL Load(const CString& path);
    // "" when the value is missing or nothing is loaded.
    CString GetStringValue(const CString& name);
    CString GetProductVersionAsString();

    WORD GetLanguage() const { return m_wLanguage; }
    WORD GetCodePage() const { return m_wCodePage; }
    int GetTranslationCount() const { return m_nTranslationCount; }
    const VS_FIXEDFILEINFO* GetFixedInfo() const { return m_pFixedInfo; }

private:
    // Without a translation table the strings are looked up under this one.
    static const WORD kDefaultCodePage = 1252;

    void Reset();

    WORD m_wLanguage;
    WORD m_wCodePage;
    std::vector<BYTE> m_versionData;  // VerQueryValueA converts texts inside it
    const DWORD* m_pTranslations;     // language in the low word, code page in the high
    int m_nTranslationCount;
    const VS_FIXEDFILEINFO* m_pFixedInfo;
};
