// CXMLParser and XMLImporter: dispatch, stop requests, errors and files.
#include "engine/xml/XMLImporter.h"

#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Records every dispatched event as text.
class RecordingImporter : public XMLImporter {
public:
    RecordingImporter()
    {
        // An element is registered either with a pair of member functions for its start and end
        // or, like "stop" below, with a start handler alone. Elements of other names leave no
        // event.
        registerElement("a", &RecordingImporter::onStart, &RecordingImporter::onEnd);
        registerElement("b", &RecordingImporter::onStart, &RecordingImporter::onEnd);
        registerElement("stop", [this](std::string_view, const XMLAttributes&) {
            events.push_back("stop");
            requestStop();
        });
    }
    void onStart(std::string_view name, const XMLAttributes& attributes)
    {
        std::string e = "<" + std::string(name);
        // The map iterates by name, so the recorded order is alphabetical and not that of the
        // document. Values pass through getAttributeString and show up in their one-byte form.
        for (const auto& entry : attributes)
            e += " " + std::string(entry.name) + "=" + getAttributeString(attributes, entry.name, "");
        events.push_back(e + ">");
    }
    void onEnd(std::string_view name) { events.push_back("</" + std::string(name) + ">"); }

    std::vector<std::string> events;
};

std::string join(const std::vector<std::string>& v)
{
    std::string s;
    for (const auto& e : v)
        s += e;
    return s;
}

TEST(XMLImporter, DispatchesByNameAndSkipsUnknownElementsButNotTheirChildren)
{
    RecordingImporter r;
    // The root and "unknown" leave nothing behind, yet the "b" inside "unknown" is still
    // dispatched. "A" is not "a", as names are case-sensitive. The value of b shows both
    // conversions: the entity becomes a plain ampersand and C3 B1 becomes F1.
    ASSERT_TRUE(r.parseBuffer("<root><a x='1' b='&amp;\xC3\xB1'>text<unknown><b/></unknown></a><A/></root>", "t"));
    EXPECT_EQ(join(r.events), "<a b=&\xF1 x=1><b></b></a>");
    EXPECT_TRUE(r.lastError().empty());
    EXPECT_FALSE(r.hasElement("unknown"));
}

TEST(XMLImporter, AttributeMapsOfAnySizeFindEveryNameAndIterateByName)
{
    for (int count : {1, 3, 16, 17, 40}) {
        std::string element = "<e";
        // Starting at 100 gives all names three digits, so alphabetical order is also numeric
        // order; with k9 and k10 the two would differ. It also leaves k99 free as a name that is
        // sure to be absent.
        for (int i = count - 1; i >= 0; --i) // reverse order in the document
            element += " k" + std::to_string(100 + i) + "='" + std::to_string(i) + "'";
        element += "/>";
        // Without this flag the test would pass if the handler did not run at all, since the
        // checks are inside it.
        bool checked = false;
        XMLImporter r;
        r.registerElement("e", [&](std::string_view, const XMLAttributes& a) {
            for (int i = 0; i < count; ++i)
                EXPECT_EQ(getAttributeInt(a, "k" + std::to_string(100 + i), -1), i) << count;
            EXPECT_FALSE(a.has("k99"));
            std::string previous;
            for (const auto& entry : a) {
                // The empty starting text sorts before each name, and the strict comparison also
                // rules out a name that comes twice.
                EXPECT_LT(previous, std::string(entry.name)) << count;
                previous = entry.name;
            }
            const XMLAttributes kept = a;
            EXPECT_EQ(kept.size(), static_cast<size_t>(count));
            checked = true;
        });
        ASSERT_TRUE(r.parseBuffer(element));
        EXPECT_TRUE(checked);
    }
}

TEST(XMLImporter, RegisteringAgainReplacesBothHandlers)
{
    RecordingImporter r;
    // Only a start handler is given this time. If the old end handler survived, "</a>" would
    // follow "new" in the events.
    r.registerElement("a", [&](std::string_view, const XMLAttributes&) { r.events.push_back("new"); });
    ASSERT_TRUE(r.parseBuffer("<a/>"));
    EXPECT_EQ(join(r.events), "new");
}

TEST(XMLImporter, StopRequestEndsWithSuccessAndIgnoresLaterEvents)
{
    RecordingImporter r;
    // Everything after <stop/> is ignored, even the malformed tail of the block.
    EXPECT_TRUE(r.parseBuffer("<root><a/><stop/><b/></root>"));
    // The stop handler's own event is the last one: neither "b" nor the end of the root is
    // recorded, though the parser may already hold their text. The parse still counts as a
    // success.
    EXPECT_EQ(join(r.events), "<a></a>stop");
    // A new parse resets the request.
    r.events.clear();
    EXPECT_TRUE(r.parseBuffer("<a/>"));
    EXPECT_EQ(join(r.events), "<a></a>");
}

TEST(XMLImporter, StopRequestEndsALargeFileEarly)
{
    // The stop comes first, so a single handled "a" out of the 20000 behind it would show in the
    // events.
    std::string big = "<root><stop/>";
    for (int i = 0; i < 20000; ++i)
        big += "<a/>";
    big += "</root>";
    RecordingImporter r;
    EXPECT_TRUE(r.parseBuffer(big));
    // Only the first block's remaining events could have been seen, and all
    // were ignored.
    EXPECT_EQ(join(r.events), "stop");
}

