// SPDX-License-Identifier: GPL-3.0-or-later
#include "FontFile.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <set>

#include "bus/PageBuffer.h"
#include "files/RegularFile.h"
#include "files/VisibleText.h"

namespace lcd {
namespace {

// More than any font needs (the largest CJK collections are well under it), and a bound on what a wrong
// file name can make the program read.
constexpr off_t MaxFontFileBytes = off_t{256} << 20;

// Error messages quote the path through VisibleText rather than as raw bytes.
std::string Quoted(const std::string& path) {
    return "'" + VisibleText(path) + "'";
}

// Formats a FreeType error number in hexadecimal, for example 2 as "FreeType error 0x02".
std::string FreeTypeError(FT_Error error) {
    char text[32];
    std::snprintf(text, sizeof text, "FreeType error 0x%02X", static_cast<unsigned>(error));
    return text;
}

// Owns one file descriptor and closes it when destroyed. It cannot be copied, so the descriptor is
// closed exactly once.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() { ::close(fd_); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }

  private:
    int fd_;
};

std::vector<unsigned char> ReadFontFile(const std::string& path) {
    // Held in an optional so that it can be constructed inside the try, which rewraps open
    // failures as FontError, and still be used, and closed, after it.
    std::optional<Descriptor> file;
    try {
        file.emplace(OpenRegularFileForReading(path));
    } catch (const std::runtime_error& error) {
        throw FontError(error.what());
    }
    struct stat status {};
    if (::fstat(file->Get(), &status) != 0) {
        throw FontError("Could not read " + Quoted(path) + ": " + std::strerror(errno));
    }
    // The size is bounded before anything is allocated.
    if (status.st_size > MaxFontFileBytes) {
        throw FontError(Quoted(path) + " is over 256 MB, more than any font file");
    }
    std::vector<unsigned char> bytes(static_cast<std::size_t>(status.st_size));
    std::size_t done = 0;
    // read may return fewer bytes than asked for, so the loop continues until the stat size is
    // reached or the end of the file.
    while (done < bytes.size()) {
        const ssize_t got = ::read(file->Get(), bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            throw FontError("Could not read " + Quoted(path) + ": " + std::strerror(errno));
        }
        if (got == 0) {
            break;  // the file shrank while it was read: what was read is judged as it is
        }
        done += static_cast<std::size_t>(got);
    }
    // Drops the unread tail when the file shrank.
    bytes.resize(done);
    if (bytes.empty()) {
        throw FontError(Quoted(path) + " is empty, no font");
    }
    return bytes;
}

// FreeType with one face read from memory; freed on every way out.
class FreeTypeFace {
  public:
    // FT_New_Memory_Face reads from the caller's buffer without copying it, so `bytes` must
    // outlive this object. If the face cannot be made, the constructor throws and the destructor
    // never runs, which is why the library is freed by hand before throwing.
    FreeTypeFace(const std::vector<unsigned char>& bytes, const std::string& path) {
        if (const FT_Error error = FT_Init_FreeType(&library_); error != 0) {
            throw FontError("FreeType could not start: " + FreeTypeError(error));
        }
        const FT_Error error =
            FT_New_Memory_Face(library_, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &face_);
        // FreeType tries every kind of font it knows, so a cut file is often no kind at all to it.
        if (error != 0) {
            FT_Done_FreeType(library_);
            throw FontError(
                Quoted(path) +
                " is no font FreeType reads (TrueType, OpenType, BDF, PCF ...), or one damaged or cut "
                "short (" +
                FreeTypeError(error) + ")");
        }
    }
    ~FreeTypeFace() { FT_Done_FreeType(library_); }  // frees the face too
    FreeTypeFace(const FreeTypeFace&) = delete;
    FreeTypeFace& operator=(const FreeTypeFace&) = delete;

    FT_Library Library() const { return library_; }
    FT_Face Face() const { return face_; }

