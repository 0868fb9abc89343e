# Shared compile settings for our own targets.
function(tessaly_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
endfunction()

# Sources of a folder, recursively; new files are picked up at build time.
function(tessaly_glob_sources out dir)
  file(GLOB_RECURSE _src CONFIGURE_DEPENDS
    ${dir}/*.cpp ${dir}/*.c ${dir}/*.h ${dir}/*.hpp)
  set(${out} ${_src} PARENT_SCOPE)
endfunction()
