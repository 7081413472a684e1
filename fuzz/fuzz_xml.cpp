// Fuzz target: arbitrary bytes through the XML reader, with a handler that
// runs every attribute reader on every attribute, and through the
// configuration reader, whose saved text must read back and save again to
// the same bytes.
#include "engine/config/ConfigValues.h"
#include "engine/config/XMLImporterConfig.h"
#include "engine/xml/XMLImporter.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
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

void fail(const char* what, const std::string& detail)
{
    std::fprintf(stderr, "fuzz_xml: %s\n%s\n", what, detail.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    AllReaders readers;
    readers.parseBuffer(bytes, "fuzz");

    ConfigValues store;
    XMLImporterConfig config(store);
    config.parseBuffer(bytes, "fuzz config");

    // Whatever was read, the saved text is well-formed and stable.
    const std::string saved = store.toXml();
    ConfigValues again;
    XMLImporterConfig reread(again);
    if (!reread.parseBuffer(saved, "saved"))
        fail("saved configuration does not parse", reread.lastError() + "\n" + saved);
    const std::string savedAgain = again.toXml();
    if (savedAgain != saved)
        fail("saved configuration changes when read and saved again", saved + "\n----\n" + savedAgain);
    return 0;
}
