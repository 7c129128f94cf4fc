# Installs the build into PREFIX and checks what a desktop and a user look for:
# both programs (which must run from there), the icon in every size it claims, a
# desktop entry that desktop-file-validate accepts, the manual pages, and the
# clerk's guide with the example workbooks.
#   cmake -DBUILD_DIR=... -DPREFIX=... -DDESKTOP_FILE_VALIDATE=... -P check_install_tree.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

set(expected
  bin/tuvo
  bin/tuvo-cli
  share/applications/tuvo.desktop
  share/icons/hicolor/scalable/apps/tuvo.svg
  share/man/man1/tuvo.1
  share/man/man1/tuvo-cli.1
  share/doc/tuvo/使用说明.md
  share/doc/tuvo/screenshots/dialog.png
  share/doc/tuvo/screenshots/problem-list.png
  share/doc/tuvo/screenshots/success-advice.png
  share/doc/tuvo/screenshots/batch-result.png
  share/doc/tuvo/examples/vat-invoices.xlsx
  share/doc/tuvo/examples/freight-invoices.xlsx
  share/doc/tuvo/examples/vehicle-invoices.xlsx)
foreach(file ${expected})
  if(NOT EXISTS ${PREFIX}/${file})
    message(FATAL_ERROR "not installed: ${PREFIX}/${file}")
  endif()
endforeach()

# Each PNG icon is as large as the folder it stands in says (width and height
# are the big-endian words at bytes 16 and 20 of the file).
foreach(size 16 32 48 256)
  set(icon ${PREFIX}/share/icons/hicolor/${size}x${size}/apps/tuvo.png)
  if(NOT EXISTS ${icon})
    message(FATAL_ERROR "not installed: ${icon}")
  endif()
  file(READ ${icon} header LIMIT 24 HEX)
  string(SUBSTRING "${header}" 0 16 signature)
  string(SUBSTRING "${header}" 32 8 width_hex)
  string(SUBSTRING "${header}" 40 8 height_hex)
  math(EXPR width "0x${width_hex}")
  math(EXPR height "0x${height_hex}")
  if(NOT signature STREQUAL "89504e470d0a1a0a" OR NOT width EQUAL size OR NOT height EQUAL size)
    message(FATAL_ERROR "${icon} is ${width}x${height} (signature ${signature}), not a ${size}x${size} PNG")
  endif()
endforeach()

foreach(program tuvo tuvo-cli)
  execute_process(COMMAND ${PREFIX}/bin/${program} --version
                  OUTPUT_VARIABLE version RESULT_VARIABLE result)
  if(NOT result EQUAL 0 OR NOT version MATCHES "1\\.0\\.0\\.1\n$")
    message(FATAL_ERROR "the installed ${program} --version gave ${result}: ${version}")
  endif()
endforeach()

if(NOT DESKTOP_FILE_VALIDATE)
  message(FATAL_ERROR "desktop-file-validate not found (scripts/setup test installs desktop-file-utils)")
endif()
execute_process(COMMAND ${DESKTOP_FILE_VALIDATE} ${PREFIX}/share/applications/tuvo.desktop
                OUTPUT_VARIABLE complaints ERROR_VARIABLE complaints RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT complaints STREQUAL "")
  message(FATAL_ERROR "desktop-file-validate rejects the desktop entry:\n${complaints}")
endif()
file(STRINGS ${PREFIX}/share/applications/tuvo.desktop entry ENCODING UTF-8)
# The window takes the first file it is opened with ("打开方式", %F) and is
# offered for .xlsx, .xlsm, .xls and .ods (a whole line, read as text: CMake
# lists split at ";").
file(READ ${PREFIX}/share/applications/tuvo.desktop entry_text)
string(FIND "${entry_text}" "\nMimeType=application/vnd.openxmlformats-officedocument.spreadsheetml.sheet;application/vnd.ms-excel.sheet.macroEnabled.12;application/vnd.ms-excel;application/vnd.oasis.opendocument.spreadsheet;\n" found)
if(found EQUAL -1)
  message(FATAL_ERROR "the desktop entry does not declare the workbook types")
endif()
foreach(line "Exec=tuvo %F" "Icon=tuvo" "Name[zh_CN]=发票文件转换工具")
  list(FIND entry "${line}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "the desktop entry lacks \"${line}\"")
  endif()
endforeach()
file(REMOVE_RECURSE ${PREFIX})
