# Shared build rules. Each subsystem folder is one static library made of every .cpp in it,
# so that adding a file never means editing a list another developer also edits.

function(orv_warnings target)
  # A failure the file layer returns is never dropped, in every build, not only the test build's.
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror=unused-result)
  # GCC 12 reports overlapping or out-of-bounds copies inside inlined std::string and std::vector
  # code of optimised builds that cannot happen (its bugs 105329, 105651, 107852).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict -Wno-array-bounds -Wno-stringop-overflow
                           -Wno-stringop-overread)
  endif()
  if(ORV_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# Headers nearly every file of a kind includes; precompiled once per target in a fast build.
set(ORV_PCH_CORE <algorithm> <array> <cstddef> <cstdint> <cstring> <filesystem> <functional>
    <map> <memory> <optional> <set> <string> <string_view> <unordered_map> <utility> <vector>)
set(ORV_PCH_QT ${ORV_PCH_CORE} <QtWidgets>)
set(ORV_PCH_TEST <gtest/gtest.h> <gmock/gmock.h>)

# orv_fast_build(<target> <headers...>): precompiled headers (and, through CMAKE_UNITY_BUILD,
# unity batches) when ORV_FAST_BUILD is on.
function(orv_fast_build target)
  if(ORV_FAST_BUILD)
    target_precompile_headers(${target} PRIVATE ${ARGN})
  endif()
endfunction()

# orv_add_library(<target> [QT] [DEPS <targets...>])
# Sources: every .cpp/.h (and .ui/.qrc) directly in the calling folder.
function(orv_add_library target)
  cmake_parse_arguments(ARG "QT" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h"
       "${CMAKE_CURRENT_SOURCE_DIR}/*.ui" "${CMAKE_CURRENT_SOURCE_DIR}/*.qrc")
  if(NOT sources)
    set(sources "${CMAKE_SOURCE_DIR}/cmake/empty.cpp")
  endif()
  add_library(${target} STATIC ${sources})
  # Headers are included by folder: #include "image/Cdib.h"
  target_include_directories(${target} PUBLIC "${CMAKE_SOURCE_DIR}/src")
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  if(ARG_QT)
    target_link_libraries(${target} PUBLIC Qt6::Core Qt6::Gui Qt6::Widgets)
    orv_fast_build(${target} ${ORV_PCH_QT})
  else()
    set_property(GLOBAL APPEND PROPERTY ORV_CORE_LIBS ${target})
    # Core code is what the fuzzers explore: it carries their coverage hooks.
    if(ORV_FUZZERS)
      target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
    endif()
    orv_fast_build(${target} ${ORV_PCH_CORE})
  endif()
  orv_warnings(${target})
endfunction()

# orv_add_test(<subsystem> [QT] [DEPS <targets...>])
# One test executable per subsystem: every .cpp in tests/<subsystem>/.
# Qt tests get a QApplication on the offscreen platform through the shared test main.
function(orv_add_test subsystem)
  cmake_parse_arguments(ARG "QT" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  set(target ${subsystem}_tests)
  add_executable(${target} ${sources})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
  target_include_directories(${target} PRIVATE "${CMAKE_SOURCE_DIR}/tests")
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} orv_test_support GTest::gtest GTest::gmock)
  if(ARG_QT)
    target_link_libraries(${target} PRIVATE orv_test_main_qt Qt6::Test)
    orv_fast_build(${target} ${ORV_PCH_QT} ${ORV_PCH_TEST})
  else()
    target_link_libraries(${target} PRIVATE orv_test_main)
    orv_fast_build(${target} ${ORV_PCH_CORE} ${ORV_PCH_TEST})
  endif()
  orv_warnings(${target})
  set_target_properties(${target} PROPERTIES UNITY_BUILD OFF)
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY "${CMAKE_BINARY_DIR}/tests"
    PROPERTIES LABELS ${subsystem})
endfunction()

# orv_add_fuzzer(<name> <source> DEPS <targets...>): a libFuzzer target with its seed folder
# fuzz/corpus/<name>; the target orv_fuzzers builds them all.
function(orv_add_fuzzer name source)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  add_executable(${name} ${source})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer-no-link)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  orv_warnings(${name})
  if(NOT TARGET orv_fuzzers)
    add_custom_target(orv_fuzzers)
  endif()
  add_dependencies(orv_fuzzers ${name})
endfunction()

# orv_add_x11_test(<name> <test target> <gtest filter> <label>)
# Runs some tests of a test program once more under a real X server, with a session bus of its own
# as a desktop gives it (without one the toolkit forks one off at the first window).
function(orv_add_x11_test name target filter label)
  find_program(ORV_XVFB_RUN xvfb-run)
  find_program(ORV_DBUS_RUN_SESSION dbus-run-session)
  if(NOT ORV_XVFB_RUN OR NOT ORV_DBUS_RUN_SESSION)
    return()
  endif()
  add_test(NAME ${name}
    COMMAND ${ORV_XVFB_RUN} -a -s "-screen 0 1024x768x24" ${ORV_DBUS_RUN_SESSION} --
            env QT_QPA_PLATFORM=xcb ASAN_OPTIONS=intercept_strndup=0 $<TARGET_FILE:${target}>
            --gtest_filter=${filter}
    WORKING_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
  set_tests_properties(${name} PROPERTIES LABELS ${label})
endfunction()
