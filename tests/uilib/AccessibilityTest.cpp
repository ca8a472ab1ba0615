#include "CAccessibility.h"

#include <gtest/gtest.h>

TEST(Accessibility, FlagFollowsTheSystemHighContrastState)
{
    HIGHCONTRASTA hc = {};
    hc.cbSize = sizeof(hc);
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETHIGHCONTRAST, sizeof(hc), &hc, 0));

    CAccessibility acc;
    EXPECT_FALSE(acc.m_bHighContrast);
    acc.m_bHighContrast = 7;
    EXPECT_TRUE(acc.Initialize());
    EXPECT_EQ((hc.dwFlags & HCF_HIGHCONTRASTON) != 0, acc.m_bHighContrast != 0);
}
