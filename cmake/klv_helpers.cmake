# klv_use_test_pch(TARGET): TARGET's files are compiled with the test
# framework's precompiled header (they include it themselves as well).
function(klv_use_test_pch name)
  target_precompile_headers(${name} REUSE_FROM klv_test_pch)
  # Test programs' own code is compiled without optimisation in every build:
  # the product code they exercise comes from the product's libraries, built
  # as the build kind says, and optimising the test files (large functions
  # of assertions) cost about half of each build's processor time. The
  # shared header is compiled the same way, since a precompiled header serves
  # only files compiled with the same optimisation.
  target_compile_options(${name} PRIVATE -O0)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC 12 takes the standard library's own inlined string copies, read
    # from a precompiled header, for the test file's code and reports them
    # as out of bounds; the product's files keep the warning.
    target_compile_options(${name} PRIVATE -fpch-preprocess -Wno-array-bounds
                           -Wno-stringop-overflow -Wno-stringop-overread -Wno-restrict)
  endif()
endfunction()

# klv_add_test(NAME SOURCES src... [LIBS lib...])
# Builds one GoogleTest executable and registers each of its test suites
# with CTest, as a test named <program>.<suite> (cmake/klv_test_suites.cmake,
# run when the program is linked): a suite runs in one process, as the
# framework runs it, so a suite's shared set-up (a sample installation
# written once) is made once for its tests, not once per test.
#
# COST (optional) is the seconds each of its tests takes in the sanitizer
# build; a suite's CTest COST is that times its tests: a run without
# timings of an earlier one (a fresh clone) starts the slowest suites first
# instead of last, so that no core waits alone for one long suite at the end.
#
# TEST_FILTER (optional) is a negative gtest filter that leaves tests out of
# the suites CTest runs ("-Suite.*" leaves a suite out: one that a case of
# its own runs, with the setting it needs).
#
# The test framework's headers are compiled once per build tree, by
# klv_test_pch, and every test program reuses that precompiled header:
# parsing them again in each of some 170 test files cost more processor
# time than any source file of the product.
add_library(klv_test_pch OBJECT ${CMAKE_CURRENT_LIST_DIR}/test_pch.cc)
target_link_libraries(klv_test_pch PRIVATE GTest::gtest GTest::gmock)
target_precompile_headers(klv_test_pch PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
# Compiled as the test programs are (position-independent executable code),
# since a precompiled header serves only files compiled the same way.
set_target_properties(klv_test_pch PROPERTIES POSITION_INDEPENDENT_CODE OFF)
target_compile_options(klv_test_pch PRIVATE -fPIE -O0)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # Lets a compiler cache hash the header's use instead of refusing the file.
  target_compile_options(klv_test_pch PRIVATE -fpch-preprocess)
endif()

set(KLV_TEST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/klv_test_suites.cmake)

function(klv_add_test name)
  cmake_parse_arguments(T "" "TEST_FILTER;COST" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  klv_use_test_pch(${name})
  # The test files of a program are compiled together, up to 16 to a
  # translation unit: each test file is small next to the host, template and
  # framework headers it includes, which are then read once per batch
  # instead of once per file (8 test files of one view: 29 s on one core,
  # 7 s as one unit). Names private to a test file must therefore differ
  # between the files of one program.
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # A fixture in an anonymous namespace is no longer in the main file of
    # its unit, which GCC would report for each test derived from it.
    target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
  endif()
  # Tests include the test plug-ins and sample writers by their path from
  # the top of the tree ("tests/plugins/qxtest/qxtest_view.h").
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE
    KLV_PLUGIN_DIR="${CMAKE_LIBRARY_OUTPUT_DIRECTORY}"
    KLV_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  if(NOT T_COST)
    set(T_COST 0)
  endif()
  set(_suites "${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake")
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} "-DTEST_EXECUTABLE=$<TARGET_FILE:${name}>"
            "-DCTEST_FILE=${_suites}" "-DTEST_FILTER=${T_TEST_FILTER}" "-DCOST=${T_COST}"
            "-DENVIRONMENT=KLV_RESOURCES=${CMAKE_SOURCE_DIR}/resources"
            "-DWORKING_DIRECTORY=${CMAKE_CURRENT_BINARY_DIR}"
            -P "${KLV_TEST_SUITES_SCRIPT}"
    BYPRODUCTS "${_suites}" VERBATIM)
  # A program not built yet shows as one failing test instead of none.
  set(_include "${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake")
  file(WRITE "${_include}"
    "if(EXISTS [==[${_suites}]==])\n"
    "  include([==[${_suites}]==])\n"
    "else()\n"
    "  add_test(${name}_NOT_BUILT ${name}_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${_include}")
