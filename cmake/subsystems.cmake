# One static library per source folder, named cl_<folder with / as _>, made from
# every .cpp in the folder (not recursive). Headers are included as
# "<folder>/<file>.h" from src/.

function(cutline_target_name out folder)
  string(REPLACE "/" "_" name "${folder}")
  set(${out} "cl_${name}" PARENT_SCOPE)
endfunction()

function(cutline_library folder deps)
  cutline_target_name(target "${folder}")
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${folder}/*.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${folder}/*.h)
  set(dep_targets)
  foreach(dep IN LISTS deps)
    cutline_target_name(dep_target "${dep}")
    list(APPEND dep_targets ${dep_target})
  endforeach()
  if(sources)
    add_library(${target} STATIC ${sources} ${headers})
    # Automoc reruns only when a file it scanned before changes: a list of the folder's
    # files, rewritten when a file is added or removed, makes a new screen's header moc'd
    # in an existing build folder too.
    set(file_list ${CMAKE_BINARY_DIR}/autogen_inputs/${target}.txt)
    file(CONFIGURE OUTPUT ${file_list} CONTENT "${sources};${headers}")
    set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file_list})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${target} PUBLIC ${dep_targets} ${ARGN})
    target_compile_options(${target} PRIVATE -Wall -Wextra)
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${target} INTERFACE ${dep_targets} ${ARGN})
  endif()
endfunction()

function(cutline_link folder)
  cutline_target_name(target "${folder}")
  get_target_property(kind ${target} TYPE)
  if(kind STREQUAL "INTERFACE_LIBRARY")
    target_link_libraries(${target} INTERFACE ${ARGN})
  else()
    target_link_libraries(${target} PUBLIC ${ARGN})
  endif()
endfunction()

function(cutline_include folder)
  cutline_target_name(target "${folder}")
  get_target_property(kind ${target} TYPE)
  if(kind STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${ARGN})
  else()
    target_include_directories(${target} PUBLIC ${ARGN})
  endif()
endfunction()

# One GoogleTest binary per test folder: tests/<folder>/*.cpp -> test_<folder>,
# linked with the library of the same folder and the shared test support.
function(cutline_tests folder)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp)
  if(NOT sources)
    return()
  endif()
  string(REPLACE "/" "_" name "${folder}")
  cutline_target_name(lib "${folder}")
  add_executable(test_${name} ${sources})
  target_link_libraries(test_${name} PRIVATE ${lib} cutline_testsupport ${ARGN})
  gtest_discover_tests(test_${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "CUTLINE_FIXTURES=${CMAKE_SOURCE_DIR}/tests/fixtures")
endfunction()
