// The typed attribute readers: one table per reader.
#include "engine/xml/XMLAttributes.h"

#include "engine/xml/Utf8ToLatin.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <cmath>
#include <string>

namespace {

// Builds a map with the single attribute "v", which the readers are then asked for. An empty
// XMLAttributes plays the absent attribute, so the tests can tell an empty value from a missing
// one.
XMLAttributes one(std::string_view value)
{
    XMLAttributes a;
    a.set("v", value);
    return a;
}

// Each character is decoded and cut to its low byte: C3 B1 is U+00F1 and gives F1, while E2 82 AC
// is U+20AC and gives AC. Some literals are split in two because a hex escape would otherwise take
// the following "b" as another digit.
TEST(Utf8ToLatin, ReducesToOneBytePerCharacter)
{
    struct Case {
        const char* name;
        std::string in;
        // A std::string rather than a char pointer, because the 4-byte case, U+1F600, has the low
        // byte 00. The expected text then holds a zero byte and needs its length of 2 given.
        std::string out;
    } cases[] = {
        {"ascii", "abc 123", "abc 123"},
        {"n with tilde", "\xC3\xB1", "\xF1"},
        {"euro sign keeps its low byte", "\xE2\x82\xAC", "\xAC"},
        {"stray continuation byte dropped",
         "a\x80"
         "b\xBF",
         "ab"},
        {"DEL, FE and FF dropped",
         "a\x7F\xFE\xFF"
         "b",
         "ab"},
        {"cut-off sequence ends the text", "ab\xE2\x82", "ab"},
        {"4-byte sequence", "\xF0\x9F\x98\x80x", std::string("\x00x", 2)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(utf8ToLatin(c.in), c.out) << c.name;
    // The way back widens each byte to the character of the same number, so AC becomes C2 AC
    // (U+00AC) and not the euro sign it may have come from.
    EXPECT_EQ(latinToUtf8("a\xF1\xAC"), "a\xC3\xB1\xC2\xAC");
    for (int b = 1; b < 256; ++b) {
        // DEL is dropped by the reduction, so it is the one byte in this range that does not
        // survive the round trip.
        if (b == 0x7F)
            continue;
        const std::string latin(1, static_cast<char>(b));
        EXPECT_EQ(utf8ToLatin(latinToUtf8(latin)), latin) << b;
    }
}

TEST(AttributeReaders, IntIsAtoi)
{
    struct Case {
        const char* value;
        int expected;
    } cases[] = {
        {"42", 42},
        {"  -7", -7},
        {"+3", 3},
        {"12abc", 12},
        {"abc", 0},
        {"", 0},
        {"3.9", 3},
        {"99999999999", 2147483647},
        {"-99999999999", -2147483647 - 1},
    };
    // The default of -1 appears in none of the expected values, which proves that "abc" and "" are
    // read as 0 and do not fall back on the default. Numbers too large for an int end at its
    // limits.
    for (const Case& c : cases)
        EXPECT_EQ(getAttributeInt(one(c.value), "v", -1), c.expected) << c.value;
    EXPECT_EQ(getAttributeInt(XMLAttributes(), "v", 17), 17);
}

TEST(AttributeReaders, FloatTakesTheLongestLeadingNumber)
{
    // Reading stops at the first character that can not continue the number: "1e" gives 1 because
    // no exponent digits follow, and "1,5" gives 1. Hexadecimal is accepted: 0x1.8p1 is 1.5 times
    // 2, so 3. 1e-60 is too small for a float and becomes 0.
    struct Case {
        const char* value;
        float expected;
    } cases[] = {
        {"1.5", 1.5f}, {"  -2.25e1xyz", -22.5f}, {".5", 0.5f}, {"5.", 5.0f}, {"1e", 1.0f},  {"abc", 0.0f},
        {"", 0.0f},    {"0x1.8p1", 3.0f},        {"0x", 0.0f}, {"+7", 7.0f}, {"1,5", 1.0f}, {"1e-60", 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(getAttributeFloat(one(c.value), "v", -1.0f), c.expected) << c.value;
    EXPECT_TRUE(std::isinf(getAttributeFloat(one("inf"), "v", 0)));
    EXPECT_TRUE(std::isinf(getAttributeFloat(one("1e400"), "v", 0)));
    // Needs isnan, as a NaN does not compare equal even to itself.
    EXPECT_TRUE(std::isnan(getAttributeFloat(one("nan"), "v", 0)));
    EXPECT_EQ(getAttributeFloat(XMLAttributes(), "v", 4.5f), 4.5f);
}

TEST(AttributeReaders, BoolKnowsSevenTrueWords)
{
    for (const char* yes : {"1", "yes", "YES", "Yes", "true", "TRUE", "True"})
        EXPECT_TRUE(getAttributeBool(one(yes), "v", false)) << yes;
    // The default is the opposite of the expected result here and in the loop above, so a reader
    // that just returned its default would fail. Case and blanks count: "yES" and " true" are both
    // false.
    for (const char* no : {"0", "", "yES", "on", " true", "2", "false"})
        EXPECT_FALSE(getAttributeBool(one(no), "v", true)) << no;
    EXPECT_TRUE(getAttributeBool(XMLAttributes(), "v", true));
}

TEST(AttributeReaders, StringIsReducedAndDefaults)
{
    EXPECT_EQ(getAttributeString(one("ni\xC3\xB1o"), "v", "x"), "ni\xF1o");
    // A present but empty value is returned as it is; the default is for a missing attribute only.
    EXPECT_EQ(getAttributeString(one(""), "v", "x"), "");
    EXPECT_EQ(getAttributeString(XMLAttributes(), "v", "ERROR"), "ERROR");
}

TEST(AttributeReaders, VectorsFillWhatTheValueSupplies)
{
    struct Case {
        const char* value;
        Vector4 expected; // the first 2, 3 or 4 components are compared
    } cases[] = {
        {"1 2 3 4", {1, 2, 3, 4}}, {"1 2", {1, 2, 0, 0}},   {"", {0, 0, 0, 0}}, {"  -1.5\t2e1  3 ", {-1.5f, 20, 3, 0}},
        {"1,2,3", {1, 0, 0, 0}},   {"x 1 2", {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const XMLAttributes a = one(c.value);
        // The defaults are all 9 to show that they are not mixed in: once the attribute is
        // present, components without a number become 0. "1 2" read as three components gives (1,
        // 2, 0). A comma ends the reading, so "1,2,3" supplies only the 1.
        EXPECT_EQ(getAttributeVec2(a, "v", {9, 9}), Vector2(c.expected.x, c.expected.y)) << c.value;
        EXPECT_EQ(getAttributeVec3(a, "v", {9, 9, 9}), c.expected.xyz()) << c.value;
        EXPECT_EQ(getAttributeVec4(a, "v", {9, 9, 9, 9}), c.expected) << c.value;
    }
    EXPECT_EQ(getAttributeVec3(XMLAttributes(), "v", {7, 8, 9}), Vector3(7, 8, 9));
}

TEST(AttributeReaders, MatrixReadsTwelveNumbersAndDecimalCommas)
{
    const char* before = std::setlocale(LC_NUMERIC, nullptr);
    // Copied at once, because a later setlocale call may overwrite the text that the returned
    // pointer leads to. Passing null only asks for the locale and changes nothing.
    const std::string localeBefore = before ? before : "";
    // The twelve numbers fill four rows of three, and the fourth column stays 0, 0, 0, 1. A short
    // value overwrites entries in that order and leaves the rest as identity: in "2 0 0 0 3" the
    // fifth number lands in row 1, column 1.
    struct Case {
        const char* name;
        const char* value;
        Matrix expected;
    } cases[] = {
        {"twelve numbers", "1 2 3 4 5 6 7 8 9 10 11 12", Matrix(1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 1)},
        {"decimal commas", "1,5 0 0 0 1 0 0 0 1 2,25 -3,5 0,125",
         Matrix(1.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 2.25f, -3.5f, 0.125f, 1)},
        {"short value keeps identity", "2 0 0 0 3", Matrix(2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1)},
        {"commas in a short value", "1,5 7", Matrix(1.5f, 7, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1)},
        {"empty", "", Matrix()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(getAttributeMatrix(one(c.value), "v"), c.expected) << c.name;
    EXPECT_EQ(getAttributeMatrix(XMLAttributes(), "v"), Matrix());
    const char* after = std::setlocale(LC_NUMERIC, nullptr);
    // The locale is process-wide, so reading decimal commas must leave it as it was found.
    EXPECT_EQ(localeBefore, after ? after : "");
}

TEST(AttributeReaders, MatrixCommaRetryKeepsFirstReadingBeyondTheSecond)
{
    // First reading "1.5 2" (stops at ",5"); the comma reading gives only 1
    // (it stops at ".5"), so entry 0 becomes 1 and entry 1 keeps 2.
    const Matrix m = getAttributeMatrix(one("1.5 2,5"), "v");
    EXPECT_EQ(m.m[0][0], 1.0f);
    EXPECT_EQ(m.m[0][1], 2.0f);
    // Neither reading got this far, so from here on the entries are still those of the identity.
    EXPECT_EQ(m.m[0][2], 0.0f);
    EXPECT_EQ(m.m[1][1], 1.0f);
}

TEST(AttributeReaders, BoxSortsCornersPerAxis)
{
    // The six numbers are two corners, (10, 0, -5) and (0, 5, 5), in no set order. Sorting each
    // axis by itself gives x 0 to 10, y 0 to 5 and z -5 to 5.
    const auto box = getAttributeBox(one("10 0 -5 0 5 5"), "v");
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->min, Vector3(0, 0, -5));
    EXPECT_EQ(box->max, Vector3(10, 5, 5));
    EXPECT_FALSE(getAttributeBox(XMLAttributes(), "v").has_value());
    // A partial box keeps the empty box's values where numbers are missing.
    const auto partial = getAttributeBox(one("1 2 3 4"), "v");
    ASSERT_TRUE(partial.has_value());
    // The corners read are (1, 2, 3) and (4, FLT_MIN, FLT_MIN). FLT_MIN is the smallest positive
    // normal float, not the most negative one, so sorting puts it below the 2 and the 3 and it
    // ends up in min.
    EXPECT_EQ(partial->min, Vector3(1, FLT_MIN, FLT_MIN));
    EXPECT_EQ(partial->max, Vector3(4, 2, 3));
}

TEST(AttributeReaders, ListSplitsAtCommasAndBlanks)
{
    // A run of separators counts as one, so "a,,b" has no empty entry between its two names and "
    // , ," gives an empty list. Entries go through the same reduction to one byte per character as
    // single strings.
    struct Case {
        const char* value;
        std::vector<std::string> expected;
    } cases[] = {
        {"a,,b", {"a", "b"}},
        {"a, b c,d", {"a", "b", "c", "d"}},
        {"", {}},
        {" , ,", {}},
        {"\xC3\xB1"
         "a",
         {"\xF1"
          "a"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(getAttributeList(one(c.value), "v"), c.expected) << c.value;
    EXPECT_TRUE(getAttributeList(XMLAttributes(), "v").empty());
}

TEST(AttributeReaders, AlignmentTable)
{
    // The match is exact, and an unknown word, an empty value and a missing attribute all give 1,
    // the same as "center". "Right" is therefore 1, not 2.
    struct Case {
        const char* value;
        TextAlignment expected;
    } cases[] = {
        {"center", 1}, {"top", 0}, {"left", 0}, {"right", 2}, {"vcenter", 4}, {"bottom", 8}, {"Right", 1}, {"", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(getAttributeAlignment(one(c.value), "v"), c.expected) << c.value;
    EXPECT_EQ(getAttributeAlignment(XMLAttributes(), "v"), 1);
}

TEST(AttributeReaders, CollisionMaskTable)
{
    // Several names combine others. "physic" is the low 16 bits without air_current (0x100) and
    // wisp (0x4): 0xFFFF - 0x104 = 0xFEFB; the two physicNon masks also lack island (0x2) or
    // ballista (0x1000). "ethereal" is 0x100 + 0x80 + 0x4. An unknown name gives 0, the same as
    // "none", so a misspelt one can not be told from it.
    struct Case {
        const char* value;
        CollisionGroup expected;
    } cases[] = {
        {"scenario", 0x800},
        {"air_current", 0x100},
        {"physic", 0xFEFB},
        {"ethereal", 0x184},
        {"island", 0x2},
        {"movingPlatform", 0x200},
        {"wisp", 0x4},
        {"cannon", 0x40},
        {"ballista", 0x1000},
        {"projectile", 0x2000},
        {"barrelSwitch", 0x4000},
        {"camera", 0x80},
        {"noCameraCollision", 0x10},
        {"breakablePlatform", 0x8000},
        {"towerObstacle", 0x20},
        {"physicNonIsland", 0xFEF9},
        {"physicNonBallista", 0xEEFB},
        {"all", -1},
        {"allMinusPlayer", -2},
        {"player", 0x1},
        {"golem", 0x8},
        {"movingIsland", 0x202},
        {"slippery", 0x400},
        {"none", 0},
        {"Player", 0},
        {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(getAttributeCollisionMask(one(c.value), "v"), c.expected) << c.value;
    EXPECT_EQ(getAttributeCollisionMask(XMLAttributes(), "v"), 0);
}

TEST(XMLAttributesMap, OrderedByNameAndCopiesOwnTheirText)
{
    XMLAttributes a;
    a.set("z", "1");
    a.set("a", "2");
    a.set("m", "3");
    // Setting a name again replaces its value and adds no second entry, so three names remain.
    a.set("a", "4");
    std::string order;
    for (const auto& e : a)
        order += std::string(e.name) + "=" + std::string(e.value) + ";";
    EXPECT_EQ(order, "a=4;m=3;z=1;");
    XMLAttributes copy;
    {
        XMLAttributes temp = a;
        // The source of the copy dies at the end of this block and the original is cleared next.
        // If the copy still pointed into either one's text, the lookups below would read freed
        // memory.
        copy = temp;
    }
    a.clear();
    EXPECT_EQ(copy.size(), 3u);
    EXPECT_EQ(copy.find("m").value_or("?"), "3");
    EXPECT_FALSE(copy.has("q"));
}

} // namespace
