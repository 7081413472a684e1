/*
 * Holds one typed payload at a time and writes it out as a configuration line. The setters store
 * into the field of their type and then set the tag; assign() goes through them, so a copy keeps
 * the same rules. toXml() picks the payload by the tag and leaves escaping and number formatting
 * to configtext.
 */
#include "engine/config/Value.h"

#include "engine/config/ConfigText.h"

namespace {

// Indexed by Type, so the order must follow the enum. toXml() writes these words to the file, and
// XMLImporterConfig::onAtt compares against the int, bool, float, string and vec3 spellings.
constexpr const char* kTypeNames[Value::kTypeCount] = {"UNKOWN", "int", "bool", "float", "char", "string", "vec3"};
constexpr std::string_view kUnsetLine = "ERROR";

} // namespace

const char* Value::typeName(Type type)
{
    const int i = static_cast<int>(type);
    return i >= 0 && i < kTypeCount ? kTypeNames[i] : kTypeNames[0];
}

// Numeric fields keep their old contents: after setInt(5) and setBool(true), getInt() still
// returns 5. For a vector only the flag falls, so getVec3() gives null while vec3Payload() keeps
// its address.
void Value::dropOwned()
{
    string_.clear();
    hasVector_ = false;
}

void Value::setInt(int v)
{
    dropOwned();
    int_ = v;
    type_ = kInt;
}

void Value::setBool(bool v)
{
    dropOwned();
    bool_ = v;
    type_ = kBool;
}

void Value::setFloat(float v)
{
    dropOwned();
    float_ = v;
    type_ = kFloat;
}

void Value::setChar(char v)
{
    dropOwned();
    char_ = v;
    type_ = kChar;
}

void Value::setString(std::string v)
{
    hasVector_ = false;
    string_ = std::move(v);
    type_ = kString;
}

void Value::setVec3(const Vector3& v)
{
    string_.clear();
    vec3_ = v;
    hasVector_ = true;
    type_ = kVec3;
}

void Value::reset()
{
    dropOwned();
    type_ = kUnset;
}

void Value::assign(const Value& other)
{
    if (this == &other)
        return;
    switch (other.type_) {
    case kInt: setInt(other.int_); break;
    case kBool: setBool(other.bool_); break;
    case kFloat: setFloat(other.float_); break;
    case kChar: setChar(other.char_); break;
    case kString: setString(other.string_); break;
    case kVec3: setVec3(other.vec3_); break;
    case kUnset: reset(); break;
    }
}

std::string Value::toXml(std::string_view key) const
{
    // An unset value has no att form, so `key` does not appear in the line.
    if (type_ == kUnset)
        return std::string(kUnsetLine);
    std::string line = "<att type=\"";
    line += typeName(type_);
    line += "\" key=\"";
    configtext::appendEscaped(line, key);
    line += "\" value=\"";
    switch (type_) {
    case kInt: configtext::appendInt(line, int_); break;
    case kBool: line += bool_ ? '1' : '0'; break;
    case kFloat: configtext::appendFloat(line, float_); break;
    case kChar: configtext::appendEscaped(line, std::string_view(&char_, 1)); break;
    case kString: configtext::appendEscaped(line, string_); break;
    case kVec3:
        configtext::appendFloat(line, vec3_.x);
        line += ' ';
        configtext::appendFloat(line, vec3_.y);
        line += ' ';
        configtext::appendFloat(line, vec3_.z);
        break;
    case kUnset: break;
    }
    line += type_ == kVec3 ? "\"/>" : "\" />";
    return line;
}
