# Shared build rules. Each subsystem folder is one static library made of every .cpp in it,
# so that adding a file never means editing a list another developer also edits.

function(orv_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(ORV_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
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
  else()
    set_property(GLOBAL APPEND PROPERTY ORV_CORE_LIBS ${target})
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
  else()
    target_link_libraries(${target} PRIVATE orv_test_main)
  endif()
  orv_warnings(${target})
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY "${CMAKE_BINARY_DIR}/tests"
    PROPERTIES LABELS ${subsystem})
endfunction()

# orv_add_fuzzer(<name> <source> DEPS <targets...>): a libFuzzer target with its seed folder
# fuzz/corpus/<name>.
function(orv_add_fuzzer name source)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  add_executable(${name} ${source})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  orv_warnings(${name})
endfunction()
