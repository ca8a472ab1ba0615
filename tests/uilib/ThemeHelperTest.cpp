/*
 * Checks that CThemeHelper has its library after construction and, once the handle is NULL,
 * answers with fixed failure values.
 */
#include <afxwin.h>
#include <gtest/gtest.h>

#include "CThemeHelper.h"

TEST(ThemeHelper, LoadsTheStyleLibraryAndFallsBackWithoutIt)
{
    CThemeHelper helper;
    EXPECT_NE(nullptr, helper.m_hThemeDll);
    HTHEME theme = helper.OpenThemeData(NULL, L"BUTTON");
    // NULL is a valid answer here: OpenThemeData gives it when visual styles are off.
    if (theme) {
        EXPECT_EQ(S_OK, helper.CloseThemeData(theme));
    }

    FreeLibrary(helper.m_hThemeDll);
    helper.m_hThemeDll = NULL;
    RECT rc = {0, 0, 10, 10};
    EXPECT_EQ(nullptr, helper.OpenThemeData(GetDesktopWindow(), L"BUTTON"));
    EXPECT_EQ(E_FAIL, helper.CloseThemeData(NULL));
    EXPECT_EQ(E_FAIL, helper.DrawThemeBackground(NULL, NULL, NULL, 1, 1, &rc, NULL));
    EXPECT_FALSE(helper.IsAppThemed());
}
