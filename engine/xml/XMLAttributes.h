#pragma once
// The attributes of one XML element (name -> value, both UTF-8 as the file
// holds them, ordered by name) and the typed readers every data-file reader
// uses, each with its fixed default. While the parser hands a start tag to a
// handler the map only points into the parser's buffers: it is valid for the
// duration of that call. Copies own their text. Not shared between threads.

#include "engine/util/MathHelpers.h"
#include "engine/xml/CollisionGroup.h"
#include "engine/xml/TextAlignment.h"
#include "platform/math/Math3D.h"

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class XMLAttributes {
public:
    struct Entry {
        std::string_view name;
        std::string_view value;
    };

    XMLAttributes() = default;
    XMLAttributes(const XMLAttributes& other);
    XMLAttributes& operator=(const XMLAttributes& other);
    XMLAttributes(XMLAttributes&& other) : XMLAttributes(static_cast<const XMLAttributes&>(other)) { }
    XMLAttributes& operator=(XMLAttributes&& other) { return *this = static_cast<const XMLAttributes&>(other); }

    // Stores a copy of name and value; a name already present gets the value.
    void set(std::string_view name, std::string_view value);

    // The value of an attribute, or nothing when the element has none.
    std::optional<std::string_view> find(std::string_view name) const;
    bool has(std::string_view name) const { return find(name).has_value(); }

    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    // Entries in byte order of their names.
    std::vector<Entry>::const_iterator begin() const
    {
        sortEntries();
        return entries_.begin();
    }
    std::vector<Entry>::const_iterator end() const
    {
        sortEntries();
        return entries_.end();
    }

    void clear();

    // Parser use: refills the map with views of Expat's (name, value, ...,
    // nullptr) array, which outlives the handler call. No allocation once the
    // map has grown to the element's attribute count.
    void assignExpat(const char** pairs);

private:
    // The parser fills in document order (Expat guarantees unique names);
    // the order by name is made when someone iterates or searches a long map.
    void sortEntries() const;

    mutable std::vector<Entry> entries_;
    mutable bool sorted_ = true;
    std::deque<std::string> owned_; // text of set() and of copies
};

// ---- typed readers ---------------------------------------------------------
// Each returns the default (or the stated fixed value) when the attribute is
// absent. Numbers are read without regard to the process locale.

// atoi of the value: blanks, sign, digits; no digits give 0.
int getAttributeInt(const XMLAttributes& attributes, std::string_view name, int defaultValue);
// atof of the value, narrowed to float; no number gives 0.
float getAttributeFloat(const XMLAttributes& attributes, std::string_view name, float defaultValue);
// True exactly for "1", "yes", "YES", "Yes", "true", "TRUE", "True".
bool getAttributeBool(const XMLAttributes& attributes, std::string_view name, bool defaultValue);
// The value reduced to one byte per character (utf8ToLatin).
std::string getAttributeString(const XMLAttributes& attributes, std::string_view name, std::string_view defaultValue);
// Blank-separated floats; components the value does not supply are 0.
Vector2 getAttributeVec2(const XMLAttributes& attributes, std::string_view name, const Vector2& defaultValue);
Vector3 getAttributeVec3(const XMLAttributes& attributes, std::string_view name, const Vector3& defaultValue);
Vector4 getAttributeVec4(const XMLAttributes& attributes, std::string_view name, const Vector4& defaultValue);
// Twelve numbers, three per row into rows 0-3 (fourth column 0, 0, 0, 1);
// identity when absent. A value with fewer than twelve numbers is read again
// with ',' as the decimal separator; numbers neither reading supplies keep
// the identity's values.
Matrix getAttributeMatrix(const XMLAttributes& attributes, std::string_view name);
// Six numbers: two corners, sorted per axis so min <= max. Nothing when
// absent. Numbers the value lacks keep the empty box's FLT_MAX minima and
// FLT_MIN maxima (the result then is not a sensible box; it is logged).
std::optional<Box> getAttributeBox(const XMLAttributes& attributes, std::string_view name);
// The reduced value split at every comma and blank, empty pieces dropped.
std::vector<std::string> getAttributeList(const XMLAttributes& attributes, std::string_view name);
// The alignment word; TextAlign::kCenter when absent or unknown.
TextAlignment getAttributeAlignment(const XMLAttributes& attributes, std::string_view name);
// The collision group name; 0 when absent, "none" or unknown.
CollisionGroup getAttributeCollisionMask(const XMLAttributes& attributes, std::string_view name);
