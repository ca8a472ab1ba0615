#pragma once
#define IDS_TEST_HELLO 63001  // an id the resource modules do not use
#define IDS_TEST_LONG 102
#define IDS_TEST_FORMAT 103
#define IDS_TEST_TWO 104
#define IDS_TEST_MISSING 999
