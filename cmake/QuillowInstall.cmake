# SPDX-License-Identifier: GPL-3.0-or-later
# Where Quillow goes when it is installed, and the Debian package made from that.
#
# The program's folder stays one folder: the program, Puzzles/ and the wave files,
# since the game finds its puzzles and sounds beside its own executable. It lives in
# lib/games/quillow under the prefix; the launcher on the PATH, games/quillow, is a
# symbolic link to it (the game resolves the link to find its folder).

set(QUILLOW_INSTALL_PROGRAM_DIR lib/games/quillow CACHE STRING
    "The program's folder, relative to the installation prefix")
set(QUILLOW_INSTALL_LAUNCHER_DIR games CACHE STRING
    "Where the launcher goes, relative to the installation prefix")
set(QUILLOW_ID io.github.quillow.Quillow) # the desktop entry's and software centre's id
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The program's folder.
install(TARGETS quillow RUNTIME DESTINATION ${QUILLOW_INSTALL_PROGRAM_DIR})
# A stripped program keeps no compiler notes either (as Debian's own packages do).
install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${QUILLOW_INSTALL_PROGRAM_DIR}/quillow\"
            COMMAND_ERROR_IS_FATAL ANY)
    endif()")
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/Puzzles DESTINATION ${QUILLOW_INSTALL_PROGRAM_DIR})
install(DIRECTORY ${QUILLOW_PROGRAM_DIR}/ DESTINATION ${QUILLOW_INSTALL_PROGRAM_DIR}
    FILES_MATCHING PATTERN "*.wav" PATTERN "*.WAV" PATTERN "Puzzles" EXCLUDE)

# The launcher: a relative link, so the installed tree can be moved or staged.
file(RELATIVE_PATH QUILLOW_LAUNCHER_TARGET /${QUILLOW_INSTALL_LAUNCHER_DIR}
    /${QUILLOW_INSTALL_PROGRAM_DIR}/quillow)
install(CODE "
    set(launcher_dir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${QUILLOW_INSTALL_LAUNCHER_DIR}\")
    file(MAKE_DIRECTORY \"\${launcher_dir}\")
    message(STATUS \"Installing: \${launcher_dir}/quillow -> ${QUILLOW_LAUNCHER_TARGET}\")
    file(CREATE_LINK ${QUILLOW_LAUNCHER_TARGET} \"\${launcher_dir}/quillow\" SYMBOLIC)")

# The desktop: menu entry (naming the launcher by its full path, since /usr/games is not
# on every session's PATH), icon theme, software centre data.
set(QUILLOW_LAUNCHER ${CMAKE_INSTALL_PREFIX}/${QUILLOW_INSTALL_LAUNCHER_DIR}/quillow)
configure_file(assets/${QUILLOW_ID}.desktop.in ${CMAKE_BINARY_DIR}/${QUILLOW_ID}.desktop @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/${QUILLOW_ID}.desktop DESTINATION share/applications)
install(DIRECTORY ${QUILLOW_ICON_DIR}/ DESTINATION share/icons/hicolor)
install(FILES assets/${QUILLOW_ID}.svg DESTINATION share/icons/hicolor/scalable/apps)
install(FILES assets/${QUILLOW_ID}.metainfo.xml DESTINATION share/metainfo)

# The package's version: the game's own, and the Debian revision of the changelog's
# latest entry when it has one ("quillow (0.3-2) ..."), so that the changelog, the
# package and quillow --version never disagree. A changelog with a revision is the
# Debian changelog of a package that is not native, and is named so.
file(STRINGS ${CMAKE_SOURCE_DIR}/assets/debian/changelog QUILLOW_CHANGELOG_TOP LIMIT_COUNT 1)
if(NOT QUILLOW_CHANGELOG_TOP MATCHES "^quillow \\(([^ ()-]+)(-([^ ()-]+))?\\) ")
    message(FATAL_ERROR "assets/debian/changelog: no version in its first line")
endif()
set(QUILLOW_DEBIAN_UPSTREAM ${CMAKE_MATCH_1})
set(QUILLOW_DEBIAN_REVISION ${CMAKE_MATCH_3})
if(NOT QUILLOW_DEBIAN_UPSTREAM STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR "assets/debian/changelog is for version ${QUILLOW_DEBIAN_UPSTREAM}, "
        "the game is version ${PROJECT_VERSION}")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/assets/debian/changelog)
if(QUILLOW_DEBIAN_REVISION)
    set(QUILLOW_CHANGELOG changelog.Debian.gz)
else()
    set(QUILLOW_CHANGELOG changelog.gz)
endif()

# The manual page and the package's documents, compressed as Debian wants them
# (no name or time stamp in the gzip header, so builds are reproducible).
find_program(GZIP_PROGRAM gzip REQUIRED)
set(QUILLOW_DOC_FILES
    ${CMAKE_BINARY_DIR}/doc/quillow.6.gz ${CMAKE_BINARY_DIR}/doc/${QUILLOW_CHANGELOG})
add_custom_command(
    OUTPUT ${QUILLOW_DOC_FILES}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/doc
    COMMAND sh -c "${GZIP_PROGRAM} -9n < '${CMAKE_SOURCE_DIR}/assets/quillow.6' > quillow.6.gz"
    COMMAND sh -c "${GZIP_PROGRAM} -9n < '${CMAKE_SOURCE_DIR}/assets/debian/changelog' > ${QUILLOW_CHANGELOG}"
    DEPENDS assets/quillow.6 assets/debian/changelog
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/doc
    COMMENT "Compressing the manual page and the changelog"
    VERBATIM)
add_custom_target(docs ALL DEPENDS ${QUILLOW_DOC_FILES})
install(FILES ${CMAKE_BINARY_DIR}/doc/quillow.6.gz DESTINATION share/man/man6)
install(FILES ${CMAKE_BINARY_DIR}/doc/${QUILLOW_CHANGELOG} assets/debian/copyright
    DESTINATION share/doc/quillow)

# The Debian package: cpack -G DEB in the build folder, or scripts/build-package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillow)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${QUILLOW_DEBIAN_REVISION})
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CONTACT "The Quillow developers <dev@quillow.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "spoken phrase-guessing game for blind and low-vision players")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [=[
Quillow is a phrase-guessing game with a spinning wheel, made to be played
by blind and low-vision players, and playable by anyone. Spin a wheel of 24
segments, call consonants to win the amount spun for every time they appear,
buy vowels for $250, and solve the hidden phrase.

Every event is spoken through speech-dispatcher, the speech server that the
screen reader uses, and marked by a sound; every command is a key; the
verdicts come in message boxes that the screen reader reads out. Status keys
tell the money won, the free spin tokens and the category, and read the
puzzle out at any time. Players can add puzzle files of their own.]=])
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Libraries found by dpkg-shlibdeps, and what the game needs to speak, sound and open a
# window out of the box: the speech server, the voice's library and data, SDL for the
# sounds (both libraries are loaded at run time, so dpkg-shlibdeps cannot see them), Qt's
# window platforms, and the legible faces that stand in for the design's fonts.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "speech-dispatcher, libespeak-ng1, espeak-ng-data, libsdl2-2.0-0, qt6-qpa-plugins, fonts-liberation | fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "orca")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
