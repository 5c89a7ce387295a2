// SPDX-License-Identifier: GPL-3.0-or-later
#include "PictureFiles.h"

#include <QBuffer>
#include <QByteArray>
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <set>

#include "files/SaveFile.h"
#include "files/VisibleText.h"
#include "picture/CArrayNames.h"
#include "picture/PictureFormats.h"

namespace lcd {
namespace {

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

// The name options give, or one made of the path's.
std::string ArrayName(const std::string& path, const PictureFileOptions& options) {
    // A given name is checked, never repaired: "my logo" throws rather than becoming "my_logo",
    // while an empty one is made from the path. Because every format calls this, a bad name is
    // refused even for a PNG, which stores no name.
    if (!options.name.empty() && !IsCIdentifier(options.name)) {
        throw std::invalid_argument("'" + VisibleText(options.name) + "' is not a C identifier");
    }
    return options.name.empty() ? CIdentifierFor(path) : options.name;
}

// Every character that cannot be in an identifier made '_'.
std::string IdentifierCharacters(std::string name) {
    // Works on bytes. Each byte of a UTF-8 character is 0x80 or above, so "café" becomes "caf__",
    // one '_' for each byte. The byte is passed to std::isalnum as unsigned char, so a negative
    // char never reaches it.
    for (char& c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x80 || (std::isalnum(u) == 0 && c != '_')) {
            c = '_';
        }
    }
    return name;
}

// What a C array file declares for a picture of that name.
std::vector<std::string> Declared(const std::string& name) {
    // One entry for each suffix in CArraySuffixes, in its order, each appended to the name.
    // BatchNames and EncodePictureBatch compare these lists rather than bare names, so two
    // pictures clash when any of their declarations would.
    std::vector<std::string> declared;
    for (const std::string_view suffix : CArraySuffixes) {
        declared.push_back(name + std::string(suffix));
    }
    return declared;
}

}  // namespace

std::string PictureFileExtensions() {
    // Space-separated, in the table's order. The first extension is appended after an empty
    // string, so the list has no leading space.
    std::string list;
    for (const PictureFormat* format : PictureFormats()) {
        list += (list.empty() ? "" : " ") + std::string(format->extension);
    }
    return list;
}

// Pictures are stored as pages of 8 rows. Byte (row / 8) * width + column holds a column's 8
// pixels, and bit row % 8 counts from the page's top. For row 10, column 5 and width 128 that is
// byte 133, bit 2. No bounds are checked here.
bool IsLit(const PageBuffer& pages, int column, int row, int width) {
    return ((pages[static_cast<std::size_t>((row / 8) * width + column)] >> (row % 8)) & 1) != 0;
}

bool IsCIdentifier(std::string_view name) {
    // A leading '_' fails std::isalpha just as a leading digit does, so "_logo" and "9lives" are
    // both refused. The keyword search is exact and case-sensitive, so "Int" is accepted.
    const auto isWordCharacter = [](unsigned char c) { return std::isalnum(c) != 0 || c == '_'; };
    return !name.empty() && std::isalpha(static_cast<unsigned char>(name.front())) != 0 &&
           std::all_of(name.begin(), name.end(), isWordCharacter) &&
           std::find(std::begin(CKeywords), std::end(CKeywords), name) == std::end(CKeywords);
}

std::string CIdentifierFor(std::string_view path) {
    // Only the stem counts: "/tmp/my logo.png" gives "my_logo". A stem that is still no identifier
    // gains a word on the side that makes it one. "int" becomes "int_picture", while "9lives" and
    // "_x" become "picture_9lives" and "picture__x", since a suffix cannot change their first
    // character.
    std::string name = IdentifierCharacters(std::filesystem::path(path).stem().string());
    // An empty stem has no first character to test, so it is answered here, before front() is
    // called below.
    if (name.empty()) {
        return "picture";
    }
    if (!IsCIdentifier(name)) {
        name = std::isalpha(static_cast<unsigned char>(name.front())) != 0 ? name + "_picture"
                                                                           : "picture_" + name;
    }
    return name;
}

std::vector<std::string> BatchNames(std::span<const std::string> inputs, const std::string& prefix,
                                    const std::string& output) {
    // The output's include guard is seeded as taken, so no picture's declarations can collide with
    // it. Every name given out is then added, so each later input is checked against all earlier
    // ones.
    std::set<std::string> taken{CIncludeGuard(CIdentifierFor(output))};
    std::vector<std::string> names;
    for (const std::string& input : inputs) {
        std::string base = CIdentifierFor(input);
        // With a prefix, the stem's characters are used as they are, without CIdentifierFor's
        // "picture" fixes. Prefix "icons" and "9.png" give "icons_9", an identifier because the
        // prefix comes first.
        if (!prefix.empty()) {
            base = prefix + "_" + IdentifierCharacters(std::filesystem::path(input).stem().string());
            base = IsCIdentifier(base) ? base : base + "_picture";  // "static" + "_assert"
        }
        std::string name = base;
        const auto isTaken = [&taken](const std::string& declared) { return taken.contains(declared); };
        // Counting starts at 2: a clash on "logo" tries "logo_2", then "logo_3". A candidate is
        // kept only when none of its declarations is taken.
        for (int n = 2; std::ranges::any_of(Declared(name), isTaken); ++n) {
            name = base + "_" + std::to_string(n);
        }
        // Every declaration of the chosen name is reserved, not only the name itself, since a
        // later picture could clash through one of its suffixed names.
        for (std::string& declared : Declared(name)) {
            taken.insert(std::move(declared));
        }
        names.push_back(name);
    }
    return names;
}

