# The Linux packages `cpack` makes in a build folder, from one install tree:
#
# - the tarball (TXZ) for stores that ship the program's own files (Steam's depots, itch, GOG): the
#   program with the Qt 6 it needs carried beside it (the install component `carried_qt`, see
#   cmake/CarryQt.cmake), so that it runs on a desktop without Qt and loads only its own Qt where
#   the desktop has another one;
# - the Debian package (`cpack -G DEB`) for distributions: the program alone, its dependencies on
#   the system's Qt declared from the libraries it links.
#
# `cmake --install` without a component installs the program alone, as the Debian package has it.
include(GNUInstallDirs)
find_package(Qt6 REQUIRED COMPONENTS Core)

set(vorna_program_dir ${CMAKE_INSTALL_LIBDIR}/${VORNA_DESKTOP_NAME})
set(vorna_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/${VORNA_DESKTOP_NAME})

# The Debian package's maintainer, and the changelog's author. A studio that ships the package sets
# its own contact; the placeholder builds, and says so.
set(vorna_maintainer_placeholder "Vorna Launcher packager <packager@vorna-launcher.invalid>")
set(VORNA_PACKAGE_MAINTAINER "${vorna_maintainer_placeholder}" CACHE STRING
    "The Debian package's maintainer, \"Name <address>\"")
if(VORNA_PACKAGE_MAINTAINER STREQUAL vorna_maintainer_placeholder)
  message(WARNING "The Debian package's maintainer is the placeholder \"${vorna_maintainer_placeholder}\": "
                  "a studio shipping it sets its own with -DVORNA_PACKAGE_MAINTAINER=\"Name <address>\"")
endif()

# The packages' version: the one cpack gives its file names.
set(VORNA_PACKAGE_VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH})
set(CPACK_DEBIAN_PACKAGE_VERSION ${VORNA_PACKAGE_VERSION})

# The licence's identifier (SPDX), which the copyright file and the AppStream metainfo give.
set(VORNA_LICENCE Zlib)

# Debian's copyright file and changelog (gzip -9n: no name and no time in the compressed file).
# The copyright file carries LICENSE in Debian's format: its first line the notice, the rest the
# licence's text, indented, blank lines as " .".
file(READ ${PROJECT_SOURCE_DIR}/LICENSE vorna_licence)
string(REGEX MATCH "^Copyright \\(C\\) ([^\n]*)\n\n" vorna_notice "${vorna_licence}")
if(NOT vorna_notice)
  message(FATAL_ERROR "LICENSE: expected a first line \"Copyright (C) ...\" and a blank line")
endif()
set(vorna_copyright "${CMAKE_MATCH_1}")
string(LENGTH "${vorna_notice}" vorna_notice_length)
string(SUBSTRING "${vorna_licence}" ${vorna_notice_length} -1 vorna_licence)
string(STRIP "${vorna_licence}" vorna_licence)
string(REPLACE "\n\n" "\n.\n" vorna_licence "${vorna_licence}")
string(REPLACE "\n" "\n " vorna_licence " ${vorna_licence}")
vorna_product_name(kWindowTitle VORNA_WINDOW_TITLE)
configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/copyright.in ${CMAKE_BINARY_DIR}/packaging/copyright @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/changelog.in ${CMAKE_BINARY_DIR}/packaging/changelog @ONLY)
execute_process(COMMAND gzip -9n -c ${CMAKE_BINARY_DIR}/packaging/changelog
                OUTPUT_FILE ${CMAKE_BINARY_DIR}/packaging/changelog.gz COMMAND_ERROR_IS_FATAL ANY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.gz
        DESTINATION ${vorna_doc_dir})
# The command's manual page, in section 6 (games).
string(TOUPPER ${VORNA_DESKTOP_NAME} VORNA_DESKTOP_NAME_UPPER)
configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/manual.6.in ${CMAKE_BINARY_DIR}/packaging/${VORNA_DESKTOP_NAME}.6 @ONLY)
execute_process(COMMAND gzip -9n -c ${CMAKE_BINARY_DIR}/packaging/${VORNA_DESKTOP_NAME}.6
                OUTPUT_FILE ${CMAKE_BINARY_DIR}/packaging/${VORNA_DESKTOP_NAME}.6.gz COMMAND_ERROR_IS_FATAL ANY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${VORNA_DESKTOP_NAME}.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

# Debian's games have their command in /usr/games: the Debian package takes this link instead of
# the one in bin/ (both reach lib/NAME/launcher the same way).
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/packaging/games)
file(CREATE_LINK ../${vorna_program_dir}/launcher ${CMAKE_BINARY_DIR}/packaging/games/${VORNA_DESKTOP_NAME} SYMBOLIC)
install(FILES ${CMAKE_BINARY_DIR}/packaging/games/${VORNA_DESKTOP_NAME} DESTINATION games
        COMPONENT debian_command EXCLUDE_FROM_ALL)

