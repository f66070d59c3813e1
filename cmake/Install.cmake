# Installing: the program and its link to libvlc go to <prefix>/lib/telvaro, what ships with it
# to <prefix>/share/telvaro, <prefix>/bin/telvaro links to the program, the desktop entry and the
# icons go where desktops look for them. The installed data folder carries the file
# "installed": the program then keeps each user's own files in $XDG_DATA_HOME/telvaro.
#
#   cmake --install <build> --prefix <prefix>          (DESTDIR is honoured)
#   cpack --config <build>/CPackConfig.cmake          (a .deb; see scripts/package.sh)

set(TELVARO_INSTALL_DIR lib/telvaro)

# What ships with the program and is the same on every architecture (skins, logos, the test
# card, the copies the user's files are seeded from) goes where the platform keeps such data;
# the program finds it there from its own place (app/environment/ProgramDir.h).
set(TELVARO_DATA_INSTALL_DIR share/telvaro)
install(TARGETS telvaro RUNTIME DESTINATION ${TELVARO_INSTALL_DIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/ DESTINATION ${TELVARO_DATA_INSTALL_DIR})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/installed DESTINATION ${TELVARO_DATA_INSTALL_DIR})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/telvaro.desktop DESTINATION share/applications)
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/icons/telvaro-${size}.png
          DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME telvaro.png)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/packaging/icons/telvaro.svg
        DESTINATION share/icons/hicolor/scalable/apps)

# The manual page names the paths of this installation; it and the package's changelog are
# compressed as Debian wants them (no name or time stamp in the gzip header, so the same sources
# give the same bytes).
set(TELVARO_INSTALL_FULL_DIR ${CMAKE_INSTALL_PREFIX}/${TELVARO_INSTALL_DIR})
configure_file(${PROJECT_SOURCE_DIR}/packaging/telvaro.1.in ${CMAKE_BINARY_DIR}/packaging/telvaro.1
               @ONLY)
foreach(doc telvaro.1 changelog)
  if(EXISTS ${CMAKE_BINARY_DIR}/packaging/${doc})
    set(source ${CMAKE_BINARY_DIR}/packaging/${doc})
  else()
    set(source ${PROJECT_SOURCE_DIR}/packaging/${doc})
  endif()
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/${doc}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
    COMMAND gzip -9n -c ${source} > ${CMAKE_BINARY_DIR}/packaging/${doc}.gz
    DEPENDS ${source})
endforeach()
add_custom_target(telvaro_docs ALL DEPENDS ${CMAKE_BINARY_DIR}/packaging/telvaro.1.gz
                                           ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/packaging/telvaro.1.gz DESTINATION share/man/man1)
install(FILES ${CMAKE_BINARY_DIR}/packaging/changelog.gz ${PROJECT_SOURCE_DIR}/packaging/copyright
              ${PROJECT_SOURCE_DIR}/README.md
        DESTINATION share/doc/telvaro)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/lintian-overrides DESTINATION share/lintian/overrides
        RENAME telvaro)

# The links, relative so that the tree can move (and as Debian wants them): the program loads
# libvlc from its own directory only, through the system's versioned name.
install(CODE "
  set(root \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
  file(MAKE_DIRECTORY \"\${root}/bin\")
  file(RELATIVE_PATH vlc \"\${CMAKE_INSTALL_PREFIX}/${TELVARO_INSTALL_DIR}\" \"${SYSTEM_LIBVLC}\")
  file(CREATE_LINK \"\${vlc}\" \"\${root}/${TELVARO_INSTALL_DIR}/libvlc.so.5\" SYMBOLIC)
  file(CREATE_LINK \"../${TELVARO_INSTALL_DIR}/telvaro\" \"\${root}/bin/telvaro\" SYMBOLIC)
")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME telvaro)
set(CPACK_PACKAGE_VENDOR "Telvaro")
set(CPACK_PACKAGE_CONTACT "Telvaro developers <developers@telvaro.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small always-on-top player for live TV streams")
set(CPACK_PACKAGE_DESCRIPTION "Telvaro plays live TV streams in a small skinnable window
that stays on top of the others. Stations are picked from a list, from twenty
preset buttons or with previous and next; a watchdog restarts a stream that
stops, and the station list updates from the program's web server.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://${TELVARO_SERVER_HOST}/")
# libvlc and libcurl are opened at run time, so the library scan cannot see them: named here,
# libvlc with the plugins that decode and show the streams; the fonts the text falls back to.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libvlc5, vlc-plugin-base, vlc-plugin-video-output, libcurl4, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation")
include(CPack)