TEST(XMLImporter, MalformedInputFailsWithLineAndColumnAfterHandlingWhatCameBefore)
{
    struct Case {
        const char* name;
        std::string bytes;
        const char* expectedText;
        int line;
    } cases[] = {
        {"truncated", "<root>\n<a/>\n<a", "unclosed token", 3},
        {"unclosed element", "<root>\n<a/>\n", "no element found", 3},
        {"wrong encoding bytes", "<root>\n<a/>\n<b v='\xFF\xFE'/></root>", "not well-formed", 3},
        {"mismatched tag", "<root>\n<a/>\n</b>", "mismatched tag", 3},
        {"empty file", "", "no element found", 1},
        {"two roots", "<a/>\n<a/>", "junk after document element", 2},
    };
    for (const Case& c : cases) {
        RecordingImporter r;
        // A new capture for each case, so a message logged for an earlier one can not satisfy the
        // check below.
        platform::LogCapture log;
        EXPECT_FALSE(r.parseBuffer(c.bytes, "case.xml")) << c.name;
        EXPECT_NE(r.lastError().find("XML Parser error '"), std::string::npos) << c.name;
        EXPECT_NE(r.lastError().find(c.expectedText), std::string::npos) << c.name << ": " << r.lastError();
        EXPECT_NE(r.lastError().find("at line " + std::to_string(c.line) + " column "), std::string::npos)
            << c.name << ": " << r.lastError();
        EXPECT_NE(r.lastError().find("when processing input stream( case.xml )"), std::string::npos) << c.name;
        EXPECT_EQ(r.lastErrorLine(), c.line) << c.name;
        EXPECT_NE(r.lastErrorCode(), 0) << c.name;
        EXPECT_TRUE(log.contains("XML Parser error")) << c.name;
        if (c.line == 3) {
            ASSERT_FALSE(r.events.empty()) << c.name;
            EXPECT_EQ(r.events.front(), "<a>") << c.name;
        }
    }
}

TEST(XMLImporter, ErrorTextIsCutTo511Characters)
{
    RecordingImporter r;
    // The name of 2000 characters is part of the message and pushes it well past the limit. The
    // good parse that follows shows that the error text does not linger from one parse to the
    // next.
    EXPECT_FALSE(r.parseBuffer("<", std::string(2000, 'n')));
    EXPECT_EQ(r.lastError().size(), 511u);
    EXPECT_TRUE(r.parseBuffer("<a/>"));
    EXPECT_TRUE(r.lastError().empty());
}

TEST(CXMLParser, UnnamedStreamsAndTextRuns)
{
    struct TextParser : CXMLParser {
        std::string text;
        // Appends because one run of text can arrive in several calls, here split around the
        // entity. A handler that assigned instead would keep only the last piece.
        void onCharacters(std::string_view t) override { text += t; }
    } p;
    std::istringstream in("<r>a&lt;\xC3\xA9<x/>b</r>");
    EXPECT_TRUE(p.parseStream(in));
    EXPECT_EQ(p.text, "a<\xE9"
                      "b");
    // No name is passed with the stream, so the message has to fall back on the placeholder.
    std::istringstream bad("<r>");
    EXPECT_FALSE(p.parseStream(bad));
    EXPECT_NE(p.lastError().find("input stream( <UNNAMED> )"), std::string::npos);
}

TEST(CXMLParser, FilesBaseDirectoryAndMissingFile)
{
    const std::filesystem::path dir = std::filesystem::path(NIMBRELS_BINARY_DIR) / "tests_xml_files";
    std::filesystem::create_directories(dir);
    {
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before it is parsed.
        std::ofstream(dir / "ok.xml") << "<a v='1'/>";
    }
    const std::string path = (dir / "ok.xml").string();
    RecordingImporter r;
    EXPECT_TRUE(r.parseFile(path));
    EXPECT_EQ(join(r.events), "<a v=1></a>");
    EXPECT_EQ(r.baseDirectory(), dir.string() + "/");

    // Windows-style data paths: backslashes are kept in the base directory.
    EXPECT_FALSE(r.parseFile(".\\no\\such\\file.xml"));
    // The base directory is the path up to and including its last separator, of either kind. It is
    // set even when the file is not found.
    EXPECT_EQ(r.baseDirectory(), ".\\no\\such\\");
    EXPECT_EQ(r.lastError(), "XML File .\\no\\such\\file.xml not found");

    platform::LogCapture log;
    EXPECT_FALSE(r.parseFile("nofolder.xml"));
    EXPECT_EQ(r.baseDirectory(), "");
    EXPECT_TRUE(log.contains("XML File nofolder.xml not found"));
    r.setVerbose(false);
    // The earlier message is still in the capture and would make the next check fail, so it is
    // cleared first. With verbose off the call still returns false and only the log stays quiet.
    log.clear();
    EXPECT_FALSE(r.parseFile("nofolder.xml"));
    EXPECT_FALSE(log.contains("not found"));

    // A folder opens but can not be read.
    EXPECT_FALSE(r.parseFile(dir.string()));
    EXPECT_FALSE(r.lastError().empty());
}

