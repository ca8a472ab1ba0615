// Fixture pages of the page-host tests (ids 4100-4199).
#pragma once

#define IDD_FIXTURE_PAGE_A 4101
#define IDD_FIXTURE_PAGE_B 4102
#define IDD_FIXTURE_PAGE_C 4103
#define IDD_FIXTURE_PAGE_D 4104
#define IDD_FIXTURE_PAGE_E 4105
#define IDD_FIXTURE_HOST_DLG 4120
#define IDC_FIXTURE_EDIT 4150
