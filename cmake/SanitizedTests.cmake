# In the sanitized build (CONSOLE_SANITIZE) every test runs with options under which any
# sanitizer report fails it: AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer
# stop the process at the first report with an exit status no test expects, and a report in a
# test's output fails the test even where no exit status showed it. (The reports stay on
# standard error: a log_path makes the sanitizer create its folder through mkdir at start-up,
# before the testbed's preload, which wraps mkdir, is ready, and the program crashes.)
#   sanitized_tests()   at the end of a CMakeLists.txt that adds tests
set(CONSOLE_SANITIZER_EXIT_CODE 99)
# How much slower than the plain build the tests run here: every time limit and pause of the tests
# is multiplied by it (TEST_SLOWNESS in their environment).
if(CONSOLE_SANITIZE)
    set(CONSOLE_TEST_SLOWNESS 2)
else()
    set(CONSOLE_TEST_SLOWNESS 1)
endif()
set(CONSOLE_SANITIZER_REPORT "==[0-9]+==ERROR: [A-Za-z]+Sanitizer" ": runtime error: ")
set(CONSOLE_SANITIZER_ENVIRONMENT
    "ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:exitcode=${CONSOLE_SANITIZER_EXIT_CODE}"
    "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/sanitizer/leaks.supp:print_suppressions=0"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:exitcode=${CONSOLE_SANITIZER_EXIT_CODE}"
    "TEST_SLOWNESS=${CONSOLE_TEST_SLOWNESS}")

function(sanitized_tests)
    if(NOT CONSOLE_SANITIZE)
        return()
    endif()
    get_property(tests DIRECTORY PROPERTY TESTS)
    foreach(test IN LISTS tests)
        set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT ${CONSOLE_SANITIZER_ENVIRONMENT})
        set_property(TEST ${test} APPEND PROPERTY FAIL_REGULAR_EXPRESSION ${CONSOLE_SANITIZER_REPORT})
    endforeach()
endfunction()
