# Compiler settings shared by every target of the project.

if(DELVOKA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# The fuzzing build: coverage for libFuzzer in every library, with both sanitizers; the
# fuzz targets add the fuzzer's own main when they link.
if(DELVOKA_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Our own code compiles without warnings; third-party headers are included as system headers.
function(delvoka_target_defaults target)
  if(MSVC)
    # Untried: no MSVC here. Sources are UTF-8 (the Croatian texts), exceptions as the
    # standard has them.
    target_compile_options(${target} PRIVATE /W4 /WX /permissive- /utf-8 /EHsc)
  else()
    # Not for the resource compiler, which takes only definitions and include folders.
    target_compile_options(${target} PRIVATE
      $<$<NOT:$<COMPILE_LANGUAGE:RC>>:-Wall -Wextra -Wpedantic -Werror -Wno-missing-field-initializers>)
  endif()
  # GCC 12 reports std::string assignments as overlapping copies at -O2 (a known false
  # positive of its -Wrestrict); the warning stays on for other compilers.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE $<$<NOT:$<COMPILE_LANGUAGE:RC>>:-Wno-restrict>)
  endif()
  if(WIN32)
    # <windows.h> without its min and max macros and without the rarely used headers;
    # Windows 10 declarations, each used only where the system offers it.
    target_compile_definitions(${target} PRIVATE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00 UNICODE _UNICODE)
  endif()
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
endfunction()
