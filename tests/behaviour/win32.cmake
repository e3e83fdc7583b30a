# The behaviour tests over the Win32 widgetset, run under Wine (included by CMakeLists.txt here).
add_executable(behaviour_tests behaviour_tests.cpp)
target_link_libraries(behaviour_tests PRIVATE trevasc_test_driver trevasc_warnings)
trevasc_setup_program(behaviour_tests CONSOLE)
trevasc_wine_gtest(NAME windows.behaviour TARGET behaviour_tests)

# What only the Windows widgetset has to show: module versions, FPU word, messages, dialogs.
add_executable(win32_widgetset_tests win32_widgetset_tests.cpp)
target_link_libraries(win32_widgetset_tests PRIVATE trevasc_forms GTest::gtest trevasc_warnings)
trevasc_setup_program(win32_widgetset_tests CONSOLE)
trevasc_wine_gtest(NAME windows.widgetset TARGET win32_widgetset_tests)
