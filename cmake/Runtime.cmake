# Programs made of several modules share MinGW's runtime DLLs (an exception
# thrown in one module is only caught in another with the shared runtime), so
# they are copied beside the programs.
set(QX_RUNTIME_DLLS)
foreach(dll libstdc++-6.dll libgcc_s_dw2-1.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                  OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT EXISTS "${path}")
    set(path /usr/${QX_TRIPLE}/lib/${dll})
  endif()
  if(EXISTS "${path}")
    list(APPEND QX_RUNTIME_DLLS ${path})
  endif()
endforeach()
file(MAKE_DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
file(COPY ${QX_RUNTIME_DLLS} DESTINATION ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
