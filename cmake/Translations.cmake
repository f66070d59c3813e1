# The program's message catalogs: po/<language>.po compiled with msgfmt into the program
# directory (<program dir>/locale/<language>/LC_MESSAGES/telvaro.mo, where the program finds them
# when it runs from the build tree) and installed under <prefix>/share/locale.
#
# `cmake --build <build> --target telvaro_pot` writes po/telvaro.pot from the marked texts of
# src/ (os::Tr, os::TrPlural, os::TrNoop); po/README.md says how the catalogs are kept.
find_program(MSGFMT msgfmt REQUIRED)
find_program(XGETTEXT xgettext)

file(GLOB catalogs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/po/*.po)
set(compiled_catalogs)
foreach(catalog ${catalogs})
  get_filename_component(language ${catalog} NAME_WE)
  set(mo ${TELVARO_PROGRAM_DIR}/locale/${language}/LC_MESSAGES/telvaro.mo)
  add_custom_command(OUTPUT ${mo}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TELVARO_PROGRAM_DIR}/locale/${language}/LC_MESSAGES
    COMMAND ${MSGFMT} --check --output-file=${mo} ${catalog}
    DEPENDS ${catalog}
    COMMENT "Compiling the ${language} message catalog")
  list(APPEND compiled_catalogs ${mo})
  install(FILES ${mo} DESTINATION share/locale/${language}/LC_MESSAGES)
endforeach()
add_custom_target(telvaro_catalogs ALL DEPENDS ${compiled_catalogs})
add_dependencies(telvaro telvaro_catalogs)

if(XGETTEXT)
  file(GLOB_RECURSE marked_sources ${PROJECT_SOURCE_DIR}/src/*.cpp ${PROJECT_SOURCE_DIR}/src/*.h)
  add_custom_target(telvaro_pot
    COMMAND ${XGETTEXT} --from-code=UTF-8 --language=C++ --keyword=Tr --keyword=TrNoop
            --keyword=TrPlural:1,2 --add-comments=TRANSLATORS: --sort-by-file --package-name=telvaro
            --output=${PROJECT_SOURCE_DIR}/po/telvaro.pot ${marked_sources}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    COMMENT "Writing po/telvaro.pot from the marked texts")
endif()
