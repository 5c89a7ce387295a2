// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

#include "files/TemporaryFile.h"

namespace lcd {

// Writes a file whole or not at all.
// - Where: a symbolic link is written through to the file its chain of links ends at (created there when
//   the link dangles), never replaced itself (see SaveTarget.h). A path that reaches anything but a regular
//   file (a directory, a device, a pipe, a terminal) is refused before anything is written, so a save never
//   writes to or replaces a special file. An existing file the person could not write is refused too
//   ("Permission denied"), as a shell's ">" refuses it.
// - How: the content goes to a new file in the target's folder (see Temporary), which is flushed to the
//   disk and only then given the target's name; on any failure it is removed and the target is left as it
//   was. The file replaced keeps its permission bits (and, when run as root, its owner and group); a new
//   file gets 0666 less the umask.
// - Failure: std::runtime_error "Could not save 'PATH' (which links to 'TARGET'): REASON", the names as
//   VisibleText shows them, the reason the system's own where it has one. An exception from the content
//   writer passes through as it is, after the same clean-up.
void SaveFileAtomically(const std::string& path, const std::function<void(std::ostream&)>& writeContent,
                        Temporary temporary = Temporary::NamelessWhereSupported);
void SaveFileAtomically(const std::string& path, std::string_view content,
                        Temporary temporary = Temporary::NamelessWhereSupported);

}  // namespace lcd