endfunction()

# klv_unity(TARGETS target... [BY_FOLDER target...] [APART file...]): the
# product files of each target are compiled together, up to 8 to a
# translation unit, as the test programs' files are: the host, template and
# standard headers every file includes are then read once per batch
# (host_db alone: 30 s of processor time file by file, 15 s in batches).
# Names private to a file (anonymous namespace, static) must therefore
# differ between the files of such a target; a clash fails the build naming
# both definitions. The files of a BY_FOLDER target are batched by their
# folder instead, one unit a folder: the generator's rooms, whose files
# bring their room's helpers into scope with a using-directive that would
# reach the next room's files in a shared unit. The files APART (paths from
# the top of the tree) are compiled on their own: a private name of theirs
# is also another file's.
function(klv_unity)
  cmake_parse_arguments(U "" "" "TARGETS;BY_FOLDER;APART" ${ARGN})
  foreach(_target IN LISTS U_TARGETS)
    set_target_properties(${_target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  endforeach()
  foreach(_target IN LISTS U_TARGETS U_BY_FOLDER)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      # A file's private type used by a member of a class the file defines
      # is no longer in the main file of its unit, which GCC would report.
      target_compile_options(${_target} PRIVATE -Wno-subobject-linkage)
    endif()
  endforeach()
  foreach(_target IN LISTS U_BY_FOLDER)
    set_target_properties(${_target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
    get_target_property(_dir ${_target} SOURCE_DIR)
    get_target_property(_sources ${_target} SOURCES)
    foreach(_source IN LISTS _sources)
      cmake_path(ABSOLUTE_PATH _source BASE_DIRECTORY ${_dir})
      cmake_path(RELATIVE_PATH _source BASE_DIRECTORY ${_dir} OUTPUT_VARIABLE _relative)
      cmake_path(GET _relative PARENT_PATH _folder)
      set_source_files_properties(${_source} TARGET_DIRECTORY ${_target}
                                  PROPERTIES UNITY_GROUP "folder_${_folder}")
    endforeach()
  endforeach()
  foreach(_file IN LISTS U_APART)
    set_source_files_properties(${CMAKE_SOURCE_DIR}/${_file} TARGET_DIRECTORY ${U_TARGETS}
                                PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
endfunction()

# klv_add_view_plugin(NAME SOURCES src... [LIBS lib...])
# Builds one view plug-in as a MODULE that exports only its entry points
# (identifyEntry, rotoEntry and, where present, the BLOCKLIB_ calls).
function(klv_add_view_plugin name)
  cmake_parse_arguments(P "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} MODULE ${P_SOURCES})
  set_target_properties(${name} PROPERTIES
    PREFIX "lib" CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_link_libraries(${name} PRIVATE qxtemplate qxhost ${P_LIBS})
  target_link_options(${name} PRIVATE ${KLV_NO_UNDEFINED} -Wl,--exclude-libs,ALL
                      -Wl,--version-script=${CMAKE_SOURCE_DIR}/cmake/plugin_exports.map)
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS
               ${CMAKE_SOURCE_DIR}/cmake/plugin_exports.map)
endfunction()

# klv_design_view(NAME)
# A view plug-in whose folder holds its whole code: every *.cc of the
# current folder goes into the plug-in lib<NAME>.so, and the *_test.cc files
# build NAME_tests from the same sources except NAME.cc, the file with the
# exported entry points. Both link the design library qxdesign.
function(klv_design_view name)
  file(GLOB _all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cc)
  set(_src ${_all})
  list(FILTER _src EXCLUDE REGEX "_test\\.cc$")
  set(_tests ${_all})
  list(FILTER _tests INCLUDE REGEX "_test\\.cc$")
  set(_lib ${_src})
  list(FILTER _lib EXCLUDE REGEX "/${name}\\.cc$")
  # The view's code is compiled once, as the plug-in needs it (position
  # independent, hidden symbols), and linked into both the plug-in and the
  # test program.
  add_library(${name}_code OBJECT ${_lib})
  set_target_properties(${name}_code PROPERTIES POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_link_libraries(${name}_code PRIVATE qxdesign qxtemplate qxhost)
  target_include_directories(${name}_code PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  klv_add_view_plugin(${name} SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/${name}.cc
                      $<TARGET_OBJECTS:${name}_code> LIBS qxdesign)
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  klv_add_test(${name}_tests SOURCES ${_tests} $<TARGET_OBJECTS:${name}_code>
               LIBS qxdesign qxtemplate qxhost)
  target_include_directories(${name}_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
endfunction()
