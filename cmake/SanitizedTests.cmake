# In the sanitized build (CONSOLE_SANITIZE) every test runs with options under which any
# sanitizer report fails it: AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer
# stop the process at the first report with an exit status no test expects, and a report in a
# test's output fails the test even where no exit status showed it. (The reports stay on
# standard error: a log_path makes the sanitizer create its folder through mkdir at start-up,
# before the testbed's preload, which wraps mkdir, is ready, and the program crashes.)
#   sanitized_tests()   at the end of a CMakeLists.txt that adds tests
set(CONSOLE_SANITIZER_EXIT_CODE 99)
set(CONSOLE_SANITIZER_REPORT "==[0-9]+==ERROR: [A-Za-z]+Sanitizer" ": runtime error: ")
set(CONSOLE_SANITIZER_ENVIRONMENT
    "ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:exitcode=${CONSOLE_SANITIZER_EXIT_CODE}"
    "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/sanitizer/leaks.supp:print_suppressions=0"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:exitcode=${CONSOLE_SANITIZER_EXIT_CODE}"
    # Twice as slow as the plain build: the scale of every time limit and pause of the tests.
    "TEST_SLOWNESS=2")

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
