// The binder over fake classes: call adapters and their messages, argument
// kinds, handles of destroyed objects, owned values and the SLB helpers.
#include "logic/scripting/ScriptBinder.h"
#include "logic/scripting/ScriptingManager.h"
#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Its methods leave what they received in public fields, so a test can check from C++ that a Lua
// argument arrived with the right value. The counter also shows the opposite: a refused call must
// leave hits at 0.
struct Thing : ScriptHandled<Thing> {
    int hits = 0;
    std::string lastText;
    Vector3 moved;
    Matrix frame;
    char letter = 0;
    void hit() { ++hits; }
    // The factor of ten makes a lost fraction visible in an integer result: add(2, 0.5) is 2 + 5 =
    // 7, while a b cut to 0 would give 2.
    int add(int a, float b) { return a + static_cast<int>(b * 10); }
    void text(const std::string& s) { lastText = s; }
    void move(const Vector3& v) { moved = v; }
    void setFrame(const Matrix& m) { frame = m; }
    void setLetter(char c) { letter = c; }
    bool truth(bool b) { return b; }
    Thing* self() { return this; }
    // Gives the binder a null C string to return, which must reach Lua as nil.
    const char* maybeName() const { return nullptr; }
};

// A value type that Lua owns. Both constructors count up and the destructor counts down, so alive
// returns to its earlier value only if each box is destroyed exactly once.
struct Box {
    static inline int alive = 0;
    int value = 0;
    Box() { ++alive; }
    Box(const Box& other) : value(other.value) { ++alive; }
    ~Box() { --alive; }
    void set(int v) { value = v; }
    int get() const { return value; }
};

struct Other : ScriptHandled<Other> { };

// Held by pointer so that a test can destroy the object while Lua still has a handle to it.
std::unique_ptr<Thing> gThing;
Other gOther;

Thing* theThing() { return gThing.get(); }
Other* theOther() { return &gOther; }
// A reference parameter has no way to express "no object", so an argument that is not a Box must
// raise an error.
int boxValue(Box& box) { return box.get(); }
// The tests also use this as a probe: a pointer parameter takes nil as null, so same(x, nil) is
// true exactly when x reached C++ as no object.
bool sameThing(Thing* a, Thing* b) { return a == b; }
// A free function whose first parameter is the object can be bound as a method. The empty optional
// comes out as nil, and after one hit the result is 1.
std::optional<int> idIfHit(Thing& self) { return self.hits > 0 ? std::optional<int>(self.hits) : std::nullopt; }
// A C++ exception thrown inside a bound call must come out as a Lua error carrying its text.
void throwsOwn(Thing&) { throw std::runtime_error("own failure"); }

class ScriptBinderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must come before the script at the end of SetUp, which stores a handle to this very
        // object in the global thing.
        gThing = std::make_unique<Thing>();
        host_.binder()
            .addClass<Thing>("Thing", "This is our Thing")
            .staticMethod<&theThing>("get")
            .staticMethod<&sameThing>("same")
            .method<&Thing::hit>("hit")
            .method<&Thing::add>("add")
            .method<&Thing::text>("text")
            .method<&Thing::move>("move")
            .method<&Thing::setFrame>("setFrame")
            .method<&Thing::setLetter>("setLetter")
            .method<&Thing::truth>("truth")
            .method<&Thing::self>("self")
            .method<&Thing::maybeName>("maybeName")
            .method<&idIfHit>("idIfHit")
            .method<&throwsOwn>("throwsOwn");
        host_.binder()
            .addClass<Box>("Box", "This is our Box")
            .constructor()
            .method<&Box::set>("set")
            .method<&Box::get>("get")
            .staticMethod<&boxValue>("valueOf");
        host_.binder().addClass<Other>("Other").staticMethod<&theOther>("get");
        run("thing = SLB.Thing.get()");
    }

    // Runs before host_ is destroyed, so the Lua state closes while it still holds handles to an
    // object that is gone.
    void TearDown() override { gThing.reset(); }

    void run(const std::string& code) { host_.doString(code); }

    // Reads a global as text by Lua's own tostring rules, so an unset global and the string "nil"
    // look the same.
    std::string global(const char* name)
    {
        lua_State* L = host_.luaState();
        lua_getglobal(L, name);
        std::string text = lua_isnil(L, -1) ? "nil" : luaL_tolstring(L, -1, nullptr);
        // Drops the value and the string that luaL_tolstring pushed. The text has to be copied
        // first, since Lua may free the string once it leaves the stack.
        lua_settop(L, 0);
        return text;
    }

    ScriptingManager host_;
};

