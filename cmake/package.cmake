# What `make install` and the Debian package hold, and the package itself (cpack -G DEB).
include(GNUInstallDirs)

install(TARGETS zel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The manual pages compressed, as Debian keeps them; -n leaves the time out of the file.
find_program(GZIP gzip REQUIRED)
foreach(page zel.1 zel.ja.1)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/man/${page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND ${GZIP} -9nc ${CMAKE_SOURCE_DIR}/${page} > ${CMAKE_BINARY_DIR}/man/${page}.gz
    DEPENDS ${CMAKE_SOURCE_DIR}/${page})
  list(APPEND ZEL_MAN_PAGES ${CMAKE_BINARY_DIR}/man/${page}.gz)
endforeach()
add_custom_target(manual_pages ALL DEPENDS ${ZEL_MAN_PAGES})
install(FILES ${CMAKE_BINARY_DIR}/man/zel.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_BINARY_DIR}/man/zel.ja.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/ja/man1
        RENAME zel.1.gz)

# The shell files are sourced by those who want them, fish's too: nothing is defined unasked.
install(FILES shell/zel.bash shell/zel.zsh shell/zel.fish examples/menu-utf8.dat
        DESTINATION ${CMAKE_INSTALL_DATADIR}/zel)
install(FILES examples/menu.dat examples/menu-utf8.dat DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
install(FILES packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The changelog lives in a folder of its own: a target named as a file of the build folder
# would be its own dependency under Ninja.
configure_file(packaging/changelog.in ${CMAKE_BINARY_DIR}/packaging/changelog @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/changelog.gz
  COMMAND ${GZIP} -9nc ${CMAKE_BINARY_DIR}/packaging/changelog > ${CMAKE_BINARY_DIR}/packaging/changelog.gz
  DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog)
add_custom_target(package_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/packaging/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zel)
set(CPACK_PACKAGE_VERSION ${ZEL_VERSION})
set(CPACK_PACKAGE_CONTACT "zel maintainers <${ZEL_CONTACT}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "full-screen two-level menu selector for text terminals")
set(CPACK_PACKAGE_DESCRIPTION "zel shows a menu file of numbered items and their children, written in
UTF-8 or Shift-JIS, on the terminal, lets the user move with the keys or
the mouse, and writes the chosen line to standard output in the menu
file's own encoding. Shell files for bash, zsh and fish run the chosen
line, or put it on the command line from a key. `zel --init` starts the
default menu from /usr/share/zel/menu-utf8.dat.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# F4 without option e falls back to sensible-editor. The libraries linked come from the binary;
# C/Migemo, PCRE2 and libacl are opened at run time, which the scan of the binary cannot see.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "sensible-utils, libmigemo1, libpcre2-8-0, libacl1")
# The readings that let the search match romaji; without them it matches plainly.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS cmigemo-common)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS zsh)
set(CPACK_STRIP_FILES ON)
include(CPack)
