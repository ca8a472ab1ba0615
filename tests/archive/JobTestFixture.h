// A test fixture for the job manager: the language module as the resource
// module, the application-data folder moved into the test's own folder (so
// that saved jobs never reach the prefix's real Jobs folder), and the
// settings and drive lists that the manager reads put back afterwards.
#pragma once
#include <afx.h>
#include <gtest/gtest.h>

#include <string>

#include "CGlobals.h"

class JobTestFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The folder that stands for the application-data folder.
    CString AppData() const { return m_appData.c_str(); }
    CString JobsFolder() const { return AppData() + "\\Brannock\\QXRZada\\Jobs"; }
    // A fresh folder of the test, without its trailing backslash.
    CString Folder() const { return m_folder.c_str(); }

    static bool Exists(const CString& path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }
    static void Touch(const CString& path, const std::string& bytes = "x");
    static CString Text(UINT id);

    HMODULE m_hLang = NULL;
    HINSTANCE m_hPreviousResources = NULL;
    std::string m_folder;
    std::string m_appData;

private:
    CMRegistryData m_savedSettings;
    CStringArray m_savedFixed;
    CStringArray m_savedRemovable;
    PFNSHGETFOLDERPATHA m_pfnPrevious = NULL;
};
