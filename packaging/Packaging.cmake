# SPDX-License-Identifier: GPL-3.0-or-later
# What `cmake --install` puts beside the programs, and the Debian package `cpack -G DEB` makes of it all.
# The programs install themselves: install(TARGETS ... RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}) in
# their own folders.

# Where the project lives, for software centres; the AppStream id is its domain reversed. The project has no
# public home yet: whoever publishes it sets both. Without a home page the metainfo names none and shows no
# screenshot (which would be fetched from it), so that it validates as it stands.
set(LCD_HOMEPAGE_URL "" CACHE STRING "The project's home page, with panel.png beside it; empty for none")
set(LCD_APPSTREAM_ID "org.example.ks0108_lcd_test" CACHE STRING "The AppStream component id")
set(LCD_METAINFO_HOME "")
if(LCD_HOMEPAGE_URL)
    string(CONCAT LCD_METAINFO_HOME
        "  <url type=\"homepage\">${LCD_HOMEPAGE_URL}</url>\n"
        "  <screenshots>\n"
        "    <screenshot type=\"default\">\n"
        "      <caption>The panel after Initialize LCD, the virtual module on the right</caption>\n"
        "      <image>${LCD_HOMEPAGE_URL}/panel.png</image>\n"
        "    </screenshot>\n"
        "  </screenshots>\n")
endif()

if(LCD_BUILD_PANEL)
    install(FILES ${CMAKE_CURRENT_LIST_DIR}/lcd-test.desktop
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
    install(FILES ${CMAKE_CURRENT_LIST_DIR}/lcd-test.svg
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/scalable/apps)
    # What software centres list: the description, the screenshot, the licence.
    configure_file(${CMAKE_CURRENT_LIST_DIR}/lcd-test.metainfo.xml.in
                   ${PROJECT_BINARY_DIR}/${LCD_APPSTREAM_ID}.metainfo.xml @ONLY)
    install(FILES ${PROJECT_BINARY_DIR}/${LCD_APPSTREAM_ID}.metainfo.xml
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo)
endif()

# lcdctl's completion, where bash-completion loads it from when lcdctl is first completed.
install(FILES ${LCD_BASH_COMPLETION}
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions RENAME lcdctl)

# The licence, as Debian's packages carry it: the machine-readable copyright file and the licence's text.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The manual pages, made from the README's manual sections at build time, so the two cannot drift apart, and
# compressed as Debian's pages are. They cite the README where it is installed, beside the other documents.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
set(manual_pages "")
foreach(page IN ITEMS "lcdctl|Command line: lcdctl" "lcd-test|The window: lcd-test")
    string(REPLACE "|" ";" page "${page}")
    list(GET page 0 name)
    list(GET page 1 heading)
    set(output ${PROJECT_BINARY_DIR}/man/${name}.1)
    add_custom_command(
        OUTPUT ${output} ${output}.gz
        COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
        COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/tools/readme_to_man.py ${PROJECT_SOURCE_DIR}/README.md
                "${heading}" ${name} 1 ${CMAKE_INSTALL_FULL_DOCDIR}/README.md ${output}
        COMMAND gzip -9nkf ${output}
        DEPENDS ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/tools/readme_to_man.py
        COMMENT "Making the manual page ${name}(1) from the README"
        VERBATIM)
    list(APPEND manual_pages ${output}.gz)
endforeach()
add_custom_target(manual_pages ALL DEPENDS ${manual_pages})
install(FILES ${manual_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# Our protocol decoder, where libsigrokdecode, and so sigrok-cli and PulseView, looks for installed ones
# (share/libsigrokdecode/decoders under each of the system's data folders).
install(FILES ${PROJECT_SOURCE_DIR}/sigrok/ks0108/__init__.py ${PROJECT_SOURCE_DIR}/sigrok/ks0108/pd.py
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/libsigrokdecode/decoders/ks0108)
# PulseView's session setup that stacks the decoder on a saved trace: pulseview -i trace.vcd -s FILE.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/pulseview-ks0108.pvs DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The README's "Real hardware" section (wiring and port access) as a document of its own, taken from the
# README at configure time so that the two never disagree.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/README.md)
file(READ ${PROJECT_SOURCE_DIR}/README.md readme)
string(FIND "${readme}" "\n## Real hardware\n" start)
string(SUBSTRING "${readme}" ${start} -1 hardware)
string(SUBSTRING "${hardware}" 1 -1 hardware)
string(FIND "${hardware}" "\n## " end)
string(SUBSTRING "${hardware}" 0 ${end} hardware)
if(start EQUAL -1 OR NOT hardware MATCHES "### Wiring" OR NOT hardware MATCHES "### Port access")
    message(FATAL_ERROR "README.md has no '## Real hardware' section with its wiring and port access")
endif()
string(REPLACE "## Real hardware\n" "# KS0108 LCD test panel: real hardware\n" hardware "${hardware}\n")
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/hardware.md CONTENT "${hardware}" @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/hardware.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_NAME ${LCD_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "bench-test tool for 128 x 64 KS0108 LCD modules on a parallel port")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Switches a KS0108 (HD61202) graphic LCD module on, clears it, writes text in two fonts, shows "
    "pictures and runs a moving-glyph test through the PC parallel port at 0x378. A model of the module "
    "decodes the same port writes, so the tool also works with no hardware at all.")
set(CPACK_STRIP_FILES ON)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(LCD_PACKAGE_MAINTAINER "KS0108 LCD test maintainers <lcd-test@localhost>"
    CACHE STRING "The Maintainer field of the Debian package")
set(CPACK_PACKAGE_CONTACT "${LCD_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
# The libraries the programs link are found by dpkg-shlibdeps (package dpkg-dev) under their Debian
# package names; what Qt loads at run time it cannot see: the image format plugins through which the
# picture converter reads SVG (libqt6svg6), WebP and TIFF (qt6-image-formats-plugins), in lcdctl and the
# window alike, the window's platform plugins, and its font.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6, qt6-image-formats-plugins")
# The decoder needs no program of its own; it serves these two when they are there.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "pulseview, sigrok-cli")
if(LCD_BUILD_PANEL)
    string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", qt6-qpa-plugins")
    set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation")
endif()
include(CPack)