  private:
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
};

// "13 px", "10, 13 and 20 px": the strikes of a bitmap font.
std::string StrikeSizes(FT_Face face) {
    // Strike sizes are 26.6 fixed point, and adding 32 before shifting rounds to the nearest
    // pixel: 832 becomes 13. The set drops duplicates and sorts the sizes.
    std::set<long> sizes;
    for (int i = 0; i < face->num_fixed_sizes; ++i) {
        sizes.insert((face->available_sizes[i].y_ppem + 32) >> 6);
    }
    std::string text;
    std::size_t i = 0;
    for (const long size : sizes) {
        // Joins the sizes so that {10,13,20} reads "10, 13 and 20" and a single size stands alone.
        text += (i == 0 ? "" : i + 1 == sizes.size() ? " and " : ", ") + std::to_string(size);
        ++i;
    }
    return text + " px";
}

// A width of 0 asks FreeType for a width equal to the height. A bitmap font that lacks the size is
// told apart so the message can list the sizes it does have.
void SetPixelSize(FT_Face face, unsigned pixelSize, const std::string& path) {
    const FT_Error error = FT_Set_Pixel_Sizes(face, 0, pixelSize);
    if (error == 0) {
        return;
    }
    if (!FT_IS_SCALABLE(face) && face->num_fixed_sizes > 0) {
        throw FontError(Quoted(path) + " is a bitmap font of " + StrikeSizes(face) + " only, not " +
                        std::to_string(pixelSize) + " px");
    }
    throw FontError(Quoted(path) + " cannot be drawn at " + std::to_string(pixelSize) + " px (" +
                    FreeTypeError(error) + ")");
}

// Prefers the Unicode map so that requested codes are code points. Otherwise it takes the font's
// first map, in whose own encoding the codes are then looked up.
void SelectCharacterMap(FT_Face face, const std::string& path) {
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0) {
        return;
    }
    if (face->num_charmaps == 0 || FT_Set_Charmap(face, face->charmaps[0]) != 0) {
        throw FontError(Quoted(path) + " has no character map, so no character can be found in it");
    }
}

// A glyph as FreeType drew it: `rows` x `columns` pixels, lit or not, whose top left pixel lies `left`
// columns right of the pen and `top` rows above the baseline.
struct DrawnGlyph {
    char32_t code = 0;
    int left = 0;
    int top = 0;
    // The pen advance in whole pixels, never negative.
    int advance = 0;
    int rows = 0;
    int columns = 0;
    std::vector<bool> lit;  // row by row
};

// The glyph's bitmap with one byte a pixel, from whatever depth FreeType drew it at.
class GrayBitmap {
  public:
    // Initialises an empty bitmap and releases it through the same library on every exit,
    // including the throw in Draw.
    explicit GrayBitmap(FT_Library library) : library_(library) { FT_Bitmap_Init(&bitmap_); }
    ~GrayBitmap() { FT_Bitmap_Done(library_, &bitmap_); }
    GrayBitmap(const GrayBitmap&) = delete;
    GrayBitmap& operator=(const GrayBitmap&) = delete;
    FT_Bitmap& Get() { return bitmap_; }

  private:
    FT_Library library_;
    FT_Bitmap bitmap_;
};

DrawnGlyph Draw(const FreeTypeFace& font, FT_UInt index, char32_t code, const std::string& path) {
    FT_Face face = font.Face();
    const FT_Error error = FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO);
    GrayBitmap gray(font.Library());
    // Renders monochrome, then converts to one byte a pixel with row alignment 1. When loading
    // fails, the || skips the conversion.
    if (error != 0 || FT_Bitmap_Convert(font.Library(), &face->glyph->bitmap, &gray.Get(), 1) != 0) {
        throw FontError(Quoted(path) + " cannot draw " + CodeName(code) + " (" + FreeTypeError(error) + ")");
    }
    const FT_Bitmap& bitmap = gray.Get();
    DrawnGlyph drawn{code,
                     face->glyph->bitmap_left,
                     face->glyph->bitmap_top,
                     std::max(0, static_cast<int>((face->glyph->advance.x + 32) >> 6)),
                     static_cast<int>(bitmap.rows),
                     static_cast<int>(bitmap.width),
                     {}};
    drawn.lit.reserve(std::size_t{bitmap.rows} * bitmap.width);
    for (unsigned row = 0; row < bitmap.rows; ++row) {
        // Rows start `pitch` bytes apart, not `width`.
        const unsigned char* pixels = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
        for (unsigned column = 0; column < bitmap.width; ++column) {
            // Two levels (a monochrome drawing) are 0 and 1; a strike in 256 levels is cut at half.
            drawn.lit.push_back(2u * pixels[column] >= bitmap.num_grays);
        }
    }
    return drawn;
}

// A space has an advance but no bitmap, and such glyphs are left out of the height and of the ink
// box.
bool HasPixels(const DrawnGlyph& glyph) {
    return glyph.rows > 0 && glyph.columns > 0;
}