// Each snippet runs between two assignments to afterError. An error ends the chunk, so the global
// stays nil; a call that wrongly succeeds would reach the second assignment.
TEST_F(ScriptBinderTest, WrongCallsFailWithTheBindingMessages)
{
    struct Case {
        const char* code;
        const char* message;
    };
    // The counts leave out the object but include a trailing nil, so thing:add(1, 2, nil) gives 3.
    // Positions in the type messages count the object as #1, which puts the first real argument at
    // #2. On a static method the colon passes the class itself, hence one argument given to get.
    const Case cases[] = {
        {"thing:add(1)", "Error number of arguments (given 1 -> expected 2)"},
        {"thing:hit(1, 2, 3, 4)", "Error number of arguments (given 4 -> expected 0)"},
        {"thing:add(1, 2, nil)", "Error number of arguments (given 3 -> expected 2)"},
        {"thing.hit()", "Invalid object for this method"},
        {"thing.hit(5)", "Invalid object for this method"},
        {"SLB.Thing.hit(SLB.Other.get())", "Invalid object for this method"},
        {"SLB.Thing.hit(io.stdout)", "Invalid object for this method"},
        {"SLB.Thing:get()", "Error number of arguments (given 1 -> expected 0)"},
        {"SLB.Thing.same(SLB.Thing, nil)", "Expected object of type Thing at #1"},
        {"SLB.Box.valueOf(thing)", "Can not get a reference of class Box"},
        {"SLB.Box.valueOf(nil)", "Can not get a reference of class Box"},
        {"SLB.Box(1)", "Error number of arguments (given 1 -> expected 0)"},
        {"thing:text(nil)", "Expected string at #2"},
        {"thing:text(true)", "Expected string at #2"},
        {"thing:text(thing)", "Expected string at #2"},
        {"thing:move(5)", "Expected vector table {x, y, z} at #2"},
        {"thing:throwsOwn()", "own failure"},
        {"setmetatable(_G, {}); SLB.using({})", "Can not use SLB.using, _G already has a metatable"},
    };
    for (const Case& c : cases) {
        // One capture per case, so a message logged by an earlier case can not satisfy this one.
        platform::LogCapture log;
        run(std::string("afterError = nil\n") + c.code + "\nafterError = true");
        EXPECT_TRUE(log.contains(c.message)) << c.code;
        EXPECT_EQ(global("afterError"), "nil") << c.code;
        // The SLB.using case leaves a metatable on the globals; it is removed so that it can not
        // affect what runs next.
        run("setmetatable(_G, nil)");
    }
    // The calls to hit with a wrong count or object were refused before the method body ran.
    EXPECT_EQ(gThing->hits, 0);
}

TEST_F(ScriptBinderTest, ArgumentsAndResultsCross)
{
    // The order matters for idIfHit: it is called once before the hit, for the empty result, and
    // once after it. The numeric string '0.5' is accepted as a number.
    run("sum = thing:add(2, '0.5')\n"
        "junk = thing:add({}, false)\n"
        "thing:text(12)\n"
        "zeroIsTrue = thing:truth(0)\n"
        "emptyIsTrue = thing:truth('')\n"
        "nilIsFalse = thing:truth(nil)\n"
        "thing:move({1, 2, 3})\n"
        "thing:setLetter('xyz')\n"
        "thing:setFrame({1,2,3,4, 5,6,7,8, 9,10,11,12, 13,14,15,16})\n"
        "noName = thing:maybeName()\n"
        "noHits = thing:idIfHit()\n"
        "thing:hit()\n"
        "oneHit = thing:idIfHit()\n"
        "sameObject = thing:self() == thing\n"
        "sameArg = SLB.Thing.same(thing:self(), thing)\n"
        "otherIsNone = SLB.Thing.same(SLB.Other.get(), nil)\n"
        "stringIsNone = SLB.Thing.same('thing', nil)\n");
    EXPECT_EQ(global("sum"), "7");
    // A table and a boolean both read as zero for number parameters instead of raising an error.
    EXPECT_EQ(global("junk"), "0");
    EXPECT_EQ(gThing->lastText, "12");
    // Truth follows Lua, not C++: 0 and the empty string count as true, nil as false.
    EXPECT_EQ(global("zeroIsTrue"), "true");
    EXPECT_EQ(global("emptyIsTrue"), "true");
    EXPECT_EQ(global("nilIsFalse"), "false");
    EXPECT_FLOAT_EQ(gThing->moved.y, 2.0f);
    EXPECT_FLOAT_EQ(gThing->moved.z, 3.0f);
    EXPECT_EQ(gThing->letter, 'x');
    // The sixteen numbers fill the matrix row by row, so the 2nd lands in [0][1] and the 13th in
    // [3][0]. A transposed read would give 5 and 4 here.
    EXPECT_FLOAT_EQ(gThing->frame.m[0][1], 2.0f);
    EXPECT_FLOAT_EQ(gThing->frame.m[3][0], 13.0f);
    EXPECT_EQ(global("noName"), "nil");
    EXPECT_EQ(global("noHits"), "nil");
    EXPECT_EQ(global("oneHit"), "1");
    EXPECT_EQ(global("sameObject"), "true");
    EXPECT_EQ(global("sameArg"), "true");
    // An object of another class, or a string, is passed to a pointer parameter as null. A table
    // in the same place is an error, as the wrong calls above show.
    EXPECT_EQ(global("otherIsNone"), "true");
    EXPECT_EQ(global("stringIsNone"), "true");

    // The doubled backslash leaves the escape to Lua, which builds a five-byte string. The text
    // parameter ends at the zero byte, so only "ab" arrives.
    run("thing:text('ab\\0cd')");
    EXPECT_EQ(gThing->lastText, "ab");
}

