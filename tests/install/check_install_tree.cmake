# Installs the build into PREFIX and checks that the program, the icon in every
# size and the desktop entry are where desktops look for them.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
set(expected
  bin/tuvo
  share/applications/tuvo.desktop
  share/icons/hicolor/scalable/apps/tuvo.svg
  share/icons/hicolor/16x16/apps/tuvo.png
  share/icons/hicolor/32x32/apps/tuvo.png
  share/icons/hicolor/48x48/apps/tuvo.png
  share/icons/hicolor/256x256/apps/tuvo.png)
foreach(file ${expected})
  if(NOT EXISTS ${PREFIX}/${file})
    message(FATAL_ERROR "not installed: ${PREFIX}/${file}")
  endif()
endforeach()
execute_process(COMMAND ${PREFIX}/bin/tuvo --version OUTPUT_VARIABLE version RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT version STREQUAL "1.0.0.1\n")
  message(FATAL_ERROR "the installed tuvo --version gave ${result}: ${version}")
endif()
file(STRINGS ${PREFIX}/share/applications/tuvo.desktop entry)
foreach(line "Type=Application" "Exec=tuvo" "Icon=tuvo")
  list(FIND entry "${line}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "the desktop entry lacks \"${line}\"")
  endif()
endforeach()
file(REMOVE_RECURSE ${PREFIX})
