// SPDX-License-Identifier: GPL-3.0-or-later
// C arrays for firmware:
//   .h  static const uint8_t NAME[1024], with an include guard, so every file that includes it may hold
//       its own copy;
//   .c  the same array with external linkage, const uint8_t NAME[1024];
// both byte page * 128 + column, bit 0 the page's top row, 1 lit, after #include <stdint.h> (and
// <avr/pgmspace.h> with PROGMEM). An animation is NAME[FRAMES][1024], each frame's bytes, and
// NAME_ms[FRAMES], how long each frame shows in milliseconds (uint32_t). A picture smaller than the display
// keeps that layout at its own width: NAME[PAGES * WIDTH], byte page * WIDTH + column, with NAME_width and
// NAME_height (uint8_t) beside it. A batch holds several pictures, each its own array (or animation) under
// its own name, every one with its NAME_width and NAME_height. Compressed (picture/CompressedAnimation.cpp),
// every picture is an animation of its first frame and the runs of bytes each later frame changes.

#include <span>

#include "picture/CArrayNames.h"
#include "picture/CArrayText.h"
#include "picture/HexBytes.h"
#include "picture/PictureFormats.h"

namespace lcd {

void AppendPages(std::string& out, const PageBuffer& pages, CanvasSize size, const std::string& indent) {
    for (int page = 0; page < size.Pages(); ++page) {
        out += indent + "/* page " + std::to_string(page) + " */\n";
        AppendHexBytes(out, pages.data() + page * size.width, static_cast<std::size_t>(size.width), indent);
    }
}

std::string ArrayStart(const std::string& type, const std::string& declarator, bool progmem, bool header) {
    return std::string(header ? "static const " : "const ") + type + " " + declarator +
           (progmem ? " PROGMEM" : "") + " = {\n";
}

std::string Described(CanvasSize size, const std::string& what) {
    return std::to_string(size.width) + " x " + std::to_string(size.height) + " KS0108 " + what;
}

std::string SizeConstants(CanvasSize size, const std::string& name, bool header) {
    const std::string type = header ? "static const uint8_t " : "const uint8_t ";
    return type + name + std::string(CArraySuffix::Width) + " = " + std::to_string(size.width) + ";\n" +
           type + name + std::string(CArraySuffix::Height) + " = " + std::to_string(size.height) + ";\n\n";
}

std::string DurationsArray(std::span<const TimedFrame> frames, const std::string& name, bool progmem,
                           bool header) {
    std::string out = ArrayStart(
        "uint32_t", name + std::string(CArraySuffix::Durations) + "[" + std::to_string(frames.size()) + "]",
        progmem, header);
    for (std::size_t frame = 0; frame < frames.size(); ++frame) {
        out += (frame % 10 == 0 ? "    " : " ") + std::to_string(frames[frame].duration.count()) + ",";
        out += frame % 10 == 9 || frame + 1 == frames.size() ? "\n" : "";
    }
    return out + "};\n";
}

namespace {

// A C file around the arrays' definitions: the include guard (for a header) and the includes.
std::string CFile(const std::string& name, bool progmem, bool header, const std::string& definitions) {
    std::string out;
    const std::string guard = CIncludeGuard(name);
    if (header) {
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

// The definitions of one picture's array. sized: with its NAME_width and NAME_height.
std::string PictureDefinitions(const PageBuffer& pages, CanvasSize size, const std::string& name,
                               bool progmem, bool header, bool sized) {
    const std::string width = std::to_string(size.width);
    std::string definitions = (sized ? SizeConstants(size, name, header) : std::string()) + "/* " +
                              Described(size, "picture") + ": byte page * " + width +
                              " + column, bit 0 the page's top row, 1 lit. */\n";
    definitions += ArrayStart("uint8_t", name + "[" + std::to_string(size.Bytes()) + "]", progmem, header);
    AppendPages(definitions, pages, size, "    ");
    definitions += "};\n";
    return definitions;
}

std::string AnimationDefinitions(std::span<const TimedFrame> frames, const std::string& name, bool progmem,
                                 bool header, bool sized) {
    const CanvasSize size = frames.empty() ? CanvasSize{} : frames.front().size;
    const std::string count = std::to_string(frames.size());
    const std::string durations = name + std::string(CArraySuffix::Durations);
    std::string definitions = (sized ? SizeConstants(size, name, header) : std::string()) + "/* " + count +
                              " frames of a " + Described(size, "animation") + ": " + name +
                              "[frame][page * " + std::to_string(size.width) +
                              " + column], bit 0 the page's top row, 1 lit;\n   " + durations +
                              "[frame] how long the frame shows, in milliseconds. */\n";
    definitions += ArrayStart("uint8_t", name + "[" + count + "][" + std::to_string(size.Bytes()) + "]",
                              progmem, header);
    for (std::size_t frame = 0; frame < frames.size(); ++frame) {
        definitions += "    /* frame " + std::to_string(frame) + " */\n    {\n";
        AppendPages(definitions, frames[frame].pages, size, "        ");
        definitions += "    },\n";
    }
    return definitions + "};\n\n" + DurationsArray(frames, name, progmem, header);
}

// A single picture's file keeps the display's size unsaid, as its files always have.
// Compressed, a still picture is an animation of one frame, so that firmware plays it as it plays any.
template <bool Header>
std::string Picture(const PageBuffer& pages, CanvasSize size, const std::string&, const std::string& name,
                    const PictureFileOptions& options) {
    if (options.compress) {
        const TimedFrame still{pages, {}, size};
        return CFile(name, options.progmem, Header,
                     CompressedAnimationDefinitions({&still, 1}, name, options.progmem, Header));
    }
    return CFile(name, options.progmem, Header,
                 PictureDefinitions(pages, size, name, options.progmem, Header, !size.IsDisplay()));
}

template <bool Header>
std::string Frames(std::span<const TimedFrame> frames, const std::string& name,
                   const PictureFileOptions& options) {
    if (options.compress) {
        return CFile(name, options.progmem, Header,
                     CompressedAnimationDefinitions(frames, name, options.progmem, Header));
    }
    const bool sized = !frames.empty() && !frames.front().size.IsDisplay();
    return CFile(name, options.progmem, Header,
                 AnimationDefinitions(frames, name, options.progmem, Header, sized));
}

// One picture of a batch.
std::string BatchDefinitions(const NamedPicture& picture, bool progmem, bool header, bool compress) {
    if (compress) {
        return CompressedAnimationDefinitions(picture.frames, picture.name, progmem, header);
    }
    if (picture.moving) {
        return AnimationDefinitions(picture.frames, picture.name, progmem, header, true);
    }
    return PictureDefinitions(picture.frames.front().pages, picture.frames.front().size, picture.name,
                              progmem, header, true);
}

template <bool Header>
std::string Batch(std::span<const NamedPicture> pictures, const std::string& guardName,
                  const PictureFileOptions& options) {
    std::string definitions;
    for (const NamedPicture& picture : pictures) {
        definitions += (definitions.empty() ? "" : "\n") +
                       BatchDefinitions(picture, options.progmem, Header, options.compress);
    }
    return CFile(guardName, options.progmem, Header, definitions);
}

}  // namespace

extern const PictureFormat CHeaderFormat{
    ".h", "C headers for firmware", &Picture<true>, &Frames<true>, true, true, &Batch<true>};
extern const PictureFormat CSourceFormat{
    ".c", "C sources for firmware", &Picture<false>, &Frames<false>, true, true, &Batch<false>};

}  // namespace lcd
