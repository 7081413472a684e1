/*
 * Holds one element's attributes as name and value views and reads typed values out of them.
 * assignExpat stores views of Expat's strings, while set and copying keep the text in owned_, so a
 * copy outlives the parser callback. Sorting by name is put off until a copy, an insertion or a
 * lookup in a larger set needs it. The getAttribute readers start with find: an absent attribute
 * gives the fallback, a present one is parsed leniently.
 */
#include "engine/xml/XMLAttributes.h"

#include "engine/xml/NumberText.h"
#include "engine/xml/Utf8ToLatin.h"
#include "platform/core/Log.h"

#include <algorithm>
#include <cfloat>

namespace {

// Four rows of three: the fourth column is not in the text and keeps what a default Matrix holds.
constexpr int kMatrixNumbers = 12;
constexpr int kBoxNumbers = 6;
constexpr size_t kLinearFindLimit = 16;

// Table lookups of words need no reduced copy when the value is ASCII.
template <class Lookup> auto lookupReduced(std::string_view value, Lookup&& lookup)
{
    // Bytes below 0x7F pass the reduction unchanged, so such a value is looked up directly.
    // Otherwise the reduced temporary lives until the lookup returns, which is enough because the
    // result is a plain number.
    for (char c : value)
        if (static_cast<unsigned char>(c) >= 0x7F)
            return lookup(std::string_view(utf8ToLatin(value)));
    return lookup(value);
}

// The words getAttributeBool takes as true.
constexpr std::string_view kTrueWords[] = {"1", "yes", "YES", "Yes", "true", "TRUE", "True"};

} // namespace

// ---- XMLAttributes ---------------------------------------------------------

XMLAttributes::XMLAttributes(const XMLAttributes& other) { *this = other; }

XMLAttributes& XMLAttributes::operator=(const XMLAttributes& other)
{
    if (this == &other)
        return *this;
    // Copy first: other's views may point into our own storage.
    std::deque<std::string> owned;
    // Sorting the source first lets the copy start out sorted.
    other.sortEntries();
    std::vector<Entry> entries;
    entries.reserve(other.entries_.size());
    for (const Entry& e : other.entries_) {
        // A deque does not move its elements when it grows at the end, so views of earlier strings
        // stay valid. A vector of strings would move short ones together with their characters.
        const std::string& name = owned.emplace_back(e.name);
        const std::string& value = owned.emplace_back(e.value);
        entries.push_back({name, value});
    }
    owned_ = std::move(owned); // a deque move keeps its elements in place
    entries_ = std::move(entries);
    sorted_ = true;
    return *this;
}

// Reorders the entries although it is const, so even a lookup can write to the object; threads
// must not share one unsorted set.
void XMLAttributes::sortEntries() const
{
    if (sorted_)
        return;
    std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    sorted_ = true;
}

void XMLAttributes::set(std::string_view name, std::string_view value)
{
    sortEntries();
    // The value is copied before any entry changes, so it may itself be a view into this object.
    // The text of a replaced value stays in owned_ until the set is cleared, refilled or assigned.
    const std::string& ownedValue = owned_.emplace_back(value);
    auto at = std::lower_bound(entries_.begin(), entries_.end(), name,
                               [](const Entry& e, std::string_view n) { return e.name < n; });
    if (at != entries_.end() && at->name == name) {
        at->value = ownedValue;
        return;
    }
    const std::string& ownedName = owned_.emplace_back(name);
    // Inserting at the lower bound keeps the order, so sorted_ stays true.
    entries_.insert(at, Entry{ownedName, ownedValue});
}

std::optional<std::string_view> XMLAttributes::find(std::string_view name) const
{
    // Elements carry a handful of attributes: a scan that compares lengths
    // first beats a binary search there.
    if (entries_.size() <= kLinearFindLimit) {
        // The scan works in any order, so a small set is never sorted just to be searched.
        for (const Entry& e : entries_)
            if (e.name.size() == name.size() && e.name == name)
                return e.value;
        return std::nullopt;
    }
    sortEntries();
    auto at = std::lower_bound(entries_.begin(), entries_.end(), name,
                               [](const Entry& e, std::string_view n) { return e.name < n; });
    if (at != entries_.end() && at->name == name)
        return at->value;
    return std::nullopt;
}

void XMLAttributes::clear()
{
    sorted_ = true;
    entries_.clear();
    owned_.clear();
}

void XMLAttributes::assignExpat(const char** pairs)
{
    entries_.clear();
    owned_.clear();
    // Expat lists name, value, name, value and ends with a null pointer. Nothing is copied, so the
    // views last only as long as its strings.
    for (const char** p = pairs; p && p[0] && p[1]; p += 2)
        entries_.push_back({p[0], p[1]});
    sorted_ = entries_.size() <= 1;
}

// ---- readers ---------------------------------------------------------------

int getAttributeInt(const XMLAttributes& attributes, std::string_view name, int defaultValue)
{
    const auto value = attributes.find(name);
    // The default stands for an absent attribute only: "12px" gives 12 and "abc" gives 0, whatever
    // the default is.
    return value ? numtext::readInt(*value) : defaultValue;
}

float getAttributeFloat(const XMLAttributes& attributes, std::string_view name, float defaultValue)
{
    const auto value = attributes.find(name);
    if (!value)
        return defaultValue;
    double number = 0;
    numtext::readDouble(*value, number);
    return static_cast<float>(number);
}

