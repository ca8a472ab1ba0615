// The utility's registry wrapper: the library's, with the wide-text binary
// write that the Outlook profiles of Office 2003 take their file paths in.
#pragma once
#include "../uilib/CRegistry.h"

namespace extractor {

class CRegistry : public ::CRegistry
{
public:
    explicit CRegistry(HKEY hKey = HKEY_CURRENT_USER) : ::CRegistry(hKey) {}
    // The text with its terminator, 2 x (characters + 1) bytes, as REG_BINARY.
    BOOL WriteWideBinary(LPCSTR szName, const wchar_t* text);
};

// Environment variables of a registry text expanded (260 characters); the
// text as it is when it cannot be.
CString ExpandRegistryText(const CString& text);

}  // namespace extractor
