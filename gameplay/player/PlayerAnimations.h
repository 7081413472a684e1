/*
 * Ties each animation's enum value to its exact name through one shared position, so the states
 * can index a table of records while set-up and scripts still work with text. Going from value to
 * name is a plain array read, and going back is a linear search. Both work at compile time, and
 * the names are views of string literals, so nothing is allocated or needs freeing.
 */
#pragma once
// The girl's 62 animations by name, in the order her controller looks them
// up: an enum to index the controller's table without string look-ups in
// the states, and the names the animation set must hold. Constants only.

#include <array>
#include <cstddef>
#include <string_view>

// Values run from 0 without gaps and serve directly as array indices, so a new animation goes
// before kCount, with its name at the same place in kPlayerAnimationNames. For example, kRun is 6
// and entry 6 of the names is "run".
enum class PlayerAnimation : int {
    kIdleChica,
    kChicaVar1,
    kChicaVar2,
    kIdleStop,
    kIdleStopLeft,
    kChicaWalk,
    kRun,
    kSprint,
    kSuperJumpLeft,
    kSuperJumpRight,
    kJumpIdle,
    kRunJumpLeft,
    kRunJumpRight,
    kJumpCicle,
    kJumpToGlide,
    kJumpToFalling,
    kJumpAirShock,
    kIdleAirShockFall,
    kAirShockCoolDown,
    kGlide,
    kGlideLeft,
    kGlideRight,
    kGlideXVelocity,
    kGlideXVelocityColeta,
    kGlideColeta,
    kGlideTowerDown,
    kGlideTowerUp,
    kStopGlideFalling,
    kAirHit,
    kFloorImpactBackflip,
    kAirDizzyRight,
    kAirDizzyLeft,
    kAirshock,
    kChicaTowerImpact,
    kChicaSpinTower,
    kFalling,
    kFallingToIdle,
    kFallingToRun,
    kFallingToGliding,
    kFallingBad,
    kFallingBadToFalling,
    kFallingImpactRecovery,
    kCannonShot,
    kCannonShotToGlide,
    kLanding,
    kLandingSomersault,
    kRunBreakleft,
    kRunBreakRight,
    kBreakTurn,
    kTurn90Left,
    kTurn90Right,
    kTurn180Right,
    kIdleChicaBridge,
    kTurn90LeftBridge,
    kTurn90RightBridge,
    kTurn180RightBridge,
    kIdleStopBridge,
    kChicaWalkBridge,
    kChicaIntro,
    kChicaPlaneoIntro,
    kChicaGolemDespertar,
    kChicaHyperJump,
    kCount,
};

// Follows the enum by itself. Too many names fail to compile, but too few compile and leave empty
// views at the end of the array.
inline constexpr size_t kPlayerAnimationCount = static_cast<size_t>(PlayerAnimation::kCount);

// Indexed by PlayerAnimation.
inline constexpr std::array<std::string_view, kPlayerAnimationCount> kPlayerAnimationNames = {
    "idleChica",
    "chicaVar1",
    "chicaVar2",
    "idleStop",
    "idleStopLeft",
    "chicaWalk",
    "run",
    "sprint",
    "superJumpLeft",
    "superJumpRight",
    "JumpIdle",
    "runJumpLeft",
    "runJumpRight",
    "jumpCicle",
    "jumpToGlide",
    "jumpToFalling",
    "jumpAirShock",
    "IdleAirShockFall",
    "airShockCoolDown",
    "glide",
    "glideLeft",
    "glideRight",
    "glideXVelocity",
    "glideXVelocityColeta",
    "glideColeta",
    "glideTowerDown",
    "glideTowerUp",
    "stopGlideFalling",
    "airHit",
    "floorImpactBackflip",
    "airDizzyRight",
    "airDizzyLeft",
    "airshock",
    "chicaTowerImpact",
    "chicaSpinTower",
    "falling",
    "fallingToIdle",
    "fallingToRun",
    "fallingToGliding",
    "fallingBad",
    "fallingBadToFalling",
    "fallingImpactRecovery",
    "cannonShot",
    "cannonShotToGlide",
    "landing",
    "landingSomersault",
    "runBreakleft",
    "runBreakRight",
    "breakTurn",
    "turn90Left",
    "turn90Right",
    "turn180Right",
    "idleChicaBridge",
    "turn90LeftBridge",
    "turn90RightBridge",
    "turn180RightBridge",
    "idleStopBridge",
    "chicaWalkBridge",
    "chicaIntro",
    "chicaPlaneoIntro",
    "chicaGolemDespertar",
    "chicaHyperJump",
};

// The value must be a real animation: kCount, which findPlayerAnimation returns for a miss, would
// read one past the end.
inline constexpr std::string_view playerAnimationName(PlayerAnimation a)
{
    return kPlayerAnimationNames[static_cast<size_t>(a)];
}

// The index of the name, or PlayerAnimation::kCount when it is none of hers.
constexpr PlayerAnimation findPlayerAnimation(std::string_view name)
{
    // The comparison is exact, including case: "JumpIdle" is found at 10, while "jumpIdle" gives
    // kCount.
    for (size_t i = 0; i < kPlayerAnimationCount; ++i)
        if (kPlayerAnimationNames[i] == name)
            return static_cast<PlayerAnimation>(i);
    return PlayerAnimation::kCount;
}
