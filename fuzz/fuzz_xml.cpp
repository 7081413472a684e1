// Fuzz target: arbitrary bytes through the XML reader, with a handler that
// runs every attribute reader on every attribute, through the configuration
// reader, whose saved text must read back and save again to the same bytes,
// and through the spline reader, whose splines are then shaped and sampled
// to their end.
#include "engine/config/ConfigValues.h"
#include "engine/config/XMLImporterConfig.h"
#include "engine/xml/XMLImporter.h"
#include "scene/animation/SplineManager.h"
#include "scene/animation/XMLImporterSplines.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

namespace {

// Every element goes through every reader; a few names are also dispatched,
// one of them asking the parse to stop.
class AllReaders : public XMLImporter {
public:
    AllReaders()
    {
        registerElement("obj", &AllReaders::onElement, &AllReaders::onEnd);
        registerElement("att", &AllReaders::onElement);
        registerElement("stop", [this](std::string_view, const XMLAttributes&) { requestStop(); });
    }

    uint64_t sink = 0; // keeps the results alive

protected:
    void onStartElement(std::string_view name, const XMLAttributes& attributes) override
    {
        for (const auto& entry : attributes)
            readAll(attributes, entry.name);
        readAll(attributes, "absent");
        XMLImporter::onStartElement(name, attributes);
    }

private:
    void onElement(std::string_view, const XMLAttributes& attributes)
    {
        const XMLAttributes copy = attributes; // owning copy
        for (const auto& entry : copy)
            readAll(copy, entry.name);
    }
    void onEnd(std::string_view name) { sink += name.size(); }

    void readAll(const XMLAttributes& a, std::string_view name)
    {
        sink += static_cast<uint64_t>(getAttributeInt(a, name, 1));
        sink += getAttributeFloat(a, name, 2.0f) != 0.0f;
        sink += getAttributeBool(a, name, false);
        sink += getAttributeString(a, name, "d").size();
        sink += getAttributeVec2(a, name, {}).x != 0.0f;
        sink += getAttributeVec3(a, name, {}).y != 0.0f;
        sink += getAttributeVec4(a, name, {}).w != 0.0f;
        sink += getAttributeMatrix(a, name).m[3][2] != 0.0f;
        const auto box = getAttributeBox(a, name);
        sink += box ? box->max.z != 0.0f : 0;
        sink += getAttributeList(a, name).size();
        sink += static_cast<uint64_t>(getAttributeAlignment(a, name));
        sink += static_cast<uint64_t>(getAttributeCollisionMask(a, name));
    }
};

// Text that XML 1.0 can hold: no control characters but tab, LF and CR.
bool representable(std::string_view latin)
{
    for (char c : latin) {
        const auto b = static_cast<unsigned char>(c);
        if ((b < 0x20 && c != '\t' && c != '\n' && c != '\r') || b == 0x7F)
            return false;
    }
    return true;
}

bool sameFloat(float a, float b)
{
    return a == b ? std::signbit(a) == std::signbit(b) : (std::isnan(a) && std::isnan(b));
}

bool sameValue(const Value& a, const Value& b)
{
    if (a.getType() != b.getType())
        return false;
    switch (a.getType()) {
    case Value::kInt: return a.getInt() == b.getInt();
    case Value::kBool: return a.getBool() == b.getBool();
    case Value::kFloat: return sameFloat(a.getFloat(), b.getFloat());
    case Value::kString: return a.getString() == b.getString();
    case Value::kVec3: {
        const Vector3& u = *a.getVec3();
        const Vector3& v = *b.getVec3();
        return sameFloat(u.x, v.x) && sameFloat(u.y, v.y) && sameFloat(u.z, v.z);
    }
    default: return true;
    }
}

void fail(const char* what, const std::string& detail)
{
    std::fprintf(stderr, "fuzz_xml: %s\n%s\n", what, detail.c_str());
    std::abort();
}

// A copy of every spline read is moved, turned, scaled and sampled until it
// ends; a sampled copy never takes more than ten samples per segment.
void sampleSplines(std::string_view bytes)
{
    SplineManager splines;
    XMLImporterSplines reader(&splines);
    reader.parseBuffer(bytes, "fuzz splines");
    for (const auto& [name, spline] : splines.getSplines()) {
        Spline copy(*spline);
        copy.scaleHeight(2.0f);
        copy.rotate(Quaternion(0.0f, 0.7071068f, 0.0f, 0.7071068f));
        copy.translate(Vector3(1.0f, 2.0f, 3.0f));
        copy.computeBounds();
        copy.startSampling(Spline::kDefaultStep);
        const size_t knots = copy.getKnots().size();
        const size_t limit = knots < Spline::kMinSampledKnots ? 0 : (knots - 3) * 10;
        for (size_t calls = 0; copy.step(); ++calls) {
            if (calls > limit + 1 || copy.getPoints()->size() > limit)
                fail("a spline samples past its last segment", name);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    AllReaders readers;
    readers.parseBuffer(bytes, "fuzz");

    sampleSplines(bytes);

    ConfigValues store;
    XMLImporterConfig config(store);
    config.parseBuffer(bytes, "fuzz config");

    // Whatever was read, the saved text is well-formed, every value whose
    // text XML can hold reads back exactly, and a second round changes
    // nothing.
    const std::string saved = store.toXml();
    ConfigValues again;
    XMLImporterConfig reread(again);
    if (!reread.parseBuffer(saved, "saved"))
        fail("saved configuration does not parse", reread.lastError() + "\n" + saved);
    // A key XML can not hold is written shortened and may then stand for
    // another key of its section: such sections are left out of the check.
    std::set<std::string, std::less<>> shortenedSections;
    store.forEachValue([&](std::string_view section, std::string_view key, const Value&) {
        if (!representable(key))
            shortenedSections.emplace(section);
    });
    store.forEachValue([&](std::string_view section, std::string_view key, const Value& value) {
        if (shortenedSections.count(section) ||
            (value.getType() == Value::kString && !representable(value.getString())))
            return;
        const Value* back = again.getValue(section, key);
        if (!back || !sameValue(value, *back))
            fail("a value does not read back", std::string(section) + "/" + std::string(key) + "\n" + saved);
    });
    const std::string savedAgain = again.toXml();
    ConfigValues third;
    XMLImporterConfig rereadAgain(third);
    rereadAgain.parseBuffer(savedAgain, "saved again");
    if (third.toXml() != savedAgain)
        fail("saved configuration changes when read and saved again", savedAgain);
    return 0;
}
