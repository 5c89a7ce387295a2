// SPDX-License-Identifier: GPL-3.0-or-later
#include "PictureFiles.h"

#include <QBuffer>
#include <QByteArray>
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <filesystem>

#include "picture/BitmapExport.h"
#include "files/SaveFile.h"
#include "files/VisibleText.h"

namespace lcd {
namespace {

struct Extension {
    std::string_view text;
    PictureFileFormat format;
};

constexpr std::array<Extension, 6> Extensions{{{".h", PictureFileFormat::CHeader},
                                               {".c", PictureFileFormat::CSource},
                                               {".xbm", PictureFileFormat::Xbm},
                                               {".pbm", PictureFileFormat::Pbm},
                                               {".bmp", PictureFileFormat::Bmp},
                                               {".png", PictureFileFormat::Png}}};

// C's keywords up to C23, which no array may be named.
constexpr std::string_view CKeywords[] = {
    "alignas",      "alignof",  "auto",          "bool",         "break",
    "case",         "char",     "const",         "constexpr",    "continue",
    "default",      "do",       "double",        "else",         "enum",
    "extern",       "false",    "float",         "for",          "goto",
    "if",           "inline",   "int",           "long",         "nullptr",
    "register",     "restrict", "return",        "short",        "signed",
    "sizeof",       "static",   "static_assert", "struct",       "switch",
    "thread_local", "true",     "typedef",       "typeof",       "typeof_unqual",
    "union",        "unsigned", "void",          "volatile",     "while",
    "_Alignas",     "_Alignof", "_Atomic",       "_BitInt",      "_Bool",
    "_Complex",     "_Generic", "_Noreturn",     "_Thread_local"};

bool IsLit(const PageBuffer& pages, int column, int row) {
    return ((pages[static_cast<std::size_t>((row / 8) * DisplayColumns + column)] >> (row % 8)) & 1) != 0;
}

std::string Lowered(std::string_view text) {
    std::string lowered(text);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lowered;
}

std::string Hex(std::uint8_t byte) {
    std::array<char, 5> text{};
    std::snprintf(text.data(), text.size(), "0x%02x", byte);
    return text.data();
}

// Bytes as C initialisers, sixteen a line.
void AppendBytes(std::string& out, const std::uint8_t* bytes, std::size_t count,
                 const std::string& indent = "    ") {
    for (std::size_t i = 0; i < count; ++i) {
        out += (i % 16 == 0 ? indent : " ") + Hex(bytes[i]) + ",";
        if (i % 16 == 15 || i + 1 == count) {
            out += "\n";
        }
    }
}

// A picture's pages, each after a comment naming it.
void AppendPages(std::string& out, const PageBuffer& pages, const std::string& indent) {
    for (int page = 0; page < DisplayPages; ++page) {
        out += indent + "/* page " + std::to_string(page) + " */\n";
        AppendBytes(out, pages.data() + page * DisplayColumns, DisplayColumns, indent);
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

// The start of an array's definition, "static const uint8_t logo[1024] PROGMEM = {": a header's arrays are
// static, so that every file that includes it may hold its own copy.
std::string ArrayStart(const std::string& type, const std::string& declarator, bool progmem, bool header) {
    return std::string(header ? "static const " : "const ") + type + " " + declarator +
           (progmem ? " PROGMEM" : "") + " = {\n";
}

std::string CArray(const PageBuffer& pages, const std::string& name, bool progmem, bool header) {
    std::string definitions =
        "/* 128 x 64 KS0108 picture: byte page * 128 + column, bit 0 the page's top row, 1 lit. */\n";
    definitions += ArrayStart("uint8_t", name + "[1024]", progmem, header);
    AppendPages(definitions, pages, "    ");
    definitions += "};\n";
    return CFile(name, progmem, header, definitions);
}

std::string AnimationCArray(std::span<const TimedFrame> frames, const std::string& name, bool progmem,
                            bool header) {
    const std::string count = std::to_string(frames.size());
    std::string definitions = "/* " + count + " frames of a 128 x 64 KS0108 animation: " + name +
                              "[frame][page * 128 + column], bit 0 the page's top row, 1 lit;\n   " + name +
                              "_ms[frame] how long the frame shows, in milliseconds. */\n";
    definitions += ArrayStart("uint8_t", name + "[" + count + "][1024]", progmem, header);
    for (std::size_t frame = 0; frame < frames.size(); ++frame) {
        definitions += "    /* frame " + std::to_string(frame) + " */\n    {\n";
        AppendPages(definitions, frames[frame].pages, "        ");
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

// Each row left to right, the leftmost pixel in the lowest bit.
std::string Xbm(const PageBuffer& pages, const std::string& name) {
    std::string out = "#define " + name + "_width 128\n#define " + name + "_height 64\n";
    out += "static unsigned char " + name + "_bits[] = {\n";
    std::array<std::uint8_t, DisplayColumns / 8 * DisplayRows> bits{};
    for (int row = 0; row < DisplayRows; ++row) {
        for (int column = 0; column < DisplayColumns; ++column) {
            if (IsLit(pages, column, row)) {
                bits[static_cast<std::size_t>(row * DisplayColumns / 8 + column / 8)] |=
                    static_cast<std::uint8_t>(1U << (column % 8));
            }
        }
    }
    AppendBytes(out, bits.data(), bits.size());
    out += "};\n";
    return out;
}

// Each row left to right, the leftmost pixel in the highest bit.
std::string Pbm(const PageBuffer& pages) {
    std::string out = "P4\n128 64\n";
    for (int row = 0; row < DisplayRows; ++row) {
        for (int byte = 0; byte < DisplayColumns / 8; ++byte) {
            unsigned bits = 0;
            for (int bit = 0; bit < 8; ++bit) {
                bits = (bits << 1) | (IsLit(pages, byte * 8 + bit, row) ? 1U : 0U);
            }
            out += static_cast<char>(bits);
        }
    }
    return out;
}

std::string Bmp(const PageBuffer& pages) {
    const BMPFileBuffer file = MakeBMPFile(pages);
    return {reinterpret_cast<const char*>(file.data()), file.size()};
}

// The name options give, or one made of the path's.
std::string ArrayName(const std::string& path, const PictureFileOptions& options) {
    if (!options.name.empty() && !IsCIdentifier(options.name)) {
        throw std::invalid_argument("'" + VisibleText(options.name) + "' is not a C identifier");
    }
    return options.name.empty() ? CIdentifierFor(path) : options.name;
}

}  // namespace

std::optional<PictureFileFormat> PictureFileFormatFor(std::string_view path) {
    const std::string extension = Lowered(std::filesystem::path(path).extension().string());
    for (const Extension& entry : Extensions) {
        if (entry.text == extension) {
            return entry.format;
        }
    }
    return std::nullopt;
}

std::string PictureFileExtensions() {
    std::string list;
    for (const Extension& entry : Extensions) {
        list += (list.empty() ? "" : " ") + std::string(entry.text);
    }
    return list;
}

bool IsCIdentifier(std::string_view name) {
    const auto isWordCharacter = [](unsigned char c) { return std::isalnum(c) != 0 || c == '_'; };
    return !name.empty() && std::isalpha(static_cast<unsigned char>(name.front())) != 0 &&
           std::all_of(name.begin(), name.end(), isWordCharacter) &&
           std::find(std::begin(CKeywords), std::end(CKeywords), name) == std::end(CKeywords);
}

std::string CIdentifierFor(std::string_view path) {
    std::string name = std::filesystem::path(path).stem().string();
    for (char& c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x80 || (std::isalnum(u) == 0 && c != '_')) {
            c = '_';
        }
    }
    if (name.empty()) {
        return "picture";
    }
    if (!IsCIdentifier(name)) {
        name = std::isalpha(static_cast<unsigned char>(name.front())) != 0 ? name + "_picture"
                                                                           : "picture_" + name;
    }
    return name;
}

QImage MakePictureImage(const PageBuffer& pages) {
    QImage image(DisplayColumns, DisplayRows, QImage::Format_Mono);
    image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    for (int row = 0; row < DisplayRows; ++row) {
        for (int column = 0; column < DisplayColumns; ++column) {
            image.setPixel(column, row, IsLit(pages, column, row) ? 1 : 0);
        }
    }
    return image;
}

std::string EncodePng(const QImage& image, const std::string& path) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) {
        throw std::runtime_error("Could not save '" + VisibleText(path) +
                                 "': the picture could not be made a PNG");
    }
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

std::string EncodePictureFile(const std::string& path, const PageBuffer& pages,
                              const PictureFileOptions& options) {
    const std::optional<PictureFileFormat> format = PictureFileFormatFor(path);
    if (!format) {
        throw UnknownPictureExtension("'" + VisibleText(path) + "' does not end in one of " +
                                      PictureFileExtensions() + ", so its format is unknown");
    }
    const std::string name = ArrayName(path, options);
    switch (*format) {
        case PictureFileFormat::CHeader:
            return CArray(pages, name, options.progmem, true);
        case PictureFileFormat::CSource:
            return CArray(pages, name, options.progmem, false);
        case PictureFileFormat::Xbm:
            return Xbm(pages, name);
        case PictureFileFormat::Pbm:
            return Pbm(pages);
        case PictureFileFormat::Bmp:
            return Bmp(pages);
        case PictureFileFormat::Png:
            break;
    }
    return EncodePng(MakePictureImage(pages), path);
}

void SavePictureFile(const std::string& path, const PageBuffer& pages, const PictureFileOptions& options) {
    SaveFileAtomically(path, EncodePictureFile(path, pages, options));
}

bool HoldsAnimation(std::string_view path) {
    const std::optional<PictureFileFormat> format = PictureFileFormatFor(path);
    return format == PictureFileFormat::CHeader || format == PictureFileFormat::CSource;
}

std::string EncodeAnimationFile(const std::string& path, std::span<const TimedFrame> frames,
                                const PictureFileOptions& options) {
    if (!HoldsAnimation(path)) {
        throw UnknownPictureExtension("'" + VisibleText(path) +
                                      "' does not end in .h or .c, the formats that hold an animation");
    }
    if (frames.empty()) {
        throw std::invalid_argument("an animation of no frames cannot be written");
    }
    return AnimationCArray(frames, ArrayName(path, options), options.progmem,
                           PictureFileFormatFor(path) == PictureFileFormat::CHeader);
}

void SaveAnimationFile(const std::string& path, std::span<const TimedFrame> frames,
                       const PictureFileOptions& options) {
    SaveFileAtomically(path, EncodeAnimationFile(path, frames, options));
}

}  // namespace lcd
