#include <afx.h>
#include <gtest/gtest.h>

#include <stdlib.h>
#include <time.h>

#include "CZipFileHeader.h"

// Run by its own CTest entry under a zone with daylight saving (TZ=EST5EDT),
// where QX_EXPECT_DST asks it to make sure the zone took. The C run-time
// reads the zone on its own and says what local time a date has.
TEST(ZipTimes, HeaderTimeIsTheLocalTimeOfItsOwnDate)
{
    TIME_ZONE_INFORMATION zone = {};
    ::GetTimeZoneInformation(&zone);
    if (getenv("QX_EXPECT_DST") != NULL) {
        ASSERT_NE(0, zone.DaylightDate.wMonth) << "the time zone has no daylight saving";
    }
    const __time64_t kTimes[] = {
        1074166244,  // 2004-01-15 11:30:44 UTC
        1089891044,  // 2004-07-15 11:30:44 UTC
    };
    for (__time64_t t : kTimes) {
        SCOPED_TRACE(static_cast<long long>(t));
        CZipFileHeader h;
        h.SetTime(static_cast<time_t>(t));
        const struct tm local = *_localtime64(&t);
        EXPECT_EQ(local.tm_year - 80, h.m_uModDate >> 9);
        EXPECT_EQ(local.tm_mon + 1, (h.m_uModDate >> 5) & 0x0F);
        EXPECT_EQ(local.tm_mday, h.m_uModDate & 0x1F);
        EXPECT_EQ(local.tm_hour, h.m_uModTime >> 11);
        EXPECT_EQ(local.tm_min, (h.m_uModTime >> 5) & 0x3F);
        EXPECT_EQ(local.tm_sec / 2, h.m_uModTime & 0x1F);
        EXPECT_EQ(static_cast<time_t>(t), h.GetTime());
    }
}
