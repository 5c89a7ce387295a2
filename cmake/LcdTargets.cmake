# SPDX-License-Identifier: GPL-3.0-or-later
# How every target of this project is made: the warning flags, and the include roots that keep the
# layers apart.

# The warning flags, on every target of ours and on nothing else (Qt's and GoogleTest's headers come in as
# system headers, so they do not trip them).
add_library(lcd_warnings INTERFACE)
target_compile_options(lcd_warnings INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
    $<$<BOOL:${LCD_WARNINGS_AS_ERRORS}>:-Werror>)

# The libraries also say where a value might change in a conversion between widths or signs: the bus
# carries bytes, words and counts of each, and a silent narrowing there is a wrong byte on a wire.
add_library(lcd_conversion_warnings INTERFACE)
target_compile_options(lcd_conversion_warnings INTERFACE -Wconversion -Wsign-conversion)

# lcd_add_library(<name> <source>...)
# A static library made of the folder it is declared in. Its users, and it, reach its headers as
# "<folder>/X.h" through an include root that holds nothing but that folder, so a header of a library it
# does not link ("module/ModuleModel.h" from display/) is not found and the include fails to compile.
function(lcd_add_library name)
    add_library(${name} STATIC ${ARGN})
    cmake_path(GET CMAKE_CURRENT_SOURCE_DIR FILENAME folder)
    set(root "${CMAKE_BINARY_DIR}/include-roots/${name}")
    file(MAKE_DIRECTORY "${root}")
    file(CREATE_LINK "${CMAKE_CURRENT_SOURCE_DIR}" "${root}/${folder}" SYMBOLIC)
    target_include_directories(${name} PUBLIC "${root}")
    target_link_libraries(${name} PRIVATE lcd_warnings lcd_conversion_warnings)
endfunction()

# lcd_add_executable(<name> <source>...)
# A program, a test or a benchmark: it sees only the include roots of the libraries it links.
function(lcd_add_executable name)
    add_executable(${name} ${ARGN})
    target_link_libraries(${name} PRIVATE lcd_warnings)
endfunction()
