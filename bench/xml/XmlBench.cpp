// How much the importer adds to Expat: a generated 10 MB file of level-like
// elements parsed through XMLImporter with handlers that read every attribute,
// against Expat's raw parse of the same bytes with empty handlers.
// Prints both times and their ratio (goal: below 1.5).
#include "engine/xml/XMLImporter.h"

#include <expat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr size_t kTargetBytes = 10u * 1024u * 1024u;
constexpr int kRounds = 5;

// Appends whole obj elements until the text reaches kTargetBytes, so the result overshoots the
// target by less than one element plus the closing tag. Nothing in it is random: each run of the
// program parses the same bytes.
std::string makeLevel()
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<level name=\"bench\">\n";
    char line[1024];
    for (int i = 0; xml.size() < kTargetBytes; ++i) {
        // The remainders vary the numbers while keeping them short. For i = 1234 the name is
        // rock_1234, the mesh rock10 (1234 % 17), the position "234.25 34.5 -34.75" and the tenth
        // matrix number 64.5. A longer template must still fit in line, since snprintf cuts off
        // what does not.
        std::snprintf(
            line, sizeof line,
            "\t<obj name=\"rock_%d\" type=\"static\" mesh=\".\\data\\meshes\\rock%d.mesh\" material=\"stone\" "
            "pos=\"%d.25 %d.5 -%d.75\" rot=\"0 0.7071 0 0.7071\" scale=\"1 1 1\" "
            "matrix=\"1 0 0 0 1 0 0 0 1 %d.5 2.25 -3.125\" physics=\"true\" group=\"island\" mask=\"physic\">\n"
            "\t\t<shape kind=\"box\" size=\"1.5 2 0.5\" box=\"-1 -1 -1 1 1 1\"/>\n"
            "\t</obj>\n",
            i, i % 17, i % 1000, i % 50, i % 300, i % 90);
        xml += line;
    }
    xml += "</level>\n";
    return xml;
}

struct LevelObject {
    std::string name, type, mesh, material;
    Vector3 position, scale, size;
    Vector4 rotation;
    Matrix transform;
    bool physics = false;
    CollisionGroup group = 0, mask = 0;
};

// The start handlers convert the attributes into current_, and the end handler of obj folds a few
// of them into the checksum. Printing that sum gives the conversions a visible result, so they
// cannot be dropped as unused work.
class LevelReader : public XMLImporter {
public:
    LevelReader()
    {
        registerElement("level", &LevelReader::onLevel);
        registerElement("obj", &LevelReader::onObj, &LevelReader::onObjEnd);
        registerElement("shape", &LevelReader::onShape);
    }
    size_t count = 0;
    float checksum = 0;

private:
    void onLevel(std::string_view, const XMLAttributes& a) { levelName_ = getAttributeString(a, "name", "ERROR"); }
    void onObj(std::string_view, const XMLAttributes& a)
    {
        current_.name = getAttributeString(a, "name", "ERROR");
        current_.type = getAttributeString(a, "type", "ERROR");
        current_.mesh = getAttributeString(a, "mesh", "ERROR");
        current_.material = getAttributeString(a, "material", "ERROR");
        current_.position = getAttributeVec3(a, "pos", {});
        current_.rotation = getAttributeVec4(a, "rot", {0, 0, 0, 1});
        current_.scale = getAttributeVec3(a, "scale", {1, 1, 1});
        current_.transform = getAttributeMatrix(a, "matrix");
        current_.physics = getAttributeBool(a, "physics", false);
        current_.group = getAttributeCollisionMask(a, "group");
        current_.mask = getAttributeCollisionMask(a, "mask");
    }
    void onShape(std::string_view, const XMLAttributes& a)
    {
        current_.size = getAttributeVec3(a, "size", {});
        const auto box = getAttributeBox(a, "box");
        // The box converts to false when there is none to read, so it is tested before its corner
        // is used.
        if (box)
            checksum += box->max.x;
    }
    void onObjEnd(std::string_view)
    {
        ++count;
        // size.y comes from the nested shape, whose handler has run by the time obj closes.
        // current_ is not reset between objects, so this relies on each obj holding a shape, as
        // makeLevel writes it.
        checksum += current_.position.x + current_.transform.m[3][0] + current_.size.y +
                    static_cast<float>(current_.name.size());
    }

