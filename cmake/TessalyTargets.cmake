# Shared compile settings for our own targets.
function(tessaly_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
endfunction()

# Sources of a folder, recursively; new files are picked up at build time. The list stays
# empty while the folder has headers only, so a target is not made before it has code.
function(tessaly_glob_sources out dir)
  file(GLOB_RECURSE _code CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
  if(_code)
    file(GLOB_RECURSE _headers CONFIGURE_DEPENDS ${dir}/*.h ${dir}/*.hpp)
    set(${out} ${_code} ${_headers} PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()
