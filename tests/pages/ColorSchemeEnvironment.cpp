// The pages read their colours from the colour scheme, which the program
// loads at start-up; the tests load the same palette once.
#include <gtest/gtest.h>

#include "CColorScheme.h"

namespace {

class ColorScheme : public ::testing::Environment
{
public:
    void SetUp() override { theColors.SetSlots(FALSE); }
};

const auto* const g_colorScheme = ::testing::AddGlobalTestEnvironment(new ColorScheme);

}  // namespace