QImage MakePictureImage(const PageBuffer& pages, CanvasSize size) {
    // Format_Mono stores indexes into the two-entry colour table, where index 0 is white and 1 is
    // black. Each lit pixel is therefore written as 1 and shows black.
    QImage image(size.width, size.height, QImage::Format_Mono);
    image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    for (int row = 0; row < size.height; ++row) {
        for (int column = 0; column < size.width; ++column) {
            image.setPixel(column, row, IsLit(pages, column, row, size.width) ? 1 : 0);
        }
    }
    return image;
}

std::string EncodePng(const QImage& image, const std::string& path) {
    QByteArray bytes;
    // The QBuffer writes into bytes in memory, so nothing reaches the disk here.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) {
        throw std::runtime_error("Could not save '" + VisibleText(path) +
                                 "': the picture could not be made a PNG");
    }
    // The length is passed explicitly because PNG data contains zero bytes. A string built from
    // constData alone would stop at the first of them.
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

std::string EncodePictureFile(const std::string& path, const PageBuffer& pages,
                              const PictureFileOptions& options, CanvasSize size) {
    // The format is looked up before anything is encoded. An unknown extension therefore throws,
    // listing the known ones, and nothing is made.
    const PictureFormat* format = PictureFormatFor(path);
    if (format == nullptr) {
        throw UnknownPictureExtension("'" + VisibleText(path) + "' does not end in one of " +
                                      PictureFileExtensions() + ", so its format is unknown");
    }
    // ArrayName is evaluated as an argument before encode runs. An invalid options.name therefore
    // throws std::invalid_argument before the format produces anything.
    return format->encode(pages, size, path, ArrayName(path, options), options);
}

void SavePictureFile(const std::string& path, const PageBuffer& pages, const PictureFileOptions& options,
                     CanvasSize size) {
    // The bytes are made whole first. Any encoding error throws before SaveFileAtomically is
    // reached, leaving an existing file as it was.
    SaveFileAtomically(path, EncodePictureFile(path, pages, options, size));
}

bool HoldsAnimation(std::string_view path) {
    const PictureFormat* format = PictureFormatFor(path);
    // A format can hold an animation only if it fills in encodeFrames; the other formats leave it
    // null.
    return format != nullptr && format->encodeFrames != nullptr;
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
    // HoldsAnimation has already shown that the lookup is non-null and that encodeFrames is set,
    // so neither is checked again.
    return PictureFormatFor(path)->encodeFrames(frames, ArrayName(path, options), options);
}

void SaveAnimationFile(const std::string& path, std::span<const TimedFrame> frames,
                       const PictureFileOptions& options) {
    SaveFileAtomically(path, EncodeAnimationFile(path, frames, options));
}

std::string EncodePictureBatch(const std::string& path, std::span<const NamedPicture> pictures,
                               const PictureFileOptions& options) {
    const PictureFormat* format = PictureFormatFor(path);
    if (format == nullptr || format->encodeBatch == nullptr) {
        throw UnknownPictureExtension("'" + VisibleText(path) +
                                      "' does not end in .h or .c, the formats that hold several pictures");
    }
    if (pictures.empty()) {
        throw std::invalid_argument("a file of no pictures cannot be written");
    }
    // Collects every declaration of every picture. "logo" given twice throws at its first repeated
    // declaration, as does any pair whose suffixed names meet.
    std::set<std::string> declared;
    for (const NamedPicture& picture : pictures) {
        if (!IsCIdentifier(picture.name)) {
            throw std::invalid_argument("'" + VisibleText(picture.name) + "' is not a C identifier");
        }
        if (picture.frames.empty()) {
            throw std::invalid_argument("'" + picture.name + "' has no frames to write");
        }
        for (std::string& name : Declared(picture.name)) {
            if (!declared.insert(name).second) {
                throw std::invalid_argument("two pictures would both declare '" + name + "'");
            }
        }
    }
    // The guard name comes from the output path through CIdentifierFor. BatchNames passes the same
    // identifier to CIncludeGuard when it reserves the guard.
    return format->encodeBatch(pictures, CIdentifierFor(path), options);
}

void SavePictureBatch(const std::string& path, std::span<const NamedPicture> pictures,
                      const PictureFileOptions& options) {
    SaveFileAtomically(path, EncodePictureBatch(path, pictures, options));
}

}  // namespace lcd
