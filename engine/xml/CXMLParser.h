#pragma once
// Streaming XML reader over Expat. A file is read in 8192-byte blocks (larger
// ones while a token stays open across blocks, so that a huge attribute value
// does not make the read quadratic) and its events become three virtual calls (element start with its attributes,
// text, element end); a handler may ask the parse to stop. One object per
// file being read, reusable for several files in turn; the thread that calls
// parse* runs the handlers. Not shared between threads, not reentrant (a
// handler must not start another parse on the same object).

#include "engine/xml/XMLAttributes.h"

#include <cstddef>
#include <cstdio>
#include <istream>
#include <string>
#include <string_view>

class CXMLParser {
public:
    // Bytes handed to Expat per call.
    static constexpr size_t kBlockBytes = 8192;
    // Largest block handed over while a token stays open.
    static constexpr size_t kMaxBlockBytes = size_t(1) << 28;
    // Longest error text kept.
    static constexpr size_t kMaxErrorChars = 511;

    CXMLParser();
    virtual ~CXMLParser();
    CXMLParser(const CXMLParser&) = delete;
    CXMLParser& operator=(const CXMLParser&) = delete;

    // Sets the base directory from the path, opens the file (data path form,
    // ".\data\x.xml") and parses it. False when it is not there ("XML File
    // <path> not found"), does not open or is no regular file ("XML File
    // <path> can not be read: <reason>"), or the parse fails.
    bool parseFile(std::string_view path);
    // Parses a stream or bytes; `name` appears in messages ("<UNNAMED>" when
    // empty). True on success or after a stop request.
    bool parseStream(std::FILE* stream, std::string_view name = {});
    bool parseStream(std::istream& stream, std::string_view name = {});
    bool parseBuffer(std::string_view bytes, std::string_view name = {});

    // Asked by a handler: later events are ignored and the parse ends with
    // success after the current block.
    void requestStop() { stopRequested_ = true; }
    bool stopRequested() const { return stopRequested_; }

    // When set (the default), a file that does not open is also traced.
    void setVerbose(bool verbose) { verbose_ = verbose; }

    // Empty after a successful parse.
    const std::string& lastError() const { return lastError_; }
    // True when the last parseFile failed because the file is not there.
    bool fileMissing() const { return missing_; }
    // Expat's error code (0 none), line (1-based) and column (0-based) of the
    // last failed parse.
    int lastErrorCode() const { return lastErrorCode_; }
    int lastErrorLine() const { return lastErrorLine_; }
    int lastErrorColumn() const { return lastErrorColumn_; }

    // The path of the last file up to and including its last '/' or '\'.
    const std::string& baseDirectory() const { return baseDirectory_; }
    // The path of the last file (or the name of the last stream or buffer),
    // as it was given.
    const std::string& filePath() const { return filePath_; }

protected:
    // Readers that never look at element text switch its delivery off, which
    // spares the reduction of every text run.
    void setTextWanted(bool wanted) { textWanted_ = wanted; }
    // Readers that want to know of comments switch their delivery on.
    void setCommentsWanted(bool wanted) { commentsWanted_ = wanted; }
    // The line (1-based) of the event being handled; 0 outside a parse.
    int currentLine() const;

    virtual void onStartElement(std::string_view name, const XMLAttributes& attributes);
    // Text runs, reduced to one byte per character.
    virtual void onCharacters(std::string_view text);
    virtual void onEndElement(std::string_view name);
    // Comment text as the file holds it (UTF-8).
    virtual void onComment(std::string_view text);

private:
    // Feeds blocks from `read(buffer, capacity) -> bytes` until a final empty
    // read, an error or a stop request.
    template <class Read> bool parseBlocks(Read&& read, std::string_view name);

    static void expatStart(void* self, const char* name, const char** attributes);
    static void expatText(void* self, const char* text, int length);
    static void expatEnd(void* self, const char* name);
    static void expatComment(void* self, const char* text);

    bool stopRequested_ = false;
    bool verbose_ = true;
    bool readFailed_ = false;
    bool textWanted_ = true;
    bool commentsWanted_ = false;
    void* expat_ = nullptr; // the Expat parser while a parse runs
    bool missing_ = false;
    std::string lastError_;
    int lastErrorCode_ = 0;
    int lastErrorLine_ = 0;
    int lastErrorColumn_ = 0;
    std::string baseDirectory_;
    std::string filePath_;
    XMLAttributes attributes_; // refilled per element
    std::string text_;         // reduced text run, reused
};