// The box runs from the further left of the pen and the ink to the further right of the advance
// and the ink. With left -1, 6 columns and advance 5, boxLeft is -1, boxRight is 5 and the width
// is 6. The bytes are page by page, each `width` long, with bit n being row n of that page.
FontGlyph InDisplayLayout(const DrawnGlyph& drawn, unsigned baseline, unsigned pages, unsigned pixelSize,
                          const std::string& path) {
    const int boxLeft = std::min(0, drawn.left);
    const int boxRight = std::max(drawn.advance, HasPixels(drawn) ? drawn.left + drawn.columns : 0);
    const int width = boxRight - boxLeft;
    // Keeping the width at or under 128 also lets it fit the uint8_t below.
    if (width > DisplayColumns) {
        throw FontError("At " + std::to_string(pixelSize) + " px " + CodeName(drawn.code) + " of " +
                        Quoted(path) + " is " + std::to_string(width) +
                        " columns wide, more than the display's 128");
    }
    FontGlyph glyph{drawn.code, static_cast<std::uint8_t>(width),
                    std::vector<std::uint8_t>(pages * static_cast<unsigned>(width))};
    for (int row = 0; row < drawn.rows; ++row) {
        // With baseline 10 and top 8, the glyph's first row is font row 2. Since `baseline` is the
        // largest `top` and the height covers the deepest descent, font rows stay between 0 and
        // height − 1.
        const int fontRow = static_cast<int>(baseline) - drawn.top + row;
        for (int column = 0; column < drawn.columns; ++column) {
            if (drawn.lit[static_cast<std::size_t>(row * drawn.columns + column)]) {
                const int x = drawn.left - boxLeft + column;
                glyph.bytes[static_cast<std::size_t>((fontRow / 8) * width + x)] |=
                    static_cast<std::uint8_t>(1u << (fontRow % 8));
            }
        }
    }
    return glyph;
}

}  // namespace

// A binary search that needs `glyphs` sorted by code. It returns null when the code is absent.
const FontGlyph* BitmapFont::Find(char32_t code) const {
    const auto found = std::lower_bound(glyphs.begin(), glyphs.end(), code,
                                        [](const FontGlyph& glyph, char32_t c) { return glyph.code < c; });
    return found != glyphs.end() && found->code == code ? &*found : nullptr;
}

// Gives at least four hexadecimal digits: 0x41 becomes "U+0041" and 0x1F600 becomes "U+1F600".
std::string CodeName(char32_t code) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(code));
    return text;
}

BitmapFont LoadFontFile(const std::string& path, unsigned pixelSize, std::span<const CharacterRange> ranges) {
    // `bytes` is declared before `font`, so it is destroyed after the face that reads it.
    const std::vector<unsigned char> bytes = ReadFontFile(path);
    const FreeTypeFace font(bytes, path);
    FT_Face face = font.Face();
    SetPixelSize(face, pixelSize, path);
    SelectCharacterMap(face, path);

    BitmapFont result;
    // Family and style are joined by a space, which appears only when a style exists. A missing
    // name counts as empty.
    result.name = std::string(face->family_name != nullptr ? face->family_name : "") +
                  (face->style_name != nullptr ? " " + std::string(face->style_name) : "");
    result.pixelSize = pixelSize;
    std::vector<DrawnGlyph> drawn;
    // Joining means each code is drawn once and in ascending order, which is the order Find's
    // binary search relies on.
    for (const CharacterRange& range : JoinedRanges({ranges.begin(), ranges.end()})) {
        // Capped at LastCodePoint, so caller ranges past Unicode stop there.
        for (char32_t code = range.first; code <= std::min(range.last, LastCodePoint); ++code) {
            // Glyph index 0 means the font has no glyph for the code, and such codes are listed in
            // `missing`.
            if (const FT_UInt index = FT_Get_Char_Index(face, code); index != 0) {
                drawn.push_back(Draw(font, index, code, path));
            } else {
                result.missing.push_back(code);
            }
        }
    }
    if (drawn.empty()) {
        throw FontError(Quoted(path) + " has none of the characters asked for");
    }
    // A glyph with top 9 and 12 rows reaches 9 rows above the baseline and 3 below, giving a
    // height of 12 and a baseline of 9.
    int above = 0;
    int below = 0;
    for (const DrawnGlyph& glyph : drawn) {
        if (HasPixels(glyph)) {
            above = std::max(above, glyph.top);
            below = std::max(below, glyph.rows - glyph.top);
        }
    }
    // Characters that draw nothing (spaces) still need a row to stand on.
    if (above + below <= 0) {
        above = 1;
        below = 0;
    }
    if (above + below > DisplayRows) {
        throw FontError("At " + std::to_string(pixelSize) + " px the glyphs of " + Quoted(path) + " stand " +
                        std::to_string(above + below) + " rows tall, more than the display's 64");
    }
    result.height = static_cast<unsigned>(above + below);
    result.baseline = static_cast<unsigned>(above);
    for (const DrawnGlyph& glyph : drawn) {
        // Pages() is called only after `height` has been set.
        result.glyphs.push_back(InDisplayLayout(glyph, result.baseline, result.Pages(), pixelSize, path));
    }
    return result;
}

}  // namespace lcd
