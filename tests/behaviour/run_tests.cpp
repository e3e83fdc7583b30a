/*
 * Starts a test program in a fixed order: GoogleTest takes its flags, the caller's hook runs
 * before the widgetset is made, and the tests come last.
 */
#include "driver.h"

#include "vcl/application.h"

#include <gtest/gtest.h>

namespace behaviour {

int runTests(int argc, char** argv, const std::function<void(int, char**)>& beforeWidgetset)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests needs no windows.
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    if (beforeWidgetset) beforeWidgetset(argc, argv);
    vcl::InitializeWidgetset(argc, argv);
    return RUN_ALL_TESTS();
}

}  // namespace behaviour
