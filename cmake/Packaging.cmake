# The Debian package (cd build && cpack -G DEB) and the checks of what it installs.
# Included after every folder, so that the install rules it packs are all known.

include(GNUInstallDirs)

if(TAVRO_BUILD_TESTS)
  set(tavro_check_quiet "${PROJECT_SOURCE_DIR}/cmake/CheckQuiet.cmake")
  find_program(TAVRO_APPSTREAMCLI appstreamcli)

  # The manual page as installed, with its version filled in.
  if(TARGET tavro-query)
    find_program(TAVRO_GROFF groff)
    add_test(NAME tavro_man_page
             COMMAND ${CMAKE_COMMAND} -P "${tavro_check_quiet}" --
                     "${TAVRO_GROFF}" -man -ww -z -Tutf8 "${PROJECT_BINARY_DIR}/cli/tavro-query.1")
    set_tests_properties(tavro_man_page PROPERTIES ENVIRONMENT "LC_ALL=C.UTF-8")
  endif()

  if(TAVRO_BUILD_GUI)
    set(tavro_resources "${PROJECT_SOURCE_DIR}/app/resources")
    find_program(TAVRO_DESKTOP_FILE_VALIDATE desktop-file-validate)
    # desktop-file-validate exits with 0 after a warning; only its hints may pass.
    add_test(NAME tavro_desktop_entry
             COMMAND ${CMAKE_COMMAND} "-DFAIL_REGEX=(error|warning):" -P "${tavro_check_quiet}" --
                     "${TAVRO_DESKTOP_FILE_VALIDATE}" "${tavro_resources}/tavro-proteomics.desktop")
    # --strict fails on warnings and infos too; pedantic notes are let through.
    add_test(NAME tavro_metainfo
             COMMAND "${TAVRO_APPSTREAMCLI}" validate --no-net --strict
                     "${tavro_resources}/io.github.velmora.TavroProteomics.metainfo.xml")
  endif()

  # What `cmake --install` puts in place, hence what the package holds: exactly these
  # files (no test program, benchmark or demo), and a tree whose metainfo finds its
  # desktop entry.
  set(tavro_installed_files
      "${CMAKE_INSTALL_BINDIR}/tavro-query"
      "${CMAKE_INSTALL_MANDIR}/man1/tavro-query.1.gz"
      "${CMAKE_INSTALL_DATADIR}/doc/tavro-proteomics/copyright")
  set(tavro_tree_validator "")
  if(TAVRO_BUILD_GUI)
    set(tavro_tree_validator "${TAVRO_APPSTREAMCLI}")
    list(APPEND tavro_installed_files
         "${CMAKE_INSTALL_BINDIR}/tavro-proteomics"
         "${CMAKE_INSTALL_DATADIR}/applications/tavro-proteomics.desktop"
         "${CMAKE_INSTALL_DATADIR}/metainfo/io.github.velmora.TavroProteomics.metainfo.xml"
         "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps/tavro-proteomics.svg")
    foreach(size 16 24 32 48 64 128 256)
      list(APPEND tavro_installed_files
           "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps/tavro-proteomics.png")
    endforeach()
  endif()
  list(JOIN tavro_installed_files "|" tavro_installed_files)
  add_test(NAME tavro_installed_tree
           COMMAND ${CMAKE_COMMAND} "-DBUILD_DIR=${PROJECT_BINARY_DIR}"
                   "-DPREFIX=${PROJECT_BINARY_DIR}/install-check"
                   "-DEXPECTED=${tavro_installed_files}"
                   "-DAPPSTREAMCLI=${tavro_tree_validator}"
                   -P "${PROJECT_SOURCE_DIR}/cmake/CheckInstall.cmake")
endif()

# Whose the program and the data it carries are, and under which licences.
install(FILES "${PROJECT_SOURCE_DIR}/app/resources/copyright"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tavro-proteomics)

# Written into CPack's configuration as they are, quotation marks included.
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tavro-proteomics)
set(CPACK_PACKAGE_VENDOR Velmora)
set(CPACK_PACKAGE_CONTACT Velmora)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "viewer of protein and mRNA measurements of mouse fibroblasts")
set(CPACK_PACKAGE_DESCRIPTION
    "A fast desktop viewer of one published data set: the protein and mRNA
measurements of 5,028 proteins of mouse NIH3T3 fibroblasts (copy numbers,
half-lives, transcription and translation rates, protein length and weight,
names and database identifiers). Search the records with a small query
language, sort and arrange the columns, inspect a record in a dockable detail
panel with links to public databases, and copy what you see. The command
tavro-query runs the same search from the command line.

The data is Supplementary Table 3 of Schwanhäusser B. et al., \"Global
quantification of mammalian gene expression control\", Nature 473, 337-342
(2011), corrected with its corrigendum, Nature 495, 126-127 (2013).")
set(CPACK_DEBIAN_PACKAGE_NAME tavro-proteomics)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER Velmora)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
# The dependencies are the shared libraries the programs link, as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Debian ships programs without their debugging information.
set(CPACK_STRIP_FILES ON)
# Directories 0755 whatever the umask of the one who packs.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