bool getAttributeBool(const XMLAttributes& attributes, std::string_view name, bool defaultValue)
{
    const auto value = attributes.find(name);
    if (!value)
        return defaultValue;
    // Any other text is false even if the default is true; "on" and " 1" with a leading blank both
    // fail the exact match.
    return std::find(std::begin(kTrueWords), std::end(kTrueWords), *value) != std::end(kTrueWords);
}

std::string getAttributeString(const XMLAttributes& attributes, std::string_view name, std::string_view defaultValue)
{
    const auto value = attributes.find(name);
    // Only the attribute's text is reduced; the default is returned as given.
    return value ? utf8ToLatin(*value) : std::string(defaultValue);
}

Vector2 getAttributeVec2(const XMLAttributes& attributes, std::string_view name, const Vector2& defaultValue)
{
    const auto value = attributes.find(name);
    if (!value)
        return defaultValue;
    float f[2] = {0, 0};
    // Numbers are parted by blanks and unread components stay 0, so "5" gives (5, 0) and "1,2"
    // gives (1, 0).
    numtext::scanFloats(*value, f, 2);
    return {f[0], f[1]};
}

Vector3 getAttributeVec3(const XMLAttributes& attributes, std::string_view name, const Vector3& defaultValue)
{
    const auto value = attributes.find(name);
    if (!value)
        return defaultValue;
    float f[3] = {0, 0, 0};
    numtext::scanFloats(*value, f, 3);
    return {f[0], f[1], f[2]};
}

Vector4 getAttributeVec4(const XMLAttributes& attributes, std::string_view name, const Vector4& defaultValue)
{
    const auto value = attributes.find(name);
    if (!value)
        return defaultValue;
    float f[4] = {0, 0, 0, 0};
    numtext::scanFloats(*value, f, 4);
    return {f[0], f[1], f[2], f[3]};
}

Matrix getAttributeMatrix(const XMLAttributes& attributes, std::string_view name)
{
    Matrix result;
    const auto value = attributes.find(name);
    if (!value)
        return result;
    // Twelve numbers in reading order: rows 0-3, columns 0-2.
    float f[kMatrixNumbers];
    // Starting from the default matrix lets numbers that are not read keep its values. Index 7 is
    // row 2, column 1.
    for (int i = 0; i < kMatrixNumbers; ++i)
        f[i] = result.m[i / 3][i % 3];
    // A value such as "1,5 0 0 ..." stops the first pass at the comma after 1; the second starts
    // over and reads 1.5.
    if (numtext::scanFloats(*value, f, kMatrixNumbers) < kMatrixNumbers)
        numtext::scanFloats(*value, f, kMatrixNumbers, /*decimalComma=*/true);
    for (int i = 0; i < kMatrixNumbers; ++i)
        result.m[i / 3][i % 3] = f[i];
    return result;
}

std::optional<Box> getAttributeBox(const XMLAttributes& attributes, std::string_view name)
{
    const auto value = attributes.find(name);
    if (!value)
        return std::nullopt;
    float f[kBoxNumbers] = {FLT_MAX, FLT_MAX, FLT_MAX, FLT_MIN, FLT_MIN, FLT_MIN};
    const int read = numtext::scanFloats(*value, f, kBoxNumbers);
    // A short list is logged but still yields a box; only an absent attribute gives none.
    if (read < kBoxNumbers) {
        const std::string text(*value);
        debugLog("getAttributeBox: attribute %s holds %d of 6 numbers (\"%s\")", std::string(name).c_str(), read,
                 text.c_str());
    }
    Box box;
    // The two corners may come in any order per axis: "5 0 0 1 2 3" gives min (1, 0, 0) and max
    // (5, 2, 3).
    box.min = {std::min(f[0], f[3]), std::min(f[1], f[4]), std::min(f[2], f[5])};
    box.max = {std::max(f[0], f[3]), std::max(f[1], f[4]), std::max(f[2], f[5])};
    return box;
}

std::vector<std::string> getAttributeList(const XMLAttributes& attributes, std::string_view name)
{
    std::vector<std::string> list;
    const auto value = attributes.find(name);
    if (!value)
        return list;
    const std::string text = utf8ToLatin(*value);
    size_t start = 0;
    // The loop runs one step past the last character so that the end closes the final word as a
    // separator would.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == ',' || text[i] == ' ') {
            // Neighbouring separators leave nothing between them and add no empty item: "a, b"
            // gives "a" and "b".
            if (i > start)
                list.emplace_back(text, start, i - start);
            start = i + 1;
        }
    }
    return list;
}

TextAlignment getAttributeAlignment(const XMLAttributes& attributes, std::string_view name)
{
    const auto value = attributes.find(name);
    // An absent attribute and an unknown word both end up centred.
    return value ? lookupReduced(*value, textAlignmentFromName) : TextAlign::kCenter;
}

CollisionGroup getAttributeCollisionMask(const XMLAttributes& attributes, std::string_view name)
{
    const auto value = attributes.find(name);
    // The mask has no default parameter: an absent attribute gives 0, just like an unknown name.
    return value ? lookupReduced(*value, collisionGroupFromName) : CollisionGroups::kNone;
}