    std::string levelName_;
    LevelObject current_;
};

// Expat still finds every tag and text run and makes the calls, so the raw time includes the
// callbacks but no attribute conversion.
void emptyStart(void*, const char*, const char**) { }
void emptyEnd(void*, const char*) { }
void emptyText(void*, const char*, int) { }

bool rawExpat(const std::string& bytes)
{
    XML_Parser p = XML_ParserCreate(nullptr);
    XML_SetElementHandler(p, emptyStart, emptyEnd);
    XML_SetCharacterDataHandler(p, emptyText);
    bool ok = true;
    // One extra round with n = 0 ends the document. With blocks of 4 bytes, a text of 10 would go
    // in as 4, 4, 2 and 0.
    for (size_t at = 0;; at += CXMLParser::kBlockBytes) {
        const size_t n = at < bytes.size() ? std::min(CXMLParser::kBlockBytes, bytes.size() - at) : 0;
        void* block = XML_GetBuffer(p, static_cast<int>(CXMLParser::kBlockBytes));
        // In the last round at may lie past the end; the clamp keeps the source pointer within the
        // string although nothing is copied.
        std::copy_n(bytes.data() + std::min(at, bytes.size()), n, static_cast<char*>(block));
        // The last argument marks the final call. Without it Expat would not report a document
        // that stops before its root element is closed.
        if (XML_ParseBuffer(p, static_cast<int>(n), n == 0) == XML_STATUS_ERROR) {
            ok = false;
            break;
        }
        if (n == 0)
            break;
    }
    XML_ParserFree(p);
    return ok;
}

// Takes the fastest of kRounds runs, because other load on the machine can only lengthen a run.
// The start value of 1e30 is replaced by the first round.
template <class F> double bestSeconds(F&& run)
{
    double best = 1e30;
    for (int r = 0; r < kRounds; ++r) {
        const auto t0 = std::chrono::steady_clock::now();
        run();
        const auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double>(t1 - t0).count());
    }
    return best;
}

} // namespace

int main()
{
    const std::string level = makeLevel();
    size_t objects = 0;
    float checksum = 0;
    bool ok = true;
    const double importer = bestSeconds([&] {
        // A new reader for each round starts count and checksum at zero; its registrations are
        // part of the measured time.
        LevelReader reader;
        // Once a parse has failed, the later rounds skip theirs and their times mean nothing; main
        // returns before printing any.
        ok = ok && reader.parseBuffer(level, "bench level");
        objects = reader.count;
        checksum = reader.checksum;
    });
    const double raw = bestSeconds([&] { ok = ok && rawExpat(level); });
    if (!ok) {
        std::fprintf(stderr, "bench_xml: the generated level did not parse\n");
        return 1;
    }
    const double mb = static_cast<double>(level.size()) / (1024.0 * 1024.0);
    std::printf("bench_xml: %.1f MB, %zu objects (checksum %g)\n", mb, objects, static_cast<double>(checksum));
    // Times are in seconds and mb in units of 1024 * 1024 bytes: 10 MB in 0.02 s prints as 20.0 ms
    // and 500.0 MB/s.
    std::printf("  Expat, empty handlers:     %7.1f ms (%6.1f MB/s)\n", raw * 1e3, mb / raw);
    std::printf("  XMLImporter, real readers: %7.1f ms (%6.1f MB/s)\n", importer * 1e3, mb / importer);
    std::printf("  ratio importer / raw:      %7.2f (goal below 1.5)\n", importer / raw);
    return 0;
}
