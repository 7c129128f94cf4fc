# tuvo_library_soname(VAR LIBRARY_FILE): the SONAME of a shared library file
# (such as libzip.so.4 for /usr/lib/x86_64-linux-gnu/libzip.so), the name
# under which the programs load it when first needed (src/platform/library_calls.h).
function(tuvo_library_soname var file)
  get_filename_component(real "${file}" REALPATH)
  find_program(TUVO_OBJDUMP NAMES objdump REQUIRED)
  execute_process(COMMAND ${TUVO_OBJDUMP} -p "${real}" OUTPUT_VARIABLE dump RESULT_VARIABLE failed)
  if(failed OR NOT dump MATCHES "SONAME +([^\n ]+)")
    message(FATAL_ERROR "no SONAME found in ${real}")
  endif()
  set(${var} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()

# tuvo_load_on_first_use(TARGET PKG_PREFIX SONAME_DEFINITION): TARGET compiles
# against the pkg-config package found as PkgConfig::PKG_PREFIX and, except on
# Windows (where it is linked statically), loads it when first needed instead
# of linking it: SONAME_DEFINITION="its SONAME" is defined for TARGET.
function(tuvo_load_on_first_use target prefix definition)
  if(WIN32)
    target_link_libraries(${target} PUBLIC PkgConfig::${prefix})
    return()
  endif()
  set(file "")
  foreach(library IN LISTS ${prefix}_LINK_LIBRARIES)
    if(library MATCHES "\\.so$")
      set(file "${library}")
      break()
    endif()
  endforeach()
  if(NOT file)
    message(FATAL_ERROR "no shared library found for ${prefix}: ${${prefix}_LINK_LIBRARIES}")
  endif()
  tuvo_library_soname(soname "${file}")
  target_include_directories(${target} SYSTEM PUBLIC ${${prefix}_INCLUDE_DIRS})
  target_compile_definitions(${target} PRIVATE ${definition}="${soname}")
  target_link_libraries(${target} PRIVATE ${CMAKE_DL_LIBS})
endfunction()
