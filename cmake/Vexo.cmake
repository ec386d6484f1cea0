# One static library per namespace directory under src/, sources found by glob so that
# adding a file needs no edit here.
function(vexo_library ns)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${PROJECT_SOURCE_DIR}/src/${ns}/*.cpp)
  get_property(parts GLOBAL PROPERTY VEXO_PART_SOURCES)
  if(sources AND parts)
    list(REMOVE_ITEM sources ${parts})
  endif()
  set(target vexo_${ns})
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    set(scope PUBLIC)
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    set(scope INTERFACE)
  endif()
  if(ARGN)
    target_link_libraries(${target} ${scope} ${ARGN})
  endif()
endfunction()

# Some files of a namespace directory as a library of their own, in a lower layer than the
# rest of the namespace (scripts/check-layers.py knows where): vexo_library(ns) leaves them
# out. Arguments: the library's name, SOURCES relative to src/, LINKS.
function(vexo_library_part name)
  cmake_parse_arguments(PART "" "" "SOURCES;LINKS" ${ARGN})
  list(TRANSFORM PART_SOURCES PREPEND ${PROJECT_SOURCE_DIR}/src/)
  set_property(GLOBAL APPEND PROPERTY VEXO_PART_SOURCES ${PART_SOURCES})
  set(target vexo_${name})
  add_library(${target} STATIC ${PART_SOURCES})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  if(PART_LINKS)
    target_link_libraries(${target} PUBLIC ${PART_LINKS})
  endif()
endfunction()

# A header-only home (an INTERFACE library) for the small types of a layer that lower layers
# may include; the headers stay in their namespace's folder.
function(vexo_headers name)
  set(target vexo_${name})
  add_library(${target} INTERFACE)
  target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR}/src)
  if(ARGN)
    target_link_libraries(${target} INTERFACE ${ARGN})
  endif()
endfunction()

# One test executable per namespace directory under tests/.
function(vexo_test ns)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${PROJECT_SOURCE_DIR}/tests/${ns}/*.cpp)
  if(NOT sources)
    return()
  endif()
  set(target test_${ns})
  add_executable(${target} ${sources})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${target} PRIVATE vexo_${ns} vexo_testsupport GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${target}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}/tests/${ns}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "VEXO_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/${ns}/data")
endfunction()
