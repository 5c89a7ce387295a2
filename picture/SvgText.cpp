// SPDX-License-Identifier: GPL-3.0-or-later
#include "SvgText.h"

#include <zlib.h>

#include <QBuffer>
#include <QIODevice>
#include <QImageReader>
#include <QUrl>
#include <QXmlStreamReader>
#include <vector>

#include "files/VisibleText.h"
#include "picture/PictureDecoder.h"
#include "picture/PictureError.h"

namespace lcd {
namespace {

// An SVG inside a data: URL inside an SVG... is checked this deep and refused deeper.
constexpr int MaxNesting = 3;

// Every refusal message starts with the picture's quoted name, so it reads as one sentence; the
// PictureError thrown here ends the whole check, however deep the nesting.
[[noreturn]] void Refuse(const std::string& name, const std::string& why) {
    throw PictureError(QuotedPictureName(name) + " " + why);
}

[[noreturn]] void RefuseTooLarge(const std::string& name) {
    // MaxSvgBytes >> 20 turns the byte limit into MiB for the message: 16 << 20 bytes gives 16.
    Refuse(name, "is an SVG picture of over " + std::to_string(MaxSvgBytes >> 20) +
                     " MiB of text; larger ones are refused");
}

bool IsGzipped(const QByteArray& bytes) {
    // Both the file's bytes and a data: URL's content are tested this way, so gzipped SVG text is
    // recognised by its content, not by a name.
    return bytes.startsWith("\x1f\x8b");
}

// A gzip stream's content, refused once it grows over MaxSvgBytes, so a small file that would inflate to
// gigabytes stops at the limit.
QByteArray Inflated(const QByteArray& packed, const std::string& name) {
    z_stream stream{};
    // Window bits of 15 + 16 make zlib take only a gzip wrapper, with the largest window, and
    // check the wrapper's trailer.
    if (inflateInit2(&stream, 15 + 16) != Z_OK) {
        Refuse(name, "could not be unpacked");
    }
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.constData()));
    stream.avail_in = static_cast<uInt>(packed.size());
    QByteArray text;
    int status = Z_OK;
    // Each pass grows the text by 64 KiB, lets zlib fill what it can, then trims back what it left
    // unused; inflate keeps returning Z_OK while it makes progress.
    while (status == Z_OK) {
        // The size is checked before each growth, so the text passes the limit by at most one 64
        // KiB pass before it is refused; inflateEnd comes first because the refusal throws.
        if (text.size() > MaxSvgBytes) {
            inflateEnd(&stream);
            RefuseTooLarge(name);
        }
        const qsizetype done = text.size();
        text.resize(done + (64 << 10));
        stream.next_out = reinterpret_cast<Bytef*>(text.data() + done);
        stream.avail_out = 64 << 10;
        status = inflate(&stream, Z_NO_FLUSH);
        text.resize(text.size() - static_cast<qsizetype>(stream.avail_out));
    }
    inflateEnd(&stream);
    // With output room to spare, zlib reports Z_BUF_ERROR only when it can make no progress, that
    // is, when the input is used up before the stream's end.
    if (status == Z_BUF_ERROR) {
        Refuse(name, "ends before its picture does: the file is cut short");
    }
    if (status != Z_STREAM_END) {
        Refuse(name, "is a damaged gzip stream: it could not be unpacked");
    }
    // The last pass can carry the text over the limit and end the stream in the same call, leaving
    // the loop before the check at its top.
    if (text.size() > MaxSvgBytes) {
        RefuseTooLarge(name);
    }
    return text;
}

void CheckSvg(const QByteArray& text, const std::string& name, int nesting);

// The bytes of a data: URL as Qt's SVG reader takes them: percent-decoding the whole URL, then Base64 when
// the part before the first comma ends in ";base64".
QByteArray DataUrlContent(const QString& link) {
    // QUrl re-encodes the link and drops its scheme, so "data:text/plain,abc" gives
    // "text/plain,abc": the comma at 10 splits the header "text/plain" from the content "abc". A
    // link with no comma yields no bytes.
    const QByteArray url =
        QByteArray::fromPercentEncoding(QUrl(link).url(QUrl::FullyEncoded | QUrl::RemoveScheme).toLatin1());
    const qsizetype comma = url.indexOf(',');
    if (comma < 0) {
        return {};
    }
    const QByteArray content = url.mid(comma + 1);
    return url.left(comma).trimmed().toLower().endsWith(";base64") ? QByteArray::fromBase64(content)
                                                                   : content;
}