# The carried Qt: only the tarball installs this component, after the program's own files.
install(CODE "set(VORNA_PROGRAM_DIR \"${vorna_program_dir}\")
set(VORNA_DOC_DIR \"${vorna_doc_dir}\")
set(VORNA_QT_PLUGIN_DIR \"${QT6_INSTALL_PREFIX}/${QT6_INSTALL_PLUGINS}\")
include(\"${PROJECT_SOURCE_DIR}/cmake/CarryQt.cmake\")"
        COMPONENT carried_qt EXCLUDE_FROM_ALL)

# xz rather than gzip: 16 MB instead of 24 MB of which ICU's data is most; every system unpacks it.
set(CPACK_GENERATOR TXZ)
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};ALL;/"
                                 "${CMAKE_BINARY_DIR};${PROJECT_NAME};carried_qt;/")
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# What differs between the generators (the Debian package takes no carried Qt) is set per generator.
configure_file(${PROJECT_SOURCE_DIR}/cmake/VornaCPackOptions.cmake.in ${CMAKE_BINARY_DIR}/VornaCPackOptions.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/VornaCPackOptions.cmake)

set(CPACK_DEBIAN_PACKAGE_NAME ${VORNA_DESKTOP_NAME})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VORNA_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# A native Wayland window needs Qt's Wayland plugin; game controllers need SDL2, opened at run time.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, libsdl2-2.0-0")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "The settings window of the game: display mode, resolution, frame rate,\n"
    "language and the game's other options, and the game's start with them.\n"
    "With Autostart on it starts the game at once without showing the window.")
string(JOIN "" CPACK_DEBIAN_PACKAGE_DESCRIPTION ${CPACK_DEBIAN_PACKAGE_DESCRIPTION})

# AppStream metainfo, through which software centres (GNOME Software, KDE Discover) list the game:
# its id (reverse DNS, the studio's own), the menu entry as what starts it, the name, summary and
# description the packages give, the vendor as its developer, and its one release: the version and
# the date of the changelog's top entry.
# The placeholder: the vendor and the command under the reserved top-level domain .invalid.
string(TOLOWER "invalid.${CPACK_PACKAGE_VENDOR}.${VORNA_DESKTOP_NAME}" vorna_appstream_placeholder)
string(REGEX REPLACE "[^a-z0-9.]" "_" vorna_appstream_placeholder "${vorna_appstream_placeholder}")
set(VORNA_APPSTREAM_ID "${vorna_appstream_placeholder}" CACHE STRING
    "The AppStream id of the game's metainfo: reverse DNS of the studio's domain, e.g. com.studio.game")
if(VORNA_APPSTREAM_ID STREQUAL vorna_appstream_placeholder)
  message(WARNING "The AppStream id is the placeholder \"${vorna_appstream_placeholder}\": a studio shipping "
                  "the game sets its own with -DVORNA_APPSTREAM_ID=com.studio.game")
endif()
if(NOT VORNA_APPSTREAM_ID MATCHES "^[A-Za-z][A-Za-z0-9_]*(\\.[A-Za-z0-9_]+)+$")
  message(FATAL_ERROR "VORNA_APPSTREAM_ID \"${VORNA_APPSTREAM_ID}\": expected reverse DNS, "
                      "letters, digits and _ between dots (com.studio.game)")
endif()
file(STRINGS ${CMAKE_BINARY_DIR}/packaging/changelog vorna_signature REGEX "^ -- .*  [A-Z][a-z][a-z], [0-9]")
list(GET vorna_signature 0 vorna_signature)
if(NOT vorna_signature MATCHES ", ([0-9][0-9]?) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
  message(FATAL_ERROR "cmake/debian/changelog.in: its top entry's signature line has no date")
endif()
set(vorna_day ${CMAKE_MATCH_1})
set(vorna_year ${CMAKE_MATCH_3})
set(vorna_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND vorna_months "${CMAKE_MATCH_2}" vorna_month)
math(EXPR vorna_month "${vorna_month} + 1")
string(LENGTH "${vorna_day}" vorna_length)
if(vorna_length EQUAL 1)
  set(vorna_day 0${vorna_day})
endif()
if(vorna_month LESS 10)
  set(vorna_month 0${vorna_month})
endif()
set(VORNA_RELEASE_DATE "${vorna_year}-${vorna_month}-${vorna_day}")
function(vorna_xml_text variable text)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()
string(REPLACE "\n" " " vorna_description "${CPACK_DEBIAN_PACKAGE_DESCRIPTION}")
vorna_xml_text(VORNA_APPSTREAM_ID_XML "${VORNA_APPSTREAM_ID}")
vorna_xml_text(VORNA_LICENCE_XML "${VORNA_LICENCE}")
vorna_xml_text(VORNA_WINDOW_TITLE_XML "${VORNA_WINDOW_TITLE}")
vorna_xml_text(VORNA_SUMMARY_XML "${CPACK_PACKAGE_DESCRIPTION_SUMMARY}")
vorna_xml_text(VORNA_DESCRIPTION_XML "${vorna_description}")
vorna_xml_text(VORNA_DEVELOPER_XML "${CPACK_PACKAGE_VENDOR}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/metainfo.xml.in
               ${CMAKE_BINARY_DIR}/packaging/${VORNA_APPSTREAM_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${VORNA_APPSTREAM_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
