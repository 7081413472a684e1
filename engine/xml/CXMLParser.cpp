/*
 * Feeds XML to Expat block by block and turns its callbacks into virtual handler calls. The public
 * entries differ mainly in the small read function they hand to parseBlocks, which owns the Expat
 * parser for one run, registers the static callbacks with this object as user data, and ends on an
 * empty read, an error or a stop request. Names, attribute values and comments reach the handlers
 * as Expat's UTF-8, while text runs are first reduced to one byte per character.
 */
#include "engine/xml/CXMLParser.h"

#include "engine/xml/Utf8ToLatin.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"

#include <expat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <type_traits>

namespace {

constexpr std::string_view kUnnamedStream = "<UNNAMED>";

// XML_Parser is itself a pointer type, so unique_ptr with this deleter frees the parser on every
// way out of parseBlocks.
struct ExpatFree {
    void operator()(XML_Parser p) const { XML_ParserFree(p); }
};
using ExpatParser = std::unique_ptr<std::remove_pointer_t<XML_Parser>, ExpatFree>;

// Bytes handed over but not yet consumed: the token Expat waits to complete.
size_t openTokenBytes(XML_Parser parser, size_t fed)
{
    // Expat gives a negative index when it has no position; that, or an index past the bytes fed,
    // counts as no open token. With 20000 bytes fed and the index at 12000, 8000 bytes are still
    // open.
    const XML_Index consumed = XML_GetCurrentByteIndex(parser);
    return consumed >= 0 && static_cast<size_t>(consumed) <= fed ? fed - static_cast<size_t>(consumed) : 0;
}

} // namespace

CXMLParser::CXMLParser() = default;
CXMLParser::~CXMLParser() = default;

// The defaults do nothing, so a subclass overrides only the events it needs.
void CXMLParser::onStartElement(std::string_view, const XMLAttributes&) { }
void CXMLParser::onCharacters(std::string_view) { }
void CXMLParser::onEndElement(std::string_view) { }
void CXMLParser::onComment(std::string_view) { }

int CXMLParser::currentLine() const
{
    return expat_ ? static_cast<int>(XML_GetCurrentLineNumber(static_cast<XML_Parser>(expat_))) : 0;
}

void CXMLParser::expatComment(void* self, const char* text)
{
    auto* parser = static_cast<CXMLParser*>(self);
    // A stop request does not halt Expat itself, so the rest of the current block still raises
    // events; this check, repeated in the other callbacks, swallows them.
    if (parser->stopRequested_)
        return;
    parser->onComment(text);
}

void CXMLParser::expatStart(void* self, const char* name, const char** attributes)
{
    auto* parser = static_cast<CXMLParser*>(self);
    if (parser->stopRequested_)
        return;
    // The attributes are views of strings that Expat keeps only for this callback, hence the clear
    // after the handler. A handler that needs them later must copy them.
    parser->attributes_.assignExpat(attributes);
    parser->onStartElement(name, parser->attributes_);
    parser->attributes_.clear();
}

void CXMLParser::expatText(void* self, const char* text, int length)
{
    auto* parser = static_cast<CXMLParser*>(self);
    if (parser->stopRequested_ || length <= 0)
        return;
    // Expat may deliver one stretch of text in several calls, for example around line breaks,
    // entities and block ends, so a handler has to join the pieces itself. The text has no
    // terminating zero; only the length bounds it.
    parser->text_.clear();
    appendUtf8ToLatin(parser->text_, text, static_cast<size_t>(length));
    parser->onCharacters(parser->text_);
}

void CXMLParser::expatEnd(void* self, const char* name)
{
    auto* parser = static_cast<CXMLParser*>(self);
    if (parser->stopRequested_)
        return;
    parser->onEndElement(name);
}

