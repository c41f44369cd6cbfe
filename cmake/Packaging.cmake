# The checks of what the build installs.
# Included after every folder, so that all the install rules are known.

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
      "${CMAKE_INSTALL_MANDIR}/man1/tavro-query.1.gz")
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
