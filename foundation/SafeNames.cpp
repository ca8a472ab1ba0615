/*
 * Decides whether a name can be joined below a folder without leaving it. A single pass over the
 * bytes refuses control characters and colons at once and hands over each component as it ends;
 * that check in turn asks the device-name test. Nothing is normalised: a name is accepted or
 * refused as it stands.
 */
#include "SafeNames.h"

#include <string.h>

namespace {

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

// Windows opens the device whatever extension or trailing blanks follow.
bool IsDeviceName(const char* p, int n)
{
    const char* dot = static_cast<const char*>(memchr(p, '.', n));
    // The part before the first dot counts, less its trailing blanks: "nul .txt" starts with base
    // 4, drops to 3 and is found.
    int base = dot != NULL ? static_cast<int>(dot - p) : n;
    while (base > 0 && p[base - 1] == ' ')
        --base;
    if (base == 3) {
        static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL"};
        for (const char* d : kDevices)
            if (_strnicmp(p, d, 3) == 0)
                return true;
        return false;
    }
    return base == 4 && (_strnicmp(p, "COM", 3) == 0 || _strnicmp(p, "LPT", 3) == 0) && p[3] >= '1' &&
           p[3] <= '9';
}

// An empty component (doubled or trailing separator) joins nothing.
bool IsSafeComponent(const char* p, int n)
{
    if (n == 0)
        return true;
    // The test for a final dot also refuses "." and "..".
    char last = p[n - 1];
    return last != '.' && last != ' ' && !IsDeviceName(p, n);
}

}  // namespace

BOOL IsSafeRelativeName(const CString& name, BOOL bFolders)
{
    const int length = name.GetLength();
    const char* p = name.GetString();
    if (length == 0 || IsSeparator(p[0]))
        return FALSE;
    int start = 0;
    // Goes one step past the last byte so that the end closes the last component: "a/b" has length
    // 3 and checks "a" at i = 1 and "b" at i = 3.
    for (int i = 0; i <= length; ++i) {
        if (i < length && !IsSeparator(p[i])) {
            unsigned char c = static_cast<unsigned char>(p[i]);
            if (c < 0x20 || c == ':')
                return FALSE;
            continue;
        }
        if (i < length && !bFolders)
            return FALSE;
        if (!IsSafeComponent(p + start, i - start))
            return FALSE;
        start = i + 1;
    }
    return TRUE;
}
