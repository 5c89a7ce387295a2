// SPDX-License-Identifier: GPL-3.0-or-later
// Writes lcdctl's bash completion, made from its tables, to the file named: the build runs it.

#include <iostream>
#include <string>

#include "cli/Completion.h"
#include "files/SaveFile.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make-lcdctl-completion OUT\n";
        return 2;
    }
    try {
        lcd::SaveFileAtomically(argv[1], lcd::cli::BashCompletion());
    } catch (const std::exception& error) {
        std::cerr << "make-lcdctl-completion: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
