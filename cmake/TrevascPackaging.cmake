# Installation and packages from one set of install rules: `cmake --install` (prefix and DESTDIR
# honoured), the Debian package (CPack DEB) on Linux; the zip (CPack ZIP) and the installer (NSIS)
# on Windows. The project's version feeds all of them.
include_guard(GLOBAL)
include(GNUInstallDirs)

set(TREVASC_VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH})
set(TREVASC_RELEASE_DATE 2026-12-15)
set(TREVASC_ID org.trevasc.Trevasc)
set(TREVASC_PUBLISHER "The Trevasc developers")
set(TREVASC_MAINTAINER "${TREVASC_PUBLISHER} <maintainers@trevasc.org>")
set(TREVASC_HOMEPAGE https://trevasc.org/)
set(TREVASC_GUIDE_URL https://trevasc.org/docs/user-guide.html)
set(TREVASC_SCREENSHOT_URL https://trevasc.org/docs/screenshot.png)
set(TREVASC_SUMMARY "Focus a telescope with a diffraction focusing mask")
set(TREVASC_PACKAGING_DIR ${PROJECT_BINARY_DIR}/packaging)
# The build rules below write into it; nothing else makes it on a fresh build.
file(MAKE_DIRECTORY ${TREVASC_PACKAGING_DIR})
set(TREVASC_LINUX_RESOURCES ${PROJECT_SOURCE_DIR}/resources/linux)
set(TREVASC_WINDOWS_RESOURCES ${PROJECT_SOURCE_DIR}/resources/windows)

set(CPACK_PACKAGE_VERSION ${TREVASC_VERSION})
set(CPACK_PACKAGE_VENDOR ${TREVASC_PUBLISHER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${TREVASC_SUMMARY})
set(CPACK_PACKAGE_HOMEPAGE_URL ${TREVASC_HOMEPAGE})
set(CPACK_STRIP_FILES ON)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

if(NOT WIN32)
  # ---- Linux: program, desktop entry, AppStream metadata, icons, manual page, documents ----
  set(gen ${TREVASC_PACKAGING_DIR})
  configure_file(${TREVASC_LINUX_RESOURCES}/${TREVASC_ID}.metainfo.xml.in
                 ${gen}/${TREVASC_ID}.metainfo.xml @ONLY)
  configure_file(${TREVASC_LINUX_RESOURCES}/trevasc.1.in ${gen}/trevasc.1 @ONLY)
  execute_process(COMMAND date -u -R -d "${TREVASC_RELEASE_DATE} 12:00"
    OUTPUT_VARIABLE TREVASC_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)
  configure_file(${TREVASC_LINUX_RESOURCES}/changelog.in ${gen}/changelog @ONLY)
  # Debian wants both compressed at the highest level, without name or time stamp.
  foreach(file trevasc.1 changelog)
    add_custom_command(OUTPUT ${gen}/${file}.gz
      COMMAND sh -c "gzip -9nc \"$0\" >\"$1\"" ${gen}/${file} ${gen}/${file}.gz
      DEPENDS ${gen}/${file}
      VERBATIM)
  endforeach()
  add_custom_target(trevasc_packaging_files ALL DEPENDS ${gen}/trevasc.1.gz ${gen}/changelog.gz)

  # Lower case on Linux; the build tree keeps the program's own name.
  install(PROGRAMS $<TARGET_FILE:Trevasc> DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME trevasc)
  # install(PROGRAMS) is not stripped by `cmake --install --strip` (and CPack): do it here.
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded --remove-section=.comment
        --remove-section=.note \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/trevasc\"
        COMMAND_ERROR_IS_FATAL ANY)
    endif()")
  install(FILES ${TREVASC_LINUX_RESOURCES}/${TREVASC_ID}.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${gen}/${TREVASC_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  foreach(size ${TREVASC_ICON_SIZES})
    install(FILES ${TREVASC_ICON_DIR}/trevasc-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME ${TREVASC_ID}.png)
  endforeach()
  install(FILES ${TREVASC_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
          RENAME ${TREVASC_ID}.svg)
  install(FILES ${gen}/trevasc.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  set(docdir ${CMAKE_INSTALL_DATADIR}/doc/trevasc)
  install(FILES ${TREVASC_LINUX_RESOURCES}/copyright ${gen}/changelog.gz
                ${PROJECT_SOURCE_DIR}/docs/user-guide.md ${PROJECT_SOURCE_DIR}/docs/screenshot.png
          DESTINATION ${docdir})
  install(FILES ${PROJECT_SOURCE_DIR}/docs/guide/out-of-focus.png
                ${PROJECT_SOURCE_DIR}/docs/guide/in-focus.png
          DESTINATION ${docdir}/guide)

  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGE_NAME trevasc)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION science)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${TREVASC_MAINTAINER})
  # Libraries from the binary; the font that the program loads by path beside them.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  if(CMAKE_CROSSCOMPILING)
    # Debian's name for the target's processor (arm64 for aarch64-linux-gnu): CPack would take
    # the build machine's.
    execute_process(COMMAND dpkg-architecture -t ${CMAKE_LIBRARY_ARCHITECTURE} -q DEB_HOST_ARCH
      OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE OUTPUT_STRIP_TRAILING_WHITESPACE
      ERROR_QUIET COMMAND_ERROR_IS_FATAL ANY)
  endif()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-wine)
  string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "A diffraction focusing mask turns a star into two crossing spikes with a\n"
    "third spike between them. Trevasc lays a see-through window with adjustable\n"
    "lines over the camera picture that a capture program shows: turn line 1 and\n"
    "line 2 onto the crossing spikes and turn the focuser until the third spike\n"
    "sits on the focus line, their bisector.")
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  # Resolve every symbol at start-up, as Debian's hardened builds do.
  target_link_options(Trevasc PRIVATE LINKER:-z,relro,-z,now)
else()
  # ---- Windows: the exe, the README as text, the licence and the third-party notices ----
  # Text files with Windows line ends, as Notepad of older Windows needs them.
  set(TREVASC_WINDOWS_FILES "")
  foreach(source README.md LICENSE resources/windows/THIRD-PARTY-NOTICES.txt)
    get_filename_component(name ${source} NAME_WE)
    set(text ${TREVASC_PACKAGING_DIR}/${name}.txt)
    add_custom_command(OUTPUT ${text}
      COMMAND sh -c "sed 's/$/\\r/' \"$0\" >\"$1\"" ${PROJECT_SOURCE_DIR}/${source} ${text}
      DEPENDS ${PROJECT_SOURCE_DIR}/${source}
      VERBATIM)
    list(APPEND TREVASC_WINDOWS_FILES ${text})
  endforeach()
  add_custom_target(trevasc_windows_texts ALL DEPENDS ${TREVASC_WINDOWS_FILES})

  install(TARGETS Trevasc RUNTIME DESTINATION .)
  install(FILES ${TREVASC_WINDOWS_FILES} DESTINATION .)

  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_NAME Trevasc)
  set(CPACK_PACKAGE_FILE_NAME Trevasc-${TREVASC_VERSION}-win64)

  # The per-user installer, made with NSIS from the same files.
  find_program(TREVASC_MAKENSIS makensis)
  if(TREVASC_MAKENSIS)
    set(TREVASC_SETUP ${PROJECT_BINARY_DIR}/Trevasc-${TREVASC_VERSION}-setup.exe)
    set(nsi ${TREVASC_WINDOWS_RESOURCES}/installer.nsi)
    add_custom_command(OUTPUT ${TREVASC_SETUP}
      COMMAND ${TREVASC_MAKENSIS} -V2 -INPUTCHARSET UTF8
              -DVERSION=${TREVASC_VERSION} -DVERSION4=${PROJECT_VERSION} -DID=${TREVASC_ID}
              "-DPUBLISHER=${TREVASC_PUBLISHER}" -DHOMEPAGE=${TREVASC_HOMEPAGE}
              -DGUIDE=${TREVASC_GUIDE_URL} -DEXE=$<TARGET_FILE:Trevasc> -DFILES=${TREVASC_PACKAGING_DIR}
              -DICON=${TREVASC_ICON_ICO}
              -DOUTFILE=${TREVASC_SETUP} ${nsi}
      DEPENDS ${nsi} Trevasc ${TREVASC_WINDOWS_FILES} ${TREVASC_ICON_ICO}
      COMMENT "Building the installer ${TREVASC_SETUP}"
      VERBATIM)
    add_custom_target(trevasc_installer ALL DEPENDS ${TREVASC_SETUP})
  endif()
endif()

include(CPack)
