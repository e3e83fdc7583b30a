# The program icon: one SVG in the tree, rendered at build time into the PNG sizes that the Linux
# program embeds, the hicolor theme receives and the Windows icon (the program's and the
# installer's) is assembled from.
include_guard(GLOBAL)
find_program(TREVASC_RSVG_CONVERT rsvg-convert REQUIRED)

set(TREVASC_ICON_SVG ${PROJECT_SOURCE_DIR}/resources/icon/trevasc.svg)
set(TREVASC_ICON_SIZES 16 24 32 48 256)
set(TREVASC_ICON_DIR ${PROJECT_BINARY_DIR}/icon)
set(TREVASC_ICON_PNGS "")
foreach(size ${TREVASC_ICON_SIZES})
  set(png ${TREVASC_ICON_DIR}/trevasc-${size}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TREVASC_ICON_DIR}
    COMMAND ${TREVASC_RSVG_CONVERT} --width ${size} --height ${size} --format png
            --output ${png} ${TREVASC_ICON_SVG}
    DEPENDS ${TREVASC_ICON_SVG}
    VERBATIM)
  list(APPEND TREVASC_ICON_PNGS ${png})
endforeach()
set(TREVASC_ICON_FILES ${TREVASC_ICON_PNGS})

# trevasc_append_window_icon_qrc(VAR): appends to VAR the Qt resource file lines of the window
# icon's pictures: those up to 48 pixels, the largest that Qt hands the window manager.
function(trevasc_append_window_icon_qrc var)
  set(text "${${var}}")
  foreach(size ${TREVASC_ICON_SIZES})
    if(size LESS_EQUAL 48)
      string(APPEND text "    <file alias=\"icon/trevasc-${size}.png\">${TREVASC_ICON_DIR}/trevasc-${size}.png</file>\n")
    endif()
  endforeach()
  set(${var} "${text}" PARENT_SCOPE)
endfunction()
if(WIN32)
  # icoutils' icotool writes each entry as asked: the sizes below 256 px as 32-bit bitmaps with
  # alpha, the 256 px one stored as the PNG itself (--raw). ImageMagick's ICO writer chose the
  # format of each entry itself, and a Debian 12 update turned its 256 px entry into a bitmap.
  find_program(TREVASC_ICOTOOL icotool)
  if(NOT TREVASC_ICOTOOL)
    message(FATAL_ERROR "icotool (package icoutils) is missing: it builds the program icon; "
                        "scripts/install-deps windows installs it")
  endif()
  set(TREVASC_ICON_ICO ${TREVASC_ICON_DIR}/Trevasc.ico)
  set(bitmaps ${TREVASC_ICON_PNGS})
  list(FILTER bitmaps EXCLUDE REGEX "-256\\.png$")
  add_custom_command(OUTPUT ${TREVASC_ICON_ICO}
    COMMAND ${TREVASC_ICOTOOL} --create --bit-depth=32 --output=${TREVASC_ICON_ICO} ${bitmaps}
            --raw=${TREVASC_ICON_DIR}/trevasc-256.png
    DEPENDS ${TREVASC_ICON_PNGS}
    COMMENT "Building the program icon"
    VERBATIM)
  list(APPEND TREVASC_ICON_FILES ${TREVASC_ICON_ICO})
endif()
# Custom command outputs are seen only in this folder: the folders that use the pictures depend
# on this target.
add_custom_target(trevasc_icon_pngs DEPENDS ${TREVASC_ICON_FILES})