TEST(CXMLParser, OneReaderReadsSeveralFilesAndLargeInputsInBlocks)
{
    std::string big = "<root>";
    for (int i = 0; i < 5000; ++i)
        big += "<a i='" + std::to_string(i) + "'/>";
    big += "</root>";
    // Makes sure the input really spans more than four blocks, also if the block size is raised
    // later; otherwise the test would no longer cover tokens cut at a block's edge.
    ASSERT_GT(big.size(), 4 * CXMLParser::kBlockBytes);
    int count = 0;
    long sum = 0;
    XMLImporter r;
    r.registerElement("a", [&](std::string_view, const XMLAttributes& a) {
        ++count;
        sum += getAttributeInt(a, "i", 0);
    });
    EXPECT_TRUE(r.parseBuffer(big));
    // The second pass uses the same reader, so state left over from the first would show in the
    // totals: twice 5000 elements, and twice the sum of 0 to 4999, which is 2 * 12497500 =
    // 24995000.
    EXPECT_TRUE(r.parseBuffer(big));
    EXPECT_EQ(count, 10000);
    EXPECT_EQ(sum, 2L * 4999 * 5000 / 2);
}

// A token open across many blocks (a huge attribute value, a long comment)
// reads in time linear in the file: within 3 times the time of a file of the
// same size made of small attributes. Line, column and message stay Expat's.
TEST(CXMLParser, HugeTokensReadInLinearTime)
{
    const std::filesystem::path dir = std::filesystem::path(NIMBRELS_BINARY_DIR) / "tests_xml_huge";
    std::filesystem::create_directories(dir);
    constexpr size_t kBytes = 20u << 20;

    struct Counting : CXMLParser {
        size_t elements = 0;
        size_t valueBytes = 0;
        void onStartElement(std::string_view, const XMLAttributes& attributes) override
        {
            ++elements;
            // Adds up the lengths of the values as delivered, so a huge value that lost or
            // repeated bytes at a block's edge would give a wrong total.
            for (const auto& entry : attributes)
                valueBytes += entry.value.size();
        }
    };
    auto timeRead = [&](const std::string& name, const std::string& text, Counting& reader) {
        const std::string path = (dir / name).string();
        std::ofstream(path, std::ios::binary) << text;
        // The clock starts after the file is written and closed, so only the reading is timed.
        const auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(reader.parseFile(path)) << name << ": " << reader.lastError();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };

    std::string small = "<config><system>\n";
    const std::string att = "<att type=\"int\" key=\"k\" value=\"1\" />\n";
    while (small.size() < kBytes)
        small += att;
    small += "</system></config>\n";
    Counting smallReader;
    const double smallSeconds = timeRead("small.xml", small, smallReader);
    // The loop above stops only once the text has reached kBytes, and the two wrapping elements
    // are counted too, so the number of elements exceeds the plain quotient.
    EXPECT_GT(smallReader.elements, kBytes / att.size());

    struct Case {
        const char* name;
        std::string text;
        // For the attribute case the total is the long value plus "string" (6) and "k" (1), hence
        // kBytes + 7. A comment has no attributes, nor do the elements around it, so that total is
        // 0.
        size_t valueBytes;
    } cases[] = {
        {"attribute",
         "<config><system><att type=\"string\" key=\"k\" value=\"" + std::string(kBytes, 'x') +
             "\" /></system></config>",
         kBytes + 7},
        {"comment", "<config><!--" + std::string(kBytes, 'x') + "--><system/></config>", 0},
    };
    for (Case& c : cases) {
        Counting reader;
        const double seconds = timeRead(std::string(c.name) + ".xml", c.text, reader);
        EXPECT_EQ(reader.valueBytes, c.valueBytes) << c.name;
        // The limit is relative to a file of like size read just before, so the speed of the
        // machine largely cancels out. Scanning the open token again from its start for each new
        // block would make the time grow with the square of its length and go far past it.
        EXPECT_LT(seconds, 3 * smallSeconds) << c.name << ": " << seconds << " s against " << smallSeconds << " s";
    }

    // An error behind a huge value is placed as before, on the byte.
    Counting reader;
    const std::string bad = "<r>\n<a v='" + std::string(kBytes, 'x') + "'/><b></c></r>";
    std::ofstream((dir / "bad.xml").string(), std::ios::binary) << bad;
    EXPECT_FALSE(reader.parseFile((dir / "bad.xml").string()));
    EXPECT_EQ(reader.lastErrorLine(), 2);
    EXPECT_EQ(reader.lastErrorColumn(), static_cast<int>(kBytes) + 14) << reader.lastError();
    EXPECT_NE(reader.lastError().find("mismatched tag"), std::string::npos) << reader.lastError();
    // Removes the files of about 20 MB each. The small file is needed by the timing above, so this
    // comes last.
    std::filesystem::remove_all(dir);
}

} // namespace