template <class Read> bool CXMLParser::parseBlocks(Read&& read, std::string_view name)
{
    lastError_.clear();
    lastErrorCode_ = lastErrorLine_ = lastErrorColumn_ = 0;
    stopRequested_ = false;
    readFailed_ = false;
    const std::string streamName(name.empty() ? kUnnamedStream : name);
    filePath_ = std::string(name);

    // No encoding is forced: Expat takes it from the document and falls back to UTF-8.
    ExpatParser parser(XML_ParserCreate(nullptr));
    if (!parser) {
        lastError_ = "XML Parser error 'out of memory' when processing input stream( " + streamName + " )";
        debugLog("%s", lastError_.c_str());
        return false;
    }
    XML_SetUserData(parser.get(), this);
    XML_SetElementHandler(parser.get(), &CXMLParser::expatStart, &CXMLParser::expatEnd);
    // Both delivery flags are read only here, so a change made inside a handler takes effect with
    // the next parse.
    if (textWanted_)
        XML_SetCharacterDataHandler(parser.get(), &CXMLParser::expatText);
    if (commentsWanted_)
        XML_SetCommentHandler(parser.get(), &CXMLParser::expatComment);
    expat_ = parser.get();
    // Declared after the parser and so destroyed before it: expat_ is null again by the time the
    // parser is freed, and currentLine never asks a dead one.
    struct Forget {
        void*& expat;
        ~Forget() { expat = nullptr; }
    } forget{expat_};

    bool ok = true;
    size_t blockBytes = kBlockBytes;
    size_t fed = 0;
    for (;;) {
        // Reading straight into Expat's own buffer saves a copy; the buffer must be requested anew
        // before each XML_ParseBuffer.
        void* block = XML_GetBuffer(parser.get(), static_cast<int>(blockBytes));
        if (!block) {
            ok = false;
            lastError_ = "XML Parser error 'out of memory' when processing input stream( " + streamName + " )";
            break;
        }
        const size_t got = read(static_cast<char*>(block), blockBytes);
        // A failed read also returns 0 bytes, so only this flag keeps it from being taken for the
        // end of the input.
        if (readFailed_) {
            ok = false;
            lastError_ = "XML read error when processing input stream( " + streamName + " )";
            break;
        }
        // The end shows only as an empty read: 10000 bytes in a file arrive as 8192, 1808 and 0.
        // The final call lets Expat report elements left open.
        const bool final = got == 0;
        fed += got;
        if (XML_ParseBuffer(parser.get(), static_cast<int>(got), final) == XML_STATUS_ERROR) {
            ok = false;
            const XML_Error code = XML_GetErrorCode(parser.get());
            lastErrorCode_ = static_cast<int>(code);
            lastErrorLine_ = static_cast<int>(XML_GetCurrentLineNumber(parser.get()));
            lastErrorColumn_ = static_cast<int>(XML_GetCurrentColumnNumber(parser.get()));
            const XML_LChar* what = XML_ErrorString(code);
            char message[kMaxErrorChars + 1];
            std::snprintf(message, sizeof message,
                          "XML Parser error '%s' at line %d column %d when processing input stream( %s )\n",
                          what ? what : "unknown", lastErrorLine_, lastErrorColumn_, streamName.c_str());
            lastError_ = message;
            break;
        }
        if (stopRequested_ || final)
            break;
        // Expat scans a token that is still open (a huge attribute value, a
        // long comment) again from its start with every block; a block at
        // least as large as the open part keeps the whole read linear.
        blockBytes = std::clamp(openTokenBytes(parser.get(), fed), kBlockBytes, kMaxBlockBytes);
    }
    if (!ok)
        debugLog("%s", lastError_.c_str());
    return ok;
}

bool CXMLParser::parseStream(std::FILE* stream, std::string_view name)
{
    return parseBlocks(
        [&](char* buffer, size_t capacity) -> size_t {
            const size_t got = std::fread(buffer, 1, capacity, stream);
            // A short block before a read error is still parsed; the error counts once a read
            // yields nothing.
            if (got == 0 && std::ferror(stream))
                readFailed_ = true;
            return got;
        },
        name);
}

bool CXMLParser::parseStream(std::istream& stream, std::string_view name)
{
    return parseBlocks(
        [&](char* buffer, size_t capacity) -> size_t {
            stream.read(buffer, static_cast<std::streamsize>(capacity));
            const auto got = stream.gcount();
            // Reading the last, partly filled block sets the stream's fail bit as well as its end
            // bit, so only bad() is taken as a read error.
            if (got <= 0 && stream.bad())
                readFailed_ = true;
            return got > 0 ? static_cast<size_t>(got) : 0;
        },
        name);
}

bool CXMLParser::parseBuffer(std::string_view bytes, std::string_view name)
{
    size_t offset = 0;
    return parseBlocks(
        [&](char* buffer, size_t capacity) -> size_t {
            // The offset lives outside the lambda and carries over between calls; once it reaches
            // the size, n is 0 and ends the parse.
            const size_t n = std::min(capacity, bytes.size() - offset);
            std::copy_n(bytes.data() + offset, n, buffer);
            offset += n;
            return n;
        },
        name);
}

bool CXMLParser::parseFile(std::string_view path)
{
    // Both separators count: ".\data\x.xml" gives ".\data\", and a bare "x.xml" gives an empty
    // directory. This is set even if the file then fails to open.
    const size_t cut = path.find_last_of("/\\");
    baseDirectory_ = cut == std::string_view::npos ? std::string() : std::string(path.substr(0, cut + 1));
    filePath_ = std::string(path);
    lastError_.clear();
    lastErrorCode_ = lastErrorLine_ = lastErrorColumn_ = 0;
    missing_ = false;

    std::string why;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(platform::openFile(path, "rb", &why), &std::fclose);
    if (!file) {
        // errno is read before the message is built, since the string work could change it.
        missing_ = errno == ENOENT;
        lastError_ = "XML File " + std::string(path) + (missing_ ? " not found" : " can not be read: " + why);
        // The verbose flag silences only this message; failures inside parseBlocks are logged
        // regardless.
        if (verbose_)
            debugLog("%s", lastError_.c_str());
        return false;
    }
    return parseStream(file.get(), path);
}
