# What `cmake --install` puts under the prefix, and the Debian package cpack makes of it
# (scripts/package.sh). The build tree runs in place without any of this. The binaries' own
# install rules stay beside their targets in src/cli and src/gui.

# The Windows build is a folder that runs in place, with no package of this kind.
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
  return()
endif()
include(GNUInstallDirs)

set(VELMORA_APP_ID jp.velmora.Velmora)
set(velmora_packaging_dir ${CMAKE_CURRENT_LIST_DIR})
set(velmora_packaging_out ${CMAKE_BINARY_DIR}/packaging)
set(velmora_maintainer "Velmora developers <maintainers@velmora.jp>")
find_program(VELMORA_GZIP gzip REQUIRED)

# Packagers' tools flag group-writable folders; the umask of the build must not decide.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The installed program finds it at <prefix>/share/velmora, beside <prefix>/bin.
install(FILES ${VELMORA_DATA_DIR}/vlm_data.db DESTINATION ${CMAKE_INSTALL_DATADIR}/velmora)
install(FILES ${velmora_packaging_dir}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

if(VELMORA_GUI)
  install(FILES ${velmora_packaging_dir}/${VELMORA_APP_ID}.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${velmora_packaging_dir}/${VELMORA_APP_ID}.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  install(FILES ${velmora_packaging_dir}/velmora.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  # Committed rather than rendered by the build, so that no build needs an SVG renderer:
  # rsvg-convert -w 256 -h 256 velmora.svg -o velmora.png (librsvg2-bin) after changing the SVG.
  install(FILES ${velmora_packaging_dir}/velmora.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)
  # The window's page is written by hand: it has no --help for help2man to read.
  add_custom_command(
    OUTPUT ${velmora_packaging_out}/velmora.1.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${velmora_packaging_dir}/velmora.1 velmora.1
    COMMAND ${VELMORA_GZIP} -9nf velmora.1
    DEPENDS ${velmora_packaging_dir}/velmora.1
    WORKING_DIRECTORY ${velmora_packaging_out}
    VERBATIM)
  add_custom_target(velmora_window_man_page ALL DEPENDS ${velmora_packaging_out}/velmora.1.gz)
  install(FILES ${velmora_packaging_out}/velmora.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

# A native package must carry a changelog in Debian's format; this one names the version only.
# Its date is the day of configuring (or of SOURCE_DATE_EPOCH), the only release date a build
# knows. gzip -n leaves the name and time out of the header, so the bytes follow the text alone.
string(TIMESTAMP velmora_changelog_date "%a, %d %b %Y 00:00:00 +0000" UTC)
configure_file(${velmora_packaging_dir}/changelog.in ${velmora_packaging_out}/changelog.txt @ONLY)
add_custom_command(
  OUTPUT ${velmora_packaging_out}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E copy changelog.txt changelog
  COMMAND ${VELMORA_GZIP} -9nf changelog
  DEPENDS ${velmora_packaging_out}/changelog.txt
  WORKING_DIRECTORY ${velmora_packaging_out}
  VERBATIM)
add_custom_target(velmora_changelog ALL DEPENDS ${velmora_packaging_out}/changelog.gz)
install(FILES ${velmora_packaging_out}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The man page is the program's own --help; help2man comes with scripts/package.sh, and a build
# without it simply installs no man page. The version is given rather than asked of the binary,
# so that the page always carries the project's.
find_program(VELMORA_HELP2MAN help2man)
if(VELMORA_HELP2MAN)
  add_custom_command(
    OUTPUT ${velmora_packaging_out}/velmora-cli.1.gz
    # The help is UTF-8; help2man's own default locale would turn its Japanese into "?".
    COMMAND ${VELMORA_HELP2MAN} --no-info --section=1 --locale=C.UTF-8
            --version-string=${PROJECT_VERSION}
            "--name=fill in Japanese corporate numbers, names and addresses for a list of companies"
            --include=${velmora_packaging_dir}/velmora-cli.h2m
            --output=velmora-cli.1 $<TARGET_FILE:velmora-cli>
    COMMAND ${VELMORA_GZIP} -9nf velmora-cli.1
    DEPENDS velmora-cli ${velmora_packaging_dir}/velmora-cli.h2m
    WORKING_DIRECTORY ${velmora_packaging_out}
    COMMENT "Writing the man page velmora-cli.1.gz"
    VERBATIM)
  add_custom_target(velmora_man_page ALL DEPENDS ${velmora_packaging_out}/velmora-cli.1.gz)
  install(FILES ${velmora_packaging_out}/velmora-cli.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  message(STATUS "help2man not found: velmora-cli gets no man page")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmora)
set(CPACK_PACKAGE_VENDOR "Velmora developers")
set(CPACK_PACKAGE_CONTACT ${velmora_maintainer})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "fill in corporate numbers for a list of Japanese companies")
# Under 80 columns a line: dpkg and apt show them as they are.
set(CPACK_PACKAGE_DESCRIPTION
    "Velmora reads a CSV list of companies and looks every row up in the
corporate number data of Japan's National Tax Agency, by company name and
area or by corporate number. It writes a new CSV list with each company's
corporate number, official name and head-office address. Rows are looked up
on the Corporate Number Publication Site, or offline in an imported copy of
the agency's download data. The program's window is in Japanese.

The package holds the desktop program velmora and the command-line program
velmora-cli, which runs the same lookups without a window.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the libraries cannot tell dpkg-shlibdeps: the window needs Qt's platform plugins, the
# site is reached over HTTPS, and the window's Japanese text wants a Japanese font.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "qt6-qpa-plugins, ca-certificates, fonts-ipafont-gothic | fonts-noto-cjk")
include(CPack)
