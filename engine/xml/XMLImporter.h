#pragma once
// Base of every data-file reader: dispatches each element by its exact name
// to the start handler (element name, attributes) and end handler (element
// name) that the concrete reader registered in its constructor. Elements
// without a handler are skipped, their children still dispatched by their
// own names; element text is ignored (a subclass that wants it overrides
// onCharacters and calls setTextWanted(true)). Owned by whoever reads the file,
// usually a local; the reading thread calls the handlers.

#include "engine/xml/CXMLParser.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>

class XMLImporter : public CXMLParser {
public:
    using StartHandler = std::function<void(std::string_view element, const XMLAttributes& attributes)>;
    using EndHandler = std::function<void(std::string_view element)>;

    XMLImporter();
    ~XMLImporter() override;

    // Enters both handlers under the name (either may be empty); registering
    // a name again replaces both.
    void registerElement(std::string_view name, StartHandler start, EndHandler end = {});

    // Member-function form: registerElement("obj", &MyReader::onObj, &MyReader::onObjEnd).
    template <class Reader>
    void registerElement(std::string_view name, void (Reader::*start)(std::string_view, const XMLAttributes&),
                         std::type_identity_t<void (Reader::*)(std::string_view)> end = nullptr)
    {
        Reader* self = static_cast<Reader*>(this);
        StartHandler s;
        EndHandler e;
        if (start)
            s = [self, start](std::string_view n, const XMLAttributes& a) { (self->*start)(n, a); };
        if (end)
            e = [self, end](std::string_view n) { (self->*end)(n); };
        registerElement(name, std::move(s), std::move(e));
    }

    bool hasElement(std::string_view name) const { return handlers_.find(name) != handlers_.end(); }

protected:
    void onStartElement(std::string_view name, const XMLAttributes& attributes) override;
    void onCharacters(std::string_view text) override;
    void onEndElement(std::string_view name) override;

private:
    struct Handlers {
        StartHandler start;
        EndHandler end;
    };
    std::map<std::string, Handlers, std::less<>> handlers_;
};
