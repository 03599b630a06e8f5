# Fails when an include runs against the layout: the foundation (lib/, config/)
# includes only itself, the shell back end and each feature only the foundation
# and themselves, and app/ everything but the back end, which it reaches
# through the shell interface.
#   cmake -DSRC=<native/src> -P check_layout.cmake

cmake_policy(VERSION 3.25)

function(subsystem_of path out)
  if(path MATCHES "^lib/shell/gtk/")
    set(${out} shell_gtk PARENT_SCOPE)
  elseif(path MATCHES "^(lib|config)/")
    set(${out} foundation PARENT_SCOPE)
  elseif(path MATCHES "^ssh/")
    set(${out} ssh PARENT_SCOPE)
  elseif(path MATCHES "^digital_human/")
    set(${out} engine PARENT_SCOPE)
  else()
    set(${out} app PARENT_SCOPE)  # app/ and main.cpp
  endif()
endfunction()

set(allowed_foundation foundation)
set(allowed_shell_gtk foundation shell_gtk)
set(allowed_ssh foundation ssh)
set(allowed_engine foundation engine)
set(allowed_app foundation ssh engine app)

file(GLOB_RECURSE sources RELATIVE "${SRC}" "${SRC}/*.h" "${SRC}/*.cpp")
set(faults "")
foreach(source IN LISTS sources)
  subsystem_of("${source}" from)
  get_filename_component(dir "${SRC}/${source}" DIRECTORY)
  file(STRINGS "${SRC}/${source}" lines REGEX "^#include \"")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" name "${line}")
    if(EXISTS "${dir}/${name}")
      get_filename_component(target "${dir}/${name}" ABSOLUTE)
    elseif(EXISTS "${SRC}/${name}")
      get_filename_component(target "${SRC}/${name}" ABSOLUTE)
    else()
      continue()  # generated at build time
    endif()
    file(RELATIVE_PATH target "${SRC}" "${target}")
    subsystem_of("${target}" to)
    if(NOT to IN_LIST allowed_${from})
      string(APPEND faults "\n  ${source} (${from}) includes ${target} (${to})")
    endif()
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "includes against the layout:${faults}")
endif()
