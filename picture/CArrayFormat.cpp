// SPDX-License-Identifier: GPL-3.0-or-later
// C arrays for firmware:
//   .h  static const uint8_t NAME[1024], with an include guard, so every file that includes it may hold
//       its own copy;
//   .c  the same array with external linkage, const uint8_t NAME[1024];
// both byte page * 128 + column, bit 0 the page's top row, 1 lit, after #include <stdint.h> (and
// <avr/pgmspace.h> with PROGMEM). An animation is NAME[FRAMES][1024], each frame's bytes, and
// NAME_ms[FRAMES], how long each frame shows in milliseconds (uint32_t). A picture smaller than the display
// keeps that layout at its own width: NAME[PAGES * WIDTH], byte page * WIDTH + column, with NAME_width and
// NAME_height (uint8_t) beside it.

#include <algorithm>

#include "picture/HexBytes.h"
#include "picture/PictureFormats.h"

namespace lcd {
namespace {

// A picture's pages, each after a comment naming it.
void AppendPages(std::string& out, const PageBuffer& pages, CanvasSize size, const std::string& indent) {
    for (int page = 0; page < size.Pages(); ++page) {
        out += indent + "/* page " + std::to_string(page) + " */\n";
        AppendHexBytes(out, pages.data() + page * size.width, static_cast<std::size_t>(size.width), indent);
    }
}

// A C file around the arrays' definitions: the include guard (for a header) and the includes.
std::string CFile(const std::string& name, bool progmem, bool header, const std::string& definitions) {
    std::string out;
    std::string guard;
    if (header) {
        std::transform(name.begin(), name.end(), std::back_inserter(guard),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        guard += "_H";
        out += "#ifndef " + guard + "\n#define " + guard + "\n\n";
    }
    out += "#include <stdint.h>\n";
    if (progmem) {
        out += "#include <avr/pgmspace.h>\n";
    }
    out += "\n" + definitions;
    if (header) {
        out += "\n#endif /* " + guard + " */\n";
    }
    return out;
}

// The start of an array's definition, "static const uint8_t logo[1024] PROGMEM = {".
std::string ArrayStart(const std::string& type, const std::string& declarator, bool progmem, bool header) {
    return std::string(header ? "static const " : "const ") + type + " " + declarator +
           (progmem ? " PROGMEM" : "") + " = {\n";
}

// What a picture is, for the comment above its array: "128 x 64 KS0108 picture: byte page * 128 + column".
std::string Described(CanvasSize size, const std::string& what) {
    return std::to_string(size.width) + " x " + std::to_string(size.height) + " KS0108 " + what;
}

// NAME_width and NAME_height, for a picture that is not the display's size (nothing for one that is, whose
// files stay as they always were).
std::string SizeConstants(CanvasSize size, const std::string& name, bool header) {
    if (size.IsDisplay()) {
        return {};
    }
    const std::string type = header ? "static const uint8_t " : "const uint8_t ";
    return type + name + "_width = " + std::to_string(size.width) + ";\n" + type + name +
           "_height = " + std::to_string(size.height) + ";\n\n";
}

std::string CArray(const PageBuffer& pages, CanvasSize size, const std::string& name, bool progmem,
                   bool header) {
    const std::string width = std::to_string(size.width);
    std::string definitions = SizeConstants(size, name, header) + "/* " + Described(size, "picture") +
                              ": byte page * " + width + " + column, bit 0 the page's top row, 1 lit. */\n";
    definitions += ArrayStart("uint8_t", name + "[" + std::to_string(size.Bytes()) + "]", progmem, header);
    AppendPages(definitions, pages, size, "    ");
    definitions += "};\n";
    return CFile(name, progmem, header, definitions);
}

std::string AnimationCArray(std::span<const TimedFrame> frames, const std::string& name, bool progmem,
                            bool header) {
    const CanvasSize size = frames.empty() ? CanvasSize{} : frames.front().size;
    const std::string count = std::to_string(frames.size());
    std::string definitions = SizeConstants(size, name, header) + "/* " + count + " frames of a " +
                              Described(size, "animation") + ": " + name + "[frame][page * " +
                              std::to_string(size.width) +
                              " + column], bit 0 the page's top row, 1 lit;\n   " + name +
                              "_ms[frame] how long the frame shows, in milliseconds. */\n";
    definitions += ArrayStart("uint8_t", name + "[" + count + "][" + std::to_string(size.Bytes()) + "]",
                              progmem, header);
    for (std::size_t frame = 0; frame < frames.size(); ++frame) {
        definitions += "    /* frame " + std::to_string(frame) + " */\n    {\n";
        AppendPages(definitions, frames[frame].pages, size, "        ");
        definitions += "    },\n";
    }
    definitions += "};\n\n" + ArrayStart("uint32_t", name + "_ms[" + count + "]", progmem, header);
    for (std::size_t frame = 0; frame < frames.size(); ++frame) {
        definitions +=
            (frame % 10 == 0 ? "    " : " ") + std::to_string(frames[frame].duration.count()) + ",";
        definitions += frame % 10 == 9 || frame + 1 == frames.size() ? "\n" : "";
    }
    definitions += "};\n";
    return CFile(name, progmem, header, definitions);
}

template <bool Header>
std::string Picture(const PageBuffer& pages, CanvasSize size, const std::string&, const std::string& name,
                    const PictureFileOptions& options) {
    return CArray(pages, size, name, options.progmem, Header);
}

template <bool Header>
std::string Frames(std::span<const TimedFrame> frames, const std::string& name,
                   const PictureFileOptions& options) {
    return AnimationCArray(frames, name, options.progmem, Header);
}

}  // namespace

extern const PictureFormat CHeaderFormat{".h", "C headers for firmware", &Picture<true>, &Frames<true>, true,
                                         true};
extern const PictureFormat CSourceFormat{
    ".c", "C sources for firmware", &Picture<false>, &Frames<false>, true, true};

}  // namespace lcd