// A picture inside a data: URL, which Qt decodes with whichever reader its content calls for.
void CheckDataPicture(const QString& link, const std::string& name, int nesting) {
    QByteArray content = DataUrlContent(link);
    QBuffer buffer(&content);
    buffer.open(QIODevice::ReadOnly);
    // QImageReader picks its format from the content's bytes, so the media type named in the URL
    // does not decide which check applies.
    QImageReader reader(&buffer);
    const QByteArray format = reader.format();
    if (format == "svg" || format == "svgz") {
        // The top picture is at nesting 0, so SVGs nested at 1, 2 and 3 are checked, and one
        // inside the third is refused.
        if (nesting >= MaxNesting) {
            Refuse(name, "nests SVG pictures in one another over " + std::to_string(MaxNesting) +
                             " deep; deeper ones are refused");
        }
        // Embedded SVG text goes through the same checks as a file, inflated first when gzipped,
        // so its own links, nesting and gradients count too.
        CheckSvg(IsGzipped(content) ? Inflated(content, name) : content, name, nesting + 1);
        return;
    }
    const QSize size = reader.size();
    // The product is taken in long long so that two large int sides, say 100,000 x 100,000, do not
    // overflow before the comparison.
    if (static_cast<long long>(size.width()) * size.height() > MaxPicturePixels) {
        Refuse(name, "holds a picture of " + std::to_string(size.width()) + " x " +
                         std::to_string(size.height()) + "; pictures over 100 megapixels are refused");
    }
}

bool IsGradient(QStringView element) {
    return element == u"linearGradient" || element == u"radialGradient";
}

// The element's name without its namespace prefix, as namespace processing is off (as in Qt's reader).
QStringView LocalName(const QXmlStreamReader& xml) {
    const QStringView name = xml.qualifiedName();
    // lastIndexOf gives -1 when there is no colon, so mid(0) keeps the whole name; "svg:image"
    // becomes "image".
    return name.mid(name.lastIndexOf(u':') + 1);
}

void CheckImageLinks(const QXmlStreamReader& xml, const std::string& name, int nesting) {
    for (const QXmlStreamAttribute& attribute : xml.attributes()) {
        const QStringView attributeName = attribute.qualifiedName();
        // A plain href and any prefixed one, such as xlink:href, are both links; other attributes
        // are left alone.
        if (attributeName != u"href" && !attributeName.endsWith(u":href")) {
            continue;
        }
        const QString link = attribute.value().trimmed().toString();
        // Anything not starting with data:, an empty link included, is refused, since Qt would
        // resolve it as a file.
        if (!link.startsWith(QLatin1String("data:"), Qt::CaseInsensitive)) {
            Refuse(name, "draws the file '" + VisibleText(link.toStdString()) +
                             "'; SVG pictures that read other files are refused");
        }
        CheckDataPicture(link, name, nesting);
    }
}

void CheckSvg(const QByteArray& text, const std::string& name, int nesting) {
    QXmlStreamReader xml(text);
    xml.setNamespaceProcessing(false);
    // A stack, so nested gradients each count their own stops; a stop outside any gradient is
    // counted nowhere.
    std::vector<int> gradientStops;  // one count for each gradient the reader is in
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
            case QXmlStreamReader::ProcessingInstruction:
                if (xml.processingInstructionTarget() == u"xml-stylesheet") {
                    Refuse(name,
                           "asks for a style sheet from another file; SVG pictures that read other "
                           "files are refused");
                }
                break;
            case QXmlStreamReader::StartElement: {
                const QStringView element = LocalName(xml);
                if (IsGradient(element)) {
                    gradientStops.push_back(0);
                } else if (element == u"stop" && !gradientStops.empty() &&
                           ++gradientStops.back() > MaxGradientStops) {
                    // The count is bumped only for a stop inside a gradient, so the 1001st stop of
                    // one gradient is refused as soon as it is read.
                    Refuse(name, "has a gradient of over " + std::to_string(MaxGradientStops) +
                                     " stops; longer ones are refused");
                } else if (element == u"image") {
                    CheckImageLinks(xml, name, nesting);
                }
                break;
            }
            case QXmlStreamReader::EndElement:
                // The emptiness check keeps a stray closing gradient tag from popping an empty
                // stack.
                if (IsGradient(LocalName(xml)) && !gradientStops.empty()) {
                    gradientStops.pop_back();
                }
                break;
            default:
                break;
        }
    }
    // The reader stops at its first error and reports atEnd, so the loop ends there; a refusal for
    // a link or for stops met before that point wins over the XML error.
    if (xml.hasError()) {
        Refuse(name, "is not a well-formed SVG picture: " + xml.errorString().toStdString() + " (line " +
                         std::to_string(xml.lineNumber()) + ")");
    }
}

}  // namespace

QByteArray CheckedSvgText(QIODevice& device, const std::string& name) {
    // Reading one byte past the limit tells a file of exactly MaxSvgBytes from a longer one
    // without reading the whole of a large file.
    const QByteArray bytes = device.read(MaxSvgBytes + 1);
    if (bytes.size() > MaxSvgBytes) {
        RefuseTooLarge(name);
    }
    QByteArray text = IsGzipped(bytes) ? Inflated(bytes, name) : bytes;
    CheckSvg(text, name, 0);
    // The caller gets the inflated text, the same bytes the checks went over.
    return text;
}

}  // namespace lcd
