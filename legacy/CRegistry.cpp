/*
 * Stores wide text as raw registry bytes and expands environment variables through a fixed buffer.
 */
#include "CRegistry.h"

#include <wchar.h>

#include <vector>

namespace extractor {

BOOL CRegistry::WriteWideBinary(LPCSTR szName, const wchar_t* text)
{
    if (text == NULL)
        return FALSE;
    const size_t chars = wcslen(text) + 1;
    std::vector<BYTE> bytes(reinterpret_cast<const BYTE*>(text), reinterpret_cast<const BYTE*>(text + chars));
    return Write(szName, bytes.data(), static_cast<DWORD>(bytes.size()));
}

CString ExpandRegistryText(const CString& text)
{
    char out[MAX_PATH] = {};
    const DWORD n = text.IsEmpty() ? 0 : ::ExpandEnvironmentStringsA(text, out, MAX_PATH);
    // The count includes the terminator, so exactly MAX_PATH still fits; a larger one means the
    // buffer was too small.
    return n == 0 || n > MAX_PATH ? text : CString(out);
}

}  // namespace extractor
