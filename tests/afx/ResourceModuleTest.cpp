#include <afx.h>
#include <gtest/gtest.h>

#include "test_afx_res.h"

namespace {

std::string FileDescription(HMODULE h)
{
    HRSRC r = FindResourceA(h, MAKEINTRESOURCEA(VS_VERSION_INFO), MAKEINTRESOURCEA(16) /* RT_VERSION */);
    if (r == NULL)
        return "";
    const void* block = LockResource(LoadResource(h, r));
    char* text = NULL;
    UINT len = 0;
    // VerQueryValue wants a writable copy of the block.
    std::string copy(static_cast<const char*>(block), SizeofResource(h, r));
    if (!VerQueryValueA(&copy[0], "\\StringFileInfo\\040904b0\\FileDescription", (void**)&text, &len))
        return "";
    return text;
}

}  // namespace

// The programs load their texts and pages from resource-only modules beside
// them; loading one must work without an entry point.
TEST(ResourceModules, LoadAsResourceHandle)
{
    struct Case { const char* file; const char* description; } const kCases[] = {
        {"QXRLang.dll", "QXRZada language resources"},
        {"QXRPages.dll", "QXRZada page resources"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.file);
        HMODULE h = LoadLibraryA(c.file);
        ASSERT_NE(nullptr, h) << GetLastError();
        EXPECT_EQ(c.description, FileDescription(h));

        HINSTANCE previous = AfxGetResourceHandle();
        AfxSetResourceHandle(h);
        CString s;
        EXPECT_FALSE(s.LoadString(IDS_TEST_HELLO));  // the module's strings, not the program's
        AfxSetResourceHandle(previous);
        EXPECT_TRUE(s.LoadString(IDS_TEST_HELLO));
        EXPECT_EQ(CString("Hello from the resources"), s);
        FreeLibrary(h);
    }
}
