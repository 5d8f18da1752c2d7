# klv_area(NAME [SHARED_HOST] [DEPS area...] [LIBS lib...] [TEST_LIBS lib...])
# Declares the OBJECT library NAME from the *.cc files of the current folder
# (tests and fuzz targets excluded) and, when the folder has *_test.cc
# files, the test executable NAME_tests. The tests link NAME and its DEPS
# directly, or with SHARED_HOST the shared host library qxhost instead (for
# tests that load plug-ins, which must share the host's one copy of its
# state).
function(klv_area name)
  cmake_parse_arguments(A "SHARED_HOST" "" "DEPS;LIBS;TEST_LIBS" ${ARGN})
  file(GLOB _all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cc)
  set(_src "")
  set(_tests "")
  foreach(f IN LISTS _all)
    if(f MATCHES "_test\\.cc$")
      list(APPEND _tests ${f})
    elseif(NOT f MATCHES "_fuzz\\.cc$")
      list(APPEND _src ${f})
    endif()
  endforeach()
  if(NOT _src)
    # An area without sources yet still provides an (empty) object library.
    file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cc "")
    set(_src ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cc)
  endif()
  add_library(${name} OBJECT ${_src})
  # Other folders' headers are included by their path from the top of the
  # tree ("host/tables/gl_tables.h", "samples/generator.h"); a folder's own
  # by bare name.
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/host/include ${CMAKE_SOURCE_DIR}
                                     PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_DEPS} ${A_LIBS})
  if(_tests)
    if(A_SHARED_HOST)
      klv_add_test(${name}_tests SOURCES ${_tests} LIBS qxhost ${A_LIBS} ${A_TEST_LIBS})
      target_include_directories(${name}_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
    else()
      klv_add_test(${name}_tests SOURCES ${_tests}
                   LIBS ${name} ${A_DEPS} ${A_LIBS} ${A_TEST_LIBS})
      target_include_directories(${name}_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
    endif()
  endif()
endfunction()
