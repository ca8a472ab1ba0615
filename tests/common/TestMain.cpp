/*
 * Runs the linked tests with the dialog net in place, so stray dialogs cannot block them.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    qxtest::InstallDialogNet();
    return RUN_ALL_TESTS();
}
