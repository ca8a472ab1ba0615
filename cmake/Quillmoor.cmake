# qx_library(name dir...): one static library per folder, sources globbed so
# that adding a file needs no edit here.
function(qx_glob_sources out)
  set(files)
  foreach(dir ${ARGN})
    file(GLOB found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
    list(APPEND files ${found})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# windres reports no dependencies, so a script is rebuilt whenever anything
# beside it (included scripts, headers, pictures, pages) changes.
function(qx_rc_depends rc)
  get_filename_component(dir ${rc} DIRECTORY)
  if(NOT dir)
    set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  file(GLOB_RECURSE deps CONFIGURE_DEPENDS ${dir}/*.rc ${dir}/*.h ${dir}/*.inc ${dir}/*.bmp
       ${dir}/*.ico ${dir}/*.cur ${dir}/*.avi ${dir}/*.htm* ${dir}/*.txt ${dir}/*.exe ${dir}/*.bin)
  set(deps ${deps} ${PROJECT_SOURCE_DIR}/res/resource.h)
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS "${deps}")
endfunction()

# Resource-only DLL from one .rc script: no code, no entry point.
function(qx_resource_dll name rc)
  add_library(${name} SHARED ${rc})
  qx_rc_depends(${CMAKE_CURRENT_SOURCE_DIR}/${rc})
  set_target_properties(${name} PROPERTIES PREFIX "" LINKER_LANGUAGE C)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/res)
  target_link_options(${name} PRIVATE -nostdlib -Wl,-e,0 -Wl,--no-insert-timestamp)
endfunction()

# qx_test(name sources... LIBS libs...): one GoogleTest program per library.
function(qx_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE qx_testmain ${T_LIBS})
  add_test(NAME ${name}
           COMMAND ${CMAKE_COMMAND} -DQX_EMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}
                   -DQX_PROGRAM=$<TARGET_FILE:${name}> -P ${PROJECT_SOURCE_DIR}/cmake/GTestCheck.cmake)
  set_tests_properties(${name} PROPERTIES TIMEOUT 600)
endfunction()
