// The renderer's screen-effect registry: first name wins, activation keeps
// a running effect's start, timed effects end (with their end action) once
// the clock is strictly past their end, endless ones never.
#include "render/frame/Effect.h"
#include "render/frame/Render.h"
#include "render/frame/RenderNimbrel.h"
#include "tests/support/RenderConfig.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Steps the renderer's clock by hand and checks which effects are active, when they started and
// how often their end action ran. Each test builds its own registry, so clocks and effects are not
// shared between tests. Effects are handed over to the renderer, and the tests keep plain pointers
// to look at them afterwards. Times are chosen so that the clock lands exactly on an effect's end
// before one more step passes it.
class CountingEffect : public Effect {
public:
    explicit CountingEffect(Render* render) : Effect(render) { }
    void onEnd() override { ++ends; }
    int ends = 0;
};

// Four steps make exactly one second, so the clock does not drift and a test can stop right at an
// end time.
constexpr float kStep = 0.25f; // seconds, exact in binary

// The configuration is declared before the renderer, so it is built first and destroyed last.
struct Registry {
    testsupport::RenderConfig config;
    RenderNimbrel render{64, 64};
    CountingEffect* add(const char* name, float duration, float fadeIn = 0, float fadeOut = 0)
    {
        auto effect = std::make_unique<CountingEffect>(&render);
        effect->setTimes(duration, fadeIn, fadeOut);
        // Taken before the move; the renderer owns the effect from then on, and the pointer is
        // good as long as it keeps the effect.
        CountingEffect* raw = effect.get();
        EXPECT_TRUE(render.addEffect(name, std::move(effect)));
        return raw;
    }
    void advance(float seconds)
    {
        // Goes in whole steps and rounds up: 2 seconds are 8 updates, while 0.3 would be 2 updates
        // and move the clock by 0.5.
        for (float t = 0; t < seconds; t += kStep)
            render.update(kStep);
    }
};

TEST(RenderEffectsTest, RegistryAndActivation)
{
    Registry r;
    CountingEffect* first = r.add("fade", 2);
    EXPECT_FALSE(r.render.addEffect("fade", std::make_unique<CountingEffect>(&r.render)));
    EXPECT_EQ(r.render.getEffect("fade"), first) << "the first effect of a name stays";
    EXPECT_EQ(r.render.getEffect("none"), nullptr);

    CountingEffect* other = r.add("other", 1);
    EXPECT_GT(other->getId(), first->getId()) << "serial ids grow";

    // Moves the clock off zero, so that a recorded start of 10 cannot be mistaken for a default.
    r.advance(10);
    EXPECT_TRUE(r.render.activateEffect(first));
    EXPECT_FLOAT_EQ(first->getStart(), 10.0f);
    r.advance(1);
    // The clock is at 11 now; a restart would move the start from 10 to 11.
    EXPECT_FALSE(r.render.activateEffect(first)) << "already active";
    EXPECT_FLOAT_EQ(first->getStart(), 10.0f);

    EXPECT_TRUE(r.render.activateEffect(other));
    r.render.deactivateEffectById(other->getId());
    EXPECT_FALSE(r.render.isEffectActive(other));
    EXPECT_EQ(other->ends, 0) << "switched off without the end action";
}

TEST(RenderEffectsTest, TimedEffectsEndStrictlyAfterTheirEnd)
{
    Registry r;
    CountingEffect* a = r.add("a", 2);
    CountingEffect* b = r.add("b", 2);
    CountingEffect* endless = r.add("endless", Effect::kEndless);
    // Taken as a plain duration, -3 would put the end at 10 - 3 = 7, already past at activation.
    CountingEffect* negative = r.add("negative", -3);
    r.advance(10);
    for (Effect* e : {static_cast<Effect*>(a), static_cast<Effect*>(b), static_cast<Effect*>(endless),
                      static_cast<Effect*>(negative)})
        r.render.activateEffect(e);
    r.advance(2); // clock 12: at the end, not past it
    EXPECT_TRUE(r.render.isEffectActive(a));
    // The clock goes to 12.25, beyond the end at 10 + 2 = 12.
    r.render.update(kStep);
    EXPECT_FALSE(r.render.isEffectActive(a));
    // Both neighbours end in the same update, so a removal that skipped the next entry would leave
    // this one active.
    EXPECT_FALSE(r.render.isEffectActive(b));
    EXPECT_EQ(a->ends, 1);
    EXPECT_EQ(b->ends, 1);
    r.advance(100);
    EXPECT_EQ(a->ends, 1) << "ended once";
    EXPECT_TRUE(r.render.isEffectActive(endless));
    EXPECT_TRUE(r.render.isEffectActive(negative)) << "any negative duration never ends here";
    // Has to be an ASSERT, because the next line indexes the list.
    ASSERT_EQ(r.render.getActiveEffects().size(), 2u);
    EXPECT_EQ(r.render.getActiveEffects()[0], endless) << "activation order kept";
}

TEST(RenderEffectsTest, FadingOutEndsAnEndlessEffectAfterItsFadeOut)
{
    Registry r;
    CountingEffect* e = r.add("e", Effect::kEndless, 0.5f, 1.0f);
    r.render.activateEffect(e);
    r.advance(5);
    // Turns the effect into a timed one: it starts at the current clock of 5, lasts for its
    // fade-out of 1 and has no fade-in. The usual end check then removes it after 6.
    e->beginFadeOut();
    EXPECT_FLOAT_EQ(e->getStart(), 5.0f);
    EXPECT_FLOAT_EQ(e->getDuration(), 1.0f);
    EXPECT_FLOAT_EQ(e->getFadeIn(), 0.0f);
    r.advance(1);
    EXPECT_TRUE(r.render.isEffectActive(e));
    r.render.update(kStep);
    EXPECT_FALSE(r.render.isEffectActive(e));
    EXPECT_EQ(e->ends, 1);
}

} // namespace