TEST_F(ScriptBinderTest, HandleOfADestroyedObjectReadsAsNone)
{
    run("kept = thing");
    // Resetting first frees the slot before the new object asks for one. Assigning directly would
    // build the new Thing while the old one still held its slot, and reuse would not be tested.
    gThing.reset();
    gThing = std::make_unique<Thing>(); // may take the freed slot: the generation tells them apart
    platform::LogCapture log;
    // The unprotected call comes last because its error ends the chunk.
    run("keptIsNone = SLB.Thing.same(kept, nil)\n"
        "ok = pcall(kept.hit, kept)\n"
        "kept:hit()");
    EXPECT_EQ(global("keptIsNone"), "true");
    EXPECT_EQ(global("ok"), "false");
    EXPECT_TRUE(log.contains("Invalid object for this method"));
    // The old handle must not reach the new Thing, even if that sits in the same slot.
    EXPECT_EQ(gThing->hits, 0);
    run("text = tostring(kept)");
    EXPECT_NE(global("text").find("destroyed"), std::string::npos);
}

TEST_F(ScriptBinderTest, OwnedValuesAreIndependentAndCollected)
{
    int before = Box::alive;
    // va2 is read after the copy was set to 3, so a copy sharing storage with a would show 3
    // instead of 1. Copying thing must fail, as Lua holds only a handle to it.
    run("a = SLB.Box(); b = SLB.Box(); a:set(1); b:set(2)\n"
        "va, vb = a:get(), b:get()\n"
        "c = SLB.copy(a); c:set(3); va2 = a:get()\n"
        "named = SLB.type(a)\n"
        "lmCopyFails = not pcall(SLB.copy, thing)");
    EXPECT_EQ(global("va"), "1");
    EXPECT_EQ(global("vb"), "2");
    EXPECT_EQ(global("va2"), "1");
    EXPECT_EQ(global("named"), "Box");
    EXPECT_EQ(global("lmCopyFails"), "true");
    // The three boxes are a, b and the copy c; a temporary left alive would raise the count.
    EXPECT_EQ(Box::alive, before + 3);
    // The first full collection runs the finalizers, the second reclaims the userdata they
    // belonged to.
    run("a, b, c = nil, nil, nil; collectgarbage(); collectgarbage()");
    EXPECT_EQ(Box::alive, before);

    // The collector hook called by hand frees only a box, and a box once.
    run("local gc = getmetatable(SLB.Box()).__gc\n"
        "gc(io.stdout); gc(thing); gc(5)\n"
        "local d = SLB.Box(); gc(d); gc(d)\n"
        "deadFails = not pcall(d.get, d)");
    EXPECT_EQ(global("deadFails"), "true");
    run("collectgarbage(); collectgarbage()");
    // Destroying d again, by hand or by the collector, would take the count below its starting
    // value.
    EXPECT_EQ(Box::alive, before);
}

