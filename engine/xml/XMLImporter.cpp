/*
 * Matches start and end tags against one name-to-handlers map, so a name must be registered before
 * its element is parsed.
 */
#include "engine/xml/XMLImporter.h"

XMLImporter::XMLImporter() { setTextWanted(false); }
XMLImporter::~XMLImporter() = default;

void XMLImporter::registerElement(std::string_view name, StartHandler start, EndHandler end)
{
    auto at = handlers_.find(name);
    // Only a new name needs an owned key; std::less<> lets find take the view.
    if (at == handlers_.end())
        at = handlers_.emplace(std::string(name), Handlers{}).first;
    at->second.start = std::move(start);
    at->second.end = std::move(end);
}

void XMLImporter::onStartElement(std::string_view name, const XMLAttributes& attributes)
{
    const auto at = handlers_.find(name);
    // Calling an empty std::function throws, so a name registered with only an end handler must be
    // skipped here.
    if (at != handlers_.end() && at->second.start)
        at->second.start(name, attributes);
}

void XMLImporter::onCharacters(std::string_view) { }

void XMLImporter::onEndElement(std::string_view name)
{
    const auto at = handlers_.find(name);
    if (at != handlers_.end() && at->second.end)
        at->second.end(name);
}
