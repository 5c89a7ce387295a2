#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

namespace lcd {

// Writes a file whole or not at all. The content goes to a new file beside the target, which is flushed to
// the disk and renamed over the target only when every write, the flush and the close succeeded; on any
// failure that file is removed, the target is left as it was, and std::runtime_error names the path and
// the system's reason. A target that exists but is not a regular file (a directory, a device, a pipe) is
// refused before anything is written, so a save can never replace a device node.
void SaveFileAtomically(const std::string& path, const std::function<void(std::ostream&)>& writeContent);
void SaveFileAtomically(const std::string& path, std::string_view content);

}  // namespace lcd
