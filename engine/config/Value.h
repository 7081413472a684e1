#pragma once
// A tagged value of the configuration store and of the script class "Value":
// an int, bool, float, char, string or three floats ("vec3"), or unset.
// Every payload has its own field inside the value, so its address never
// changes for the life of the value: the renderer and the menus keep
// pointers to payloads and see every later change. Setters write in place.
// Values do not move or copy (assign() copies a payload in place). Main
// thread only, like the store.

#include "platform/math/Math3D.h"

#include <cstdint>
#include <string>
#include <string_view>

class Value {
public:
    enum Type : int32_t {
        kUnset = 0,
        kInt = 1,
        kBool = 2,
        kFloat = 3,
        kChar = 4,
        kString = 5,
        kVec3 = 6,
    };
    static constexpr int kTypeCount = 7;

    // "UNKOWN", "int", "bool", "float", "char", "string", "vec3".
    static const char* typeName(Type type);

    Value() = default;
    explicit Value(int v) { setInt(v); }
    explicit Value(bool v) { setBool(v); }
    explicit Value(float v) { setFloat(v); }
    explicit Value(char v) { setChar(v); }
    explicit Value(std::string v) { setString(std::move(v)); }
    explicit Value(const char* v) { setString(v); }
    explicit Value(const Vector3& v) { setVec3(v); }
    Value(double) = delete; // say float

    Value(const Value&) = delete;
    Value& operator=(const Value&) = delete;

    Type getType() const { return type_; }
    const char* getTypeName() const { return typeName(type_); }

    // Each drops the string or vector held before, stores the payload and
    // sets the type.
    void setInt(int v);
    void setBool(bool v);
    void setFloat(float v);
    void setChar(char v);
    void setString(std::string v);
    void setVec3(const Vector3& v);
    // Back to unset.
    void reset();
    // Takes the type and payload of another value, in place.
    void assign(const Value& other);

    // Payload readers. They do not check the type: a caller that needs a
    // given type checks getType() (the store's typed getters do).
    int getInt() const { return int_; }
    bool getBool() const { return bool_; }
    float getFloat() const { return float_; }
    char getChar() const { return char_; }
    const std::string& getString() const { return string_; }
    // The vector, or none when the value holds no vector.
    const Vector3* getVec3() const { return hasVector_ ? &vec3_ : nullptr; }
    Vector3* getVec3() { return hasVector_ ? &vec3_ : nullptr; }

    // Stable payload addresses for holders that read or write in place
    // (menu check boxes and sliders, the renderer's light colours).
    int* intPayload() { return &int_; }
    bool* boolPayload() { return &bool_; }
    float* floatPayload() { return &float_; }
    Vector3* vec3Payload() { return &vec3_; }
    const float* floatPayload() const { return &float_; }
    const Vector3* vec3Payload() const { return &vec3_; }

    // The configuration-file line of the value under `key` (without
    // indentation or line end): <att type="int" key="k" value="5" />, vec3
    // with no blank before "/>", "ERROR" for an unset value. Text is escaped
    // and written as UTF-8; numbers read back to the same value.
    std::string toXml(std::string_view key) const;

private:
    void dropOwned();

    Type type_ = kUnset;
    int int_ = 0;
    bool bool_ = false;
    float float_ = 0;
    char char_ = 0;
    bool hasVector_ = false;
    Vector3 vec3_;
    std::string string_;
};
