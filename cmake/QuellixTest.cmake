# One place that registers a QtTest executable with ctest, so every test runs in the same
# environment: offscreen widgets, a browser that can start as root, a private runtime folder, and a
# home of its own (HOME and the XDG folders), made afresh for every run of ctest, with Qt's
# standard paths in test mode (tests/support/TestMode.cpp): no test touches the user's home, and
# the programs a test starts inherit the same.
set(QUELLIX_TEST_RUNTIME_DIR ${CMAKE_BINARY_DIR}/test-runtime)
file(MAKE_DIRECTORY ${QUELLIX_TEST_RUNTIME_DIR})
file(CHMOD ${QUELLIX_TEST_RUNTIME_DIR} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

set(QUELLIX_TEST_HOMES ${CMAKE_BINARY_DIR}/test-home)
add_test(NAME quellix_fresh_test_homes COMMAND ${CMAKE_COMMAND} -E rm -rf ${QUELLIX_TEST_HOMES})
set_tests_properties(quellix_fresh_test_homes PROPERTIES FIXTURES_SETUP quellix_test_homes)

# quellix_add_test(NAME <name> SOURCES <files...> LIBS <libs...> [LABELS <labels...>] [TIMEOUT <s>])
function(quellix_add_test)
    cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 120)
    endif()
    add_executable(${T_NAME} ${T_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/TestMode.cpp)
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} Qt6::Test)
    target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
    set(home ${QUELLIX_TEST_HOMES}/${T_NAME})
    set_tests_properties(${T_NAME} PROPERTIES
        TIMEOUT ${T_TIMEOUT}
        LABELS "${T_LABELS}"
        FIXTURES_REQUIRED quellix_test_homes
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QTWEBENGINE_DISABLE_SANDBOX=1;QTWEBENGINE_CHROMIUM_FLAGS=--disable-dev-shm-usage;XDG_RUNTIME_DIR=${QUELLIX_TEST_RUNTIME_DIR};QUELLIX_BUILD_DIR=${CMAKE_BINARY_DIR};HOME=${home};XDG_CONFIG_HOME=${home}/.config;XDG_DATA_HOME=${home}/.local/share;XDG_CACHE_HOME=${home}/.cache;XDG_STATE_HOME=${home}/.local/state")
endfunction()
