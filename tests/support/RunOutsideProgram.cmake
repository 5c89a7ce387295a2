# SPDX-License-Identifier: GPL-3.0-or-later
# cmake -DPROGRAM=<name> -DPACKAGE=<Debian package> -P RunOutsideProgram.cmake -- <argument>...
# Runs a program found on PATH with the arguments, for a test that runs another program: fails with the
# program's own status, or, when the program is missing, with a line naming the Debian package to install.
find_program(program_path "${PROGRAM}" NO_CACHE)
if(NOT program_path)
    message(FATAL_ERROR "${PROGRAM} is missing: install Debian's package ${PACKAGE} "
                        "(scripts/ensure-packages.sh test installs it)")
endif()
set(arguments)
set(past_separator FALSE)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(index RANGE ${last})
    if(past_separator)
        list(APPEND arguments "${CMAKE_ARGV${index}}")
    elseif(CMAKE_ARGV${index} STREQUAL "--")
        set(past_separator TRUE)
    endif()
endforeach()
execute_process(COMMAND "${program_path}" ${arguments} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} failed: ${status}")
endif()
