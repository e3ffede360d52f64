# kro_add_library(NAME SOURCES ... DEPS ...)
#   One static library per subsystem, named kro_<NAME>, with src/ as include root
#   so that code includes "core/time.hpp", "data/data_block.hpp" and so on.
function(kro_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(kro_${name} STATIC ${ARG_SOURCES})
  set_property(GLOBAL APPEND PROPERTY KRO_LIBRARIES kro_${name})
  target_include_directories(kro_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(kro_${name} PUBLIC ${ARG_DEPS} PRIVATE kro_warnings)
endfunction()

# kro_add_gtest(NAME [PREFIX p.] SOURCES ... DEPS ...)
#   One GoogleTest executable; every TEST becomes one CTest test (its name
#   preceded by PREFIX when given).
#   Tests run with a private XDG_CONFIG_HOME so they never touch the user's settings.
function(kro_add_gtest name)
  cmake_parse_arguments(ARG "" "PREFIX" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock kro_warnings)
  target_compile_definitions(${name} PRIVATE
    KRO_SHARED_DATA_DIR="${PROJECT_SOURCE_DIR}/../shared/data"
    KRO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(${name}
    TEST_PREFIX "${ARG_PREFIX}"
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-home/${name}")
endfunction()

# kro_add_bench(NAME SOURCES ... DEPS ...)
#   One Google Benchmark executable. Run it from a release build.
function(kro_add_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main kro_warnings)
  target_compile_definitions(${name} PRIVATE KRO_SHARED_DATA_DIR="${PROJECT_SOURCE_DIR}/../shared/data")
endfunction()

# kro_cli_test(NAME ARGS ... PASS regex [ENV VAR=value ...])
#   Runs kro-cli with ARGS; the output ends with "status=<exit status>" so
#   PASS can check the status too. Each test has its own XDG_CONFIG_HOME.
#   PASS must not hold a ';': CMake would split the expression there and
#   CTest would pass the test when any one piece matched. Write '.' for it.
function(kro_cli_test name)
  cmake_parse_arguments(ARG "" "PASS" "ARGS;ENV" ${ARGN})
  if(DEFINED ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "kro_cli_test(${name}): unexpected arguments "
      "'${ARG_UNPARSED_ARGUMENTS}' (a ';' in PASS splits the expression)")
  endif()
  add_test(NAME cli.${name}
    COMMAND sh -c "\"$0\" \"$@\"; echo \"status=$?\"" $<TARGET_FILE:kro-cli> ${ARG_ARGS})
  set_tests_properties(cli.${name} PROPERTIES
    ENVIRONMENT "XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-home/cli/${name};${ARG_ENV}"
    PASS_REGULAR_EXPRESSION "${ARG_PASS}")
endfunction()

# kro_add_db_gtest(NAME [PREFIX p.] SOURCES ... DEPS ...)
#   GoogleTest cases on the database fixture of tests/db/db_test_support.hpp
#   (kro::test::DbTest). The executable runs twice: on the SQLite data
#   sources (CTest names ending in .sqlite) and on the PostgreSQL server that
#   ./test.sh starts (.postgres). All database tests of one back-end share
#   its databases, so they run one at a time.
function(kro_add_db_gtest name)
  cmake_parse_arguments(ARG "" "PREFIX" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} kro_db_test_support kro_warnings)
  target_compile_definitions(${name} PRIVATE
    KRO_SHARED_DATA_DIR="${PROJECT_SOURCE_DIR}/../shared/data"
    KRO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  foreach(backend sqlite postgres)
    gtest_discover_tests(${name}
      TEST_PREFIX "${ARG_PREFIX}"
      TEST_SUFFIX .${backend}
      EXTRA_ARGS --backend=${backend}
      DISCOVERY_TIMEOUT 60
      PROPERTIES
        RESOURCE_LOCK db_${backend}
        TIMEOUT 120
        ENVIRONMENT "XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-home/${name}_${backend}"
        # Full stacks, so that the drivers' own allocations can be suppressed.
        ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=string_append::fast_unwind_on_malloc=0")
  endforeach()
endfunction()

# Adds every immediate subfolder of the current source folder that has a
# CMakeLists.txt, except those named after EXCLUDE.
function(kro_add_subfolders)
  cmake_parse_arguments(ARG "" "" "EXCLUDE" ${ARGN})
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  list(SORT children)
  foreach(child ${children})
    get_filename_component(dir ${child} DIRECTORY)
    if(NOT dir IN_LIST ARG_EXCLUDE)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# kro_add_qt_test(NAME [TEST TESTNAME] [DATABASE] [DEPS ...])
#   The QtTest program NAME.cpp of a window or dialog, linked with the whole
#   GUI (kro_app), run under Qt's offscreen platform as CTest test
#   <folder>.<TESTNAME or NAME> (tests/gui/map gives gui.map.) with its own
#   XDG_CONFIG_HOME. DATABASE:
#   it opens private SQLite databases (the driver comes from the project's
#   ODBCSYSINI, which ./test.sh exports), so the sanitizer keeps full stacks
#   and the drivers' own allocations can be suppressed.
function(kro_add_qt_test name)
  cmake_parse_arguments(ARG "DATABASE" "TEST" "DEPS" ${ARGN})
  set(test_name ${name})
  if(ARG_TEST)
    set(test_name ${ARG_TEST})
  endif()
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "." folder "${folder}")
  set(test_name ${folder}.${test_name})
  add_executable(${name} ${name}.cpp)
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_link_libraries(${name} PRIVATE kro_app ${ARG_DEPS} Qt6::Test kro_warnings)
  target_compile_definitions(${name} PRIVATE KRO_SHARED_DATA_DIR="${PROJECT_SOURCE_DIR}/../shared/data"
    KRO_SOURCE_DIR="${PROJECT_SOURCE_DIR}" KRO_DEMO_TABLES="${PROJECT_SOURCE_DIR}/demo/tables")
  add_test(NAME ${test_name} COMMAND ${name})
  set_tests_properties(${test_name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-home/${name}")
  if(ARG_DATABASE)
    set_tests_properties(${test_name} PROPERTIES
      ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=string_append::fast_unwind_on_malloc=0")
  endif()
endfunction()
