/*
 * Checks that Initialize turns the system's high contrast setting into m_bHighContrast, first
 * against the live system and then against scripted answers. ScriptedAccessibility overrides the
 * query, so Initialize can meet states and a failure that the machine running the test would not
 * produce.
 */
#include "CAccessibility.h"

#include <gtest/gtest.h>

namespace {

// Answers in place of the system, which under Wine never has high contrast on.
class ScriptedAccessibility : public CAccessibility
{
public:
    BOOL answer = TRUE;
    DWORD flags = 0;
    UINT sizeAsked = 0;

protected:
    BOOL QueryHighContrast(HIGHCONTRASTA& hc) override
    {
        sizeAsked = hc.cbSize;
        hc.dwFlags = flags;
        return answer;
    }
};

}  // namespace

TEST(Accessibility, FlagFollowsTheSystemHighContrastState)
{
    HIGHCONTRASTA hc = {};
    hc.cbSize = sizeof(hc);
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETHIGHCONTRAST, sizeof(hc), &hc, 0));

    CAccessibility acc;
    EXPECT_FALSE(acc.m_bHighContrast);
    acc.m_bHighContrast = 7;
    EXPECT_TRUE(acc.Initialize());
    // Wine always reports high contrast off, so this sees only that state.
    EXPECT_EQ((hc.dwFlags & HCF_HIGHCONTRASTON) != 0, acc.m_bHighContrast != 0);

    struct Case { const char* name; BOOL answer; DWORD flags; BOOL want; } const kCases[] = {
        {"on", TRUE, HCF_HIGHCONTRASTON | HCF_AVAILABLE, TRUE},
        {"available, off", TRUE, HCF_AVAILABLE | HCF_HOTKEYACTIVE, FALSE},
        {"query failed", FALSE, HCF_HIGHCONTRASTON, FALSE},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        ScriptedAccessibility scripted;
        scripted.answer = c.answer;
        scripted.flags = c.flags;
        // Neither TRUE nor FALSE, so a flag that Initialize left alone would fail the check. The
        // failed query has to write FALSE too, although its flags carry HCF_HIGHCONTRASTON, and
        // Initialize still returns TRUE.
        scripted.m_bHighContrast = 7;
        EXPECT_TRUE(scripted.Initialize());
        EXPECT_EQ(c.want, scripted.m_bHighContrast);
        EXPECT_EQ(sizeof(HIGHCONTRASTA), scripted.sizeAsked);
    }
}
