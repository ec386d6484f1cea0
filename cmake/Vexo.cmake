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

# The test sources of a namespace as a few files that each include some of them (a unity
# build): the headers they share, GoogleTest's above all, are parsed and their inline code
# compiled once per batch instead of once per file, about half the work. The batches
# (VEXO_UNITY_BATCHES_<ns>, else 2) take the files in their sorted order, as runs of equal
# length, so the cases register and run in the order the separate files gave them. The names
# at file scope must differ from those of the files in the batch (the compiler names both
# files where they clash: rename the helper, or list the file in VEXO_UNITY_SKIP_<ns> to
# compile it on its own, in its place of the order). A batch includes its files by their
# names under tests/, the same text in every checkout, so the cache serves every checkout.
function(_vexo_unity_batches ns sources out)
  set(batches 2)
  if(DEFINED VEXO_UNITY_BATCHES_${ns})
    set(batches ${VEXO_UNITY_BATCHES_${ns}})
  endif()
  set(own "")
  foreach(name ${VEXO_UNITY_SKIP_${ns}})
    list(APPEND own ${PROJECT_SOURCE_DIR}/tests/${ns}/${name})
  endforeach()
  list(SORT sources)
  list(LENGTH sources count)
  list(LENGTH own owned)
  math(EXPR per "(${count} - ${owned} + ${batches} - 1) / ${batches}")
  if(per LESS 1)
    set(per 1)
  endif()
  set(result "")
  set(batch 0)
  set(text "")
  set(held 0)
  foreach(source ${sources} END)
    if(source STREQUAL "END" OR source IN_LIST own OR held EQUAL per)
      if(held GREATER 0)
        set(file ${PROJECT_BINARY_DIR}/unity/${ns}_${batch}.cpp)
        file(CONFIGURE OUTPUT ${file} CONTENT "${text}")
        list(APPEND result ${file})
        math(EXPR batch "${batch} + 1")
        set(text "")
        set(held 0)
      endif()
    endif()
    if(source STREQUAL "END")
      break()
    endif()
    if(source IN_LIST own)
      list(APPEND result ${source})
      continue()
    endif()
    file(RELATIVE_PATH name ${PROJECT_SOURCE_DIR}/tests ${source})
    string(APPEND text "#include \"${name}\"\n")
    math(EXPR held "${held} + 1")
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# One test executable per namespace directory under tests/. Its cases share one process, the
# CTest entry named after the program; the cases that VEXO_OWN_PROCESS_<ns> names (gtest
# patterns, for cases that need a process where nothing ran before them, or run long enough
# to be worth running beside the rest) get a process each, entries named after the case.
# Every process writes its results into test-results/, from which scripts/test-report.py lists
# each case by name.
function(vexo_test ns)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${PROJECT_SOURCE_DIR}/tests/${ns}/*.cpp)
  if(NOT sources)
    return()
  endif()
  set(target test_${ns})
  if(VEXO_UNITY)
    _vexo_unity_batches(${ns} "${sources}" sources)
  endif()
  add_executable(${target} ${sources})
  if(VEXO_UNITY)
    # A fixture in an anonymous namespace is no fault in a file that is compiled on its own,
    # which each of these is.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${target} PRIVATE vexo_${ns} vexo_testsupport GTest::gmock GTest::gtest_main)
  set(directory ${PROJECT_SOURCE_DIR}/tests/${ns})
  set(environment "VEXO_TEST_DATA=${directory}/data")
  set(results ${PROJECT_BINARY_DIR}/test-results)
  set(shared "*")
  set(own ${VEXO_OWN_PROCESS_${ns}})
  if(own)
    list(JOIN own ":" own)
    set(shared "-${own}")
    gtest_discover_tests(${target}
      TEST_FILTER ${own}
      WORKING_DIRECTORY ${directory}
      DISCOVERY_MODE PRE_TEST
      XML_OUTPUT_DIR ${results}/${target}
      PROPERTIES ENVIRONMENT "${environment}")
  endif()
  add_test(NAME ${target}
           COMMAND ${target} --gtest_filter=${shared}
                   --gtest_output=xml:${results}/${target}.xml
           WORKING_DIRECTORY ${directory})
  set_tests_properties(${target} PROPERTIES ENVIRONMENT "${environment}")
endfunction()

# What one link item stands for in the link graph: a library of the project by its name, an
# outside library as its file or its linker name; an outside target that is only an interface
# by what it links. Linker flags (-pthread) stand for nothing.
function(_vexo_link_item item out)
  set(result "")
  if(TARGET ${item})
    get_target_property(imported ${item} IMPORTED)
    get_target_property(type ${item} TYPE)
    if(NOT imported)
      set(result ${item})
    else()
      if(NOT type STREQUAL "INTERFACE_LIBRARY")
        set(result "$<TARGET_FILE:${item}>")
      endif()
      get_target_property(links ${item} INTERFACE_LINK_LIBRARIES)
      if(links)
        foreach(link ${links})
          _vexo_link_item(${link} inner)
          list(APPEND result ${inner})
        endforeach()
      endif()
    endif()
  elseif(NOT item MATCHES "^-" AND NOT item MATCHES "^\\$<")
    set(result ${item})
  endif()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# The file scripts/check-links.sh reads: a line per library of the directory, its name, its
# archive ("-" for a header-only one), a colon and what its target links directly.
function(vexo_write_link_graph file)
  get_property(targets DIRECTORY PROPERTY BUILDSYSTEM_TARGETS)
  set(lines "")
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "STATIC_LIBRARY")
      get_target_property(links ${target} LINK_LIBRARIES)
      set(archive "$<TARGET_FILE:${target}>")
    elseif(type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(links ${target} INTERFACE_LINK_LIBRARIES)
      set(archive "-")
    else()
      continue()
    endif()
    set(items "")
    if(links)
      foreach(link ${links})
        _vexo_link_item(${link} resolved)
        list(APPEND items ${resolved})
      endforeach()
    endif()
    list(REMOVE_DUPLICATES items)
    list(JOIN items " " text)
    string(APPEND lines "${target} ${archive}: ${text}\n")
  endforeach()
  file(GENERATE OUTPUT ${file} CONTENT "${lines}")
endfunction()
