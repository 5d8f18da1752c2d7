# klv_add_test(NAME SOURCES src... [LIBS lib...])
# Builds one GoogleTest executable and registers each of its tests with CTest.
function(klv_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    KLV_PLUGIN_DIR="${CMAKE_LIBRARY_OUTPUT_DIRECTORY}"
    KLV_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "KLV_RESOURCES=${CMAKE_SOURCE_DIR}/resources")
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
  target_link_options(${name} PRIVATE -Wl,--no-undefined -Wl,--exclude-libs,ALL)
endfunction()