// debug.setmetatable puts any class's metatable on any userdata: the binder
// goes by what it wrote into its own blocks, never by the metatable.
TEST_F(ScriptBinderTest, RelabelledBlocksAreNoObjects)
{
    struct Case {
        const char* code;
        const char* message; // nullptr: the chunk must run to its end
    };
    // The snippets try a relabelled block as method object, reference argument, pointer argument
    // and helper argument. As a pointer it reads as none, so those chunks run on; as an object or
    // reference it raises an error.
    const Case cases[] = {
        // Another library's userdata dressed as ours.
        {"debug.setmetatable(forged, getmetatable(SLB.Box())); SLB.Box.set(forged, 3)",
         "Invalid object for this method"},
        {"debug.setmetatable(forged, getmetatable(thing)); forged:hit()", "Invalid object for this method"},
        {"debug.setmetatable(forged, getmetatable(thing)); noneArg = SLB.Thing.same(forged, nil)", nullptr},
        {"debug.setmetatable(forged, getmetatable(SLB.Box())); SLB.Box.valueOf(forged)",
         "Can not get a reference of class Box"},
        {"debug.setmetatable(forged, getmetatable(SLB.Box())); SLB.copy(forged)", "Invalid object for this method"},
        {"debug.setmetatable(forged, getmetatable(thing)); helpers = tostring(forged) .. tostring(SLB.type(forged))"
         " .. tostring(SLB.rawptr(forged)) .. tostring(forged == thing)",
         nullptr},
        {"debug.setmetatable(forged, getmetatable(SLB.Box())); getmetatable(forged).__gc(forged)", nullptr},
        // Our blocks of one class dressed as another.
        {"local b = SLB.Box(); debug.setmetatable(b, getmetatable(thing)); b:hit()", "Invalid object for this method"},
        {"local t = SLB.Thing.get(); debug.setmetatable(t, getmetatable(SLB.Box())); t:get()",
         "Invalid object for this method"},
        {"local t = SLB.Thing.get(); debug.setmetatable(t, getmetatable(SLB.Box())); SLB.Box.valueOf(t)",
         "Can not get a reference of class Box"},
        {"local o = SLB.Other.get(); debug.setmetatable(o, getmetatable(thing)); o:hit()",
         "Invalid object for this method"},
        {"local o = SLB.Other.get(); debug.setmetatable(o, getmetatable(thing)); otherArg = SLB.Thing.same(o, nil)",
         nullptr},
    };
    const int boxes = Box::alive;
    for (const Case& c : cases) {
        platform::LogCapture log;
        // A fresh foreign userdata each time: a file handle of the io library.
        run(std::string("forged = io.tmpfile()\nafterError = nil\n") + c.code + "\nafterError = true");
        if (c.message) {
            EXPECT_TRUE(log.contains(c.message)) << c.code;
            EXPECT_EQ(global("afterError"), "nil") << c.code;
        } else {
            EXPECT_EQ(global("afterError"), "true") << c.code;
        }
        // The collector meets every relabelled block, with no call at all.
        run("forged = nil; collectgarbage(); collectgarbage()");
    }
    EXPECT_EQ(global("noneArg"), "true");
    EXPECT_EQ(global("otherArg"), "true");
    // Dressed in Thing's metatable, the file handle must still not be described as a Thing by
    // tostring or SLB.type.
    EXPECT_EQ(global("helpers").find("Thing"), std::string::npos);
    EXPECT_EQ(gThing->hits, 0);
    // A Box wearing Thing's metatable is still destroyed as a Box when collected, or the count
    // would stay one higher.
    EXPECT_EQ(Box::alive, boxes);
}

TEST_F(ScriptBinderTest, HelpersAndListing)
{
    // SLB.using makes the class names readable as plain globals. The type list holds classes only,
    // so the helper SLB.type must not show up in it.
    run("SLB.using(SLB)\n"
        "viaUsing = Thing ~= nil\n"
        "local types = SLB.allTypes()\n"
        "allHas = types.Thing ~= nil and types.Box ~= nil and types.type == nil\n"
        "ptr = SLB.rawptr(thing) ~= 0\n"
        "notObject = SLB.type(5)");
    EXPECT_EQ(global("viaUsing"), "true");
    EXPECT_EQ(global("allHas"), "true");
    EXPECT_EQ(global("ptr"), "true");
    EXPECT_EQ(global("notObject"), "nil");
    std::string listing = host_.binder().describe();
    EXPECT_NE(listing.find("class Thing -- This is our Thing"), std::string::npos);
    // The indent and the trailing space match a whole method name, not one that merely begins with
    // add.
    EXPECT_NE(listing.find("    add "), std::string::npos);
}

TEST(ScriptHandleTableTest, StaleHandlesNeverResolve)
{
    HandleTable<int> table;
    int a = 0, b = 0;
    ScriptHandle ha = table.acquire(&a);
    table.release(ha);
    ScriptHandle hb = table.acquire(&b); // reuses the slot
    EXPECT_EQ(ha.slot, hb.slot);
    EXPECT_EQ(table.resolve(ha), nullptr);
    EXPECT_EQ(table.resolve(hb), &b);
    // Releasing through the old handle must not free the slot, which now belongs to b.
    table.release(ha); // stale: nothing
    EXPECT_EQ(table.resolve(hb), &b);
    EXPECT_EQ(table.resolve(ScriptHandle{}), nullptr);
    EXPECT_EQ(table.liveCount(), 1u);
}

} // namespace
