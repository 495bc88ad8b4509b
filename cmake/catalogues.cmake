# zel's texts in other languages: po/<language>.po, built into <language>/LC_MESSAGES/zel.mo of
# build/locale (where a zel of the build tree finds them) and installed for the installed zel.
# `make pot` (the target pot) brings po/zel.pot and every .po in step with the sources.
include(GNUInstallDirs)
find_package(Gettext REQUIRED)
find_program(XGETTEXT xgettext REQUIRED)

file(GLOB ZEL_PO_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/po/*.po)
set(ZEL_CATALOGUE_DIR ${CMAKE_BINARY_DIR}/locale)
set(ZEL_CATALOGUES)
foreach(po ${ZEL_PO_FILES})
  get_filename_component(language ${po} NAME_WE)
  set(mo ${ZEL_CATALOGUE_DIR}/${language}/LC_MESSAGES/zel.mo)
  # --check: a translation keeps its original's printf conversions and line ends.
  add_custom_command(OUTPUT ${mo}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ZEL_CATALOGUE_DIR}/${language}/LC_MESSAGES
    COMMAND ${GETTEXT_MSGFMT_EXECUTABLE} --check -o ${mo} ${po}
    DEPENDS ${po})
  list(APPEND ZEL_CATALOGUES ${mo})
  install(FILES ${mo} DESTINATION ${CMAKE_INSTALL_LOCALEDIR}/${language}/LC_MESSAGES)
endforeach()
add_custom_target(catalogues ALL DEPENDS ${ZEL_CATALOGUES})
add_dependencies(zel catalogues)
target_compile_definitions(zel_run PRIVATE ZEL_LOCALEDIR="${CMAKE_INSTALL_FULL_LOCALEDIR}")

# The texts are marked by the functions that translate them (console/translation.h).
set(ZEL_XGETTEXT_OPTIONS -k --language=C++ --from-code=UTF-8 --keyword=screen_text
    --keyword=message_text --keyword=text_id --add-location=file --sort-by-file
    --package-name=zel --package-version=${ZEL_VERSION} --msgid-bugs-address=${ZEL_CONTACT})
file(GLOB_RECURSE ZEL_TEXT_SOURCES RELATIVE ${CMAKE_SOURCE_DIR} CONFIGURE_DEPENDS
     ${CMAKE_SOURCE_DIR}/src/*.cpp ${CMAKE_SOURCE_DIR}/src/*.h)
list(SORT ZEL_TEXT_SOURCES)
set(ZEL_POT_COMMANDS COMMAND ${XGETTEXT} ${ZEL_XGETTEXT_OPTIONS} -o po/zel.pot ${ZEL_TEXT_SOURCES})
foreach(po ${ZEL_PO_FILES})
  list(APPEND ZEL_POT_COMMANDS COMMAND ${GETTEXT_MSGMERGE_EXECUTABLE} --quiet --update
       --backup=none ${po} po/zel.pot)
endforeach()
add_custom_target(pot ${ZEL_POT_COMMANDS} WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} VERBATIM)
