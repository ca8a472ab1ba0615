// The controls load their pictures and texts from the language module, as in
// the program; it is the resource module for the whole test run.
#include <afxwin.h>
#include <gtest/gtest.h>

namespace {

class LanguageModule : public ::testing::Environment
{
public:
    void SetUp() override
    {
        m_hPrevious = AfxGetResourceHandle();
        m_hLang = LoadLibraryA("QXRLang.dll");
        ASSERT_NE(nullptr, m_hLang) << GetLastError();
        AfxSetResourceHandle(m_hLang);
    }
    void TearDown() override
    {
        AfxSetResourceHandle(m_hPrevious);
        FreeLibrary(m_hLang);
    }

private:
    HINSTANCE m_hPrevious = NULL;
    HMODULE m_hLang = NULL;
};

const auto* const g_languageModule = ::testing::AddGlobalTestEnvironment(new LanguageModule);

}  // namespace
