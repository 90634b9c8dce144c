include(GoogleTest)

# tarn_add_test_suite(NAME [GUI] SOURCES... LIBRARIES... [LABELS...]): one test
# binary whose cases are discovered as separate CTest tests. The shared test
# main pins the environment (time zone, locale, headless platform, private
# XDG folders), so a binary behaves the same run by CTest or by hand.
# With GUI, the test main makes a QApplication (offscreen) for views and windows.
function(tarn_add_test_suite name)
    cmake_parse_arguments(ARG "GUI" "" "SOURCES;LIBRARIES;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    if(ARG_GUI)
        target_link_libraries(${name} PRIVATE TarnTestSupportGui ${ARG_LIBRARIES})
    else()
        target_link_libraries(${name} PRIVATE TarnTestSupport ${ARG_LIBRARIES})
    endif()
    # A list value must reach the discovered tests as one property value.
    string(REPLACE ";" "\\;" labels "${ARG_LABELS}")
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES LABELS "${labels}")
endfunction()
