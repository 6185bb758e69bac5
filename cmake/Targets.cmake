# Shared compile settings and helpers for every target of the project.

set(LUMENSTACK_WARNING_FLAGS
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -Wnon-virtual-dtor
  -Wold-style-cast -Wcast-align -Woverloaded-virtual -Wnull-dereference -Wdouble-promotion
  -Wimplicit-fallthrough)
if(LUMENSTACK_WARNINGS_AS_ERRORS)
  list(APPEND LUMENSTACK_WARNING_FLAGS -Werror)
endif()

if(LUMENSTACK_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()

if(LUMENSTACK_FUZZ)
  # Every library is instrumented for coverage-guided fuzzing; the libFuzzer driver is linked only into
  # the fuzz targets (lumenstack_fuzz_target in tests/fuzz). -O1 keeps debug builds fast enough to fuzz.
  add_compile_options(-O1 -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()

if(WIN32)
  # Windows 10 APIs (PROC_THREAD_ATTRIBUTE_HANDLE_LIST, AddDllDirectory) and Unicode Win32 calls.
  add_compile_definitions(_WIN32_WINNT=0x0A00 WINVER=0x0A00 UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX)
  # Reproducible executables: no link time in the PE header, so the same source and settings give the
  # same bytes (the header checksum follows) in any build directory.
  add_link_options(-Wl,--no-insert-timestamp)
  # No COFF symbol table after the sections: the file then ends on a section boundary, a signature is
  # appended without padding, and removing it gives back the unsigned bytes exactly.
  add_link_options($<$<NOT:$<CONFIG:Debug>>:-s>)
endif()

# Our own code: high warning level.
function(lumenstack_strict target)
  target_compile_options(${target} PRIVATE ${LUMENSTACK_WARNING_FLAGS})
endfunction()

# A program of the product or a stand-in. The installed package names every program with ".exe" on
# both targets, so the Linux twin uses the same file names. Programs that enter through wmain pass
# WMAIN, which mingw links with -municode.
function(lumenstack_program target)
  cmake_parse_arguments(P "WMAIN" "" "" ${ARGN})
  lumenstack_strict(${target})
  set_target_properties(${target} PROPERTIES SUFFIX ".exe")
  if(WIN32 AND P_WMAIN)
    target_link_options(${target} PRIVATE -municode)
  endif()
endfunction()

# Sources of a directory tree, with per-OS files chosen by name: foo_windows.cpp on Windows,
# foo_posix.cpp elsewhere.
function(lumenstack_collect_sources out_var)
  file(GLOB_RECURSE all CONFIGURE_DEPENDS ${ARGN})
  set(chosen)
  foreach(f IN LISTS all)
    if(f MATCHES "_windows\\.cpp$" AND NOT WIN32)
      continue()
    endif()
    if(f MATCHES "_posix\\.cpp$" AND WIN32)
      continue()
    endif()
    list(APPEND chosen ${f})
  endforeach()
  set(${out_var} ${chosen} PARENT_SCOPE)
endfunction()

# Adds every subdirectory of dir that has a CMakeLists.txt, so areas can be added without editing here.
function(lumenstack_add_areas dir)
  file(GLOB areas LIST_DIRECTORIES true ${dir}/*)
  foreach(area IN LISTS areas)
    if(EXISTS ${area}/CMakeLists.txt)
      add_subdirectory(${area})
    endif()
  endforeach()
endfunction()

