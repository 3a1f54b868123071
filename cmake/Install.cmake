# Installing: only the main program goes on the PATH; its libraries and its two
# companion programs are private to it (the names "open" and "convert" belong to
# other packages in bin/), its help pages, desktop entry and icon are shared data.
include(GNUInstallDirs)
set(CORVANTA_PRIVATE_DIR "lib/corvanta")
# The private libraries, found through the program's run path alone: in the
# architecture's folder of private libraries, where no ldconfig cache is
# kept, so the package needs no maintainer script to call it.
if(CMAKE_LIBRARY_ARCHITECTURE)
  set(CORVANTA_LIBRARY_DIR "lib/${CMAKE_LIBRARY_ARCHITECTURE}/corvanta")
else()
  set(CORVANTA_LIBRARY_DIR "${CORVANTA_PRIVATE_DIR}/lib")
endif()

set_target_properties(platform routines reports tables PROPERTIES INSTALL_RPATH "$ORIGIN")
set_target_properties(corvapp PROPERTIES INSTALL_RPATH "$ORIGIN/../${CORVANTA_LIBRARY_DIR}")

install(TARGETS corvapp RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS open convert RUNTIME DESTINATION ${CORVANTA_PRIVATE_DIR})
install(TARGETS platform routines reports tables LIBRARY DESTINATION ${CORVANTA_LIBRARY_DIR} NAMELINK_SKIP)
install(DIRECTORY help/ DESTINATION ${CMAKE_INSTALL_DATADIR}/corvanta/help)
install(FILES packaging/corvanta.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/corvanta.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# Manual page and changelog compressed as the Debian tools expect them.
find_program(GZIP_PROGRAM gzip REQUIRED)
set(packaging_out "${CMAKE_BINARY_DIR}/packaging")
set(compressed)
foreach(pair "packaging/corvapp.1|corvapp.1.gz" "packaging/changelog|changelog.gz")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 source)
  list(GET pair 1 target)
  add_custom_command(OUTPUT "${packaging_out}/${target}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${packaging_out}"
    COMMAND ${GZIP_PROGRAM} -9 -n -c "${CMAKE_SOURCE_DIR}/${source}" > "${packaging_out}/${target}"
    DEPENDS "${CMAKE_SOURCE_DIR}/${source}"
    VERBATIM)
  list(APPEND compressed "${packaging_out}/${target}")
endforeach()
add_custom_target(packaging_files ALL DEPENDS ${compressed})
install(FILES "${packaging_out}/corvapp.1.gz" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES "${packaging_out}/changelog.gz" packaging/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/corvanta)

# A Debian package of the installed tree: cpack -G DEB in the build folder.
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "corvanta")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Dunmere Software")
set(CPACK_PACKAGE_CONTACT "Corvanta developers <developers@corvanta.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "business application for small firms")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Corvanta keeps the books of a small firm: customers, invoices and quotes,\n"
    "payments, stock, taxes, reports with preview, PDF and e-mail of documents.\n"
    "Several workstations can share one data folder.")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
set(CPACK_DEBIAN_PACKAGE_SECTION "misc")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
