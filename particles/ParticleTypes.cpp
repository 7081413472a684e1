/*
 * Tells the GPU which leading bytes of a particle record are per-instance vertex data, for ten
 * record kinds, and checks those descriptions against the record structs while compiling. Eight
 * constant tables are built from offsetof values, and the static_asserts run fitsRecord over them,
 * so a field moved without its table in step stops the build. At run time the virtual functions at
 * the end do the only work: declareInstanceStream appends the kind's table to the stream it is
 * given, and getName returns a constant string. No particle data is copied here and no changing
 * state is kept.
 */
#include "particles/ParticleTypes.h"

#include "platform/gpu/GpuTypes.h"
#include "render/device/ArrayBuffer.h"

#include <iterator>
#include <type_traits>

namespace {

using gpu::VertexElement;
namespace type = gpu::decltype_;
namespace usage = gpu::usage;

// The per-instance data is the stream after the mesh's own.
constexpr uint16_t kInstanceStream = 1;

// Usage and usage index together are what a vertex shader input is matched by, so changing either
// in a table needs the same change in the effects that draw the type.
constexpr VertexElement instance(size_t offset, uint8_t dataType, uint8_t elementUsage, uint8_t usageIndex)
{
    return {kInstanceStream, uint16_t(offset), dataType, 0, elementUsage, usageIndex};
}

// Gives 0 for an element type not listed, which makes fitsRecord fail; a table that uses a new
// type therefore needs its size added here first.
constexpr size_t elementBytes(uint8_t dataType)
{
    switch (dataType) {
    case type::kFloat2: return 8;
    case type::kFloat3: return 12;
    case type::kFloat4: return 16;
    case type::kColor: return 4;
    default: return 0;
    }
}

// A declaration fits its record when its elements read the record's leading
// fields one after the other, from byte 0, without a gap or an overlap, and
// stay inside the record.
template <class Record, size_t N> constexpr bool fitsRecord(const VertexElement (&elements)[N])
{
    // Runs as the next free byte. For kBasicStream the elements must start at 0, 12, 28, 32 and
    // 44, and it finishes at 48.
    size_t end = 0;
    for (const VertexElement& e : elements) {
        if (e.offset != end || elementBytes(e.type) == 0)
            return false;
        end += elementBytes(e.type);
    }
    // Less than the record size is accepted: fields behind the declared ones are simply stepped
    // over, because the stride is the whole record.
    return end <= sizeof(Record);
}

// fitsRecord sees offsets and declared types, not the C++ type of a field. A float is also four
// bytes and would pass there, so the colour words are tested separately.
template <class Field> constexpr bool kIsColourWord = std::is_same_v<Field, uint32_t>;

// Adds behind whatever elements the stream already holds, so a second call on the same stream
// would declare everything twice.
template <size_t N> void append(ArrayBuffer& stream, const VertexElement (&elements)[N])
{
    stream.elements.insert(stream.elements.end(), std::begin(elements), std::end(elements));
}

// Basic and Helical: position; size, rotation, frame, w; flags; velocity; colour.
constexpr VertexElement kBasicStream[] = {
    instance(offsetof(BasicParticle, position), type::kFloat3, usage::kPosition, 1),
    instance(offsetof(BasicParticle, size), type::kFloat4, usage::kTexCoord, 5),
    instance(offsetof(BasicParticle, flags), type::kColor, usage::kColor, 1),
    instance(offsetof(BasicParticle, velocity), type::kFloat3, usage::kTexCoord, 7),
    instance(offsetof(BasicParticle, colour), type::kColor, usage::kColor, 0),
};
// The table's offsets come from BasicParticle, so for HelicalParticle this shows only that the 48
// bytes fit.
static_assert(fitsRecord<BasicParticle>(kBasicStream) && fitsRecord<HelicalParticle>(kBasicStream));
static_assert(kIsColourWord<decltype(BasicParticle::flags)> && kIsColourWord<decltype(BasicParticle::colour)>);
// Helical records are read through the Basic table, so these fields must sit at the same offsets
// in both structs; moving one in a single struct fails here.
static_assert(offsetof(HelicalParticle, flags) == offsetof(BasicParticle, flags) &&
              offsetof(HelicalParticle, velocity) == offsetof(BasicParticle, velocity) &&
              offsetof(HelicalParticle, colour) == offsetof(BasicParticle, colour));
static_assert(kIsColourWord<decltype(HelicalParticle::flags)> && kIsColourWord<decltype(HelicalParticle::colour)>);

// Clouds: position; size, rotation, frame, w; velocity; colour.
constexpr VertexElement kCloudsStream[] = {
    instance(offsetof(CloudsParticle, position), type::kFloat3, usage::kPosition, 1),
    instance(offsetof(CloudsParticle, size), type::kFloat4, usage::kTexCoord, 5),
    instance(offsetof(CloudsParticle, velocity), type::kFloat3, usage::kTexCoord, 7),
    instance(offsetof(CloudsParticle, colour), type::kColor, usage::kColor, 0),
};
static_assert(fitsRecord<CloudsParticle>(kCloudsStream) && kIsColourWord<decltype(CloudsParticle::colour)>);

// Birds: position; size, rotation, frame, w; velocity; colour.
constexpr VertexElement kBirdsStream[] = {
    instance(offsetof(BirdsParticle, position), type::kFloat3, usage::kPosition, 1),
    instance(offsetof(BirdsParticle, size), type::kFloat4, usage::kTexCoord, 4),
    instance(offsetof(BirdsParticle, velocity), type::kFloat3, usage::kTexCoord, 5),
    instance(offsetof(BirdsParticle, colour), type::kColor, usage::kColor, 0),
};
// The same 44 bytes as Clouds, but size and velocity go to texture coordinates 4 and 5 instead of
// 5 and 7, so the two tables are not interchangeable.
static_assert(fitsRecord<BirdsParticle>(kBirdsStream) && kIsColourWord<decltype(BirdsParticle::colour)>);

// ButterFly: position; size, frame, w; heading; colour.
constexpr VertexElement kButterFlyStream[] = {
    instance(offsetof(ButterFlyParticle, position), type::kFloat3, usage::kPosition, 1),
    instance(offsetof(ButterFlyParticle, size), type::kFloat3, usage::kTexCoord, 4),
    instance(offsetof(ButterFlyParticle, heading), type::kFloat3, usage::kTexCoord, 5),
    instance(offsetof(ButterFlyParticle, colour), type::kColor, usage::kColor, 0),
};
static_assert(fitsRecord<ButterFlyParticle>(kButterFlyStream) && kIsColourWord<decltype(ButterFlyParticle::colour)>);

// FFly: position; w, size; colour.
constexpr VertexElement kFFlyStream[] = {
    instance(offsetof(FFlyParticle, position), type::kFloat3, usage::kPosition, 1),
    instance(offsetof(FFlyParticle, w), type::kFloat2, usage::kTexCoord, 4),
    instance(offsetof(FFlyParticle, colour), type::kColor, usage::kColor, 0),
};
// The two-float element starts at w and runs on into size. The colour must then begin at byte 20,
// and the declared part ends at 24.
static_assert(fitsRecord<FFlyParticle>(kFFlyStream) && kIsColourWord<decltype(FFlyParticle::colour)>);

// Helix and Breeze: the sample and its three neighbours; width, profile.
constexpr VertexElement kRibbonStream[] = {
    instance(offsetof(HelixParticle, point), type::kFloat3, usage::kPosition, 1),
    instance(offsetof(HelixParticle, previous), type::kFloat3, usage::kTexCoord, 5),
    instance(offsetof(HelixParticle, next), type::kFloat3, usage::kTexCoord, 6),
    instance(offsetof(HelixParticle, afterNext), type::kFloat3, usage::kTexCoord, 7),
    instance(offsetof(HelixParticle, width), type::kFloat2, usage::kTexCoord, 8),
};
// Four points of 12 bytes and one pair of 8 make 56. The offsets are HelixParticle's, so the
// leading fields of BreezeParticle have to keep the same order and types.
static_assert(fitsRecord<HelixParticle>(kRibbonStream) && fitsRecord<BreezeParticle>(kRibbonStream));

// Vegetation: position; size, image, phase, tilt; swayX, swayZ, swayPhase,
// light; three zeros and yaw.
constexpr VertexElement kVegetationStream[] = {
    instance(offsetof(VegetationParticle, position), type::kFloat3, usage::kPosition, 1),
    instance(offsetof(VegetationParticle, size), type::kFloat4, usage::kTexCoord, 4),
    instance(offsetof(VegetationParticle, swayX), type::kFloat4, usage::kTexCoord, 5),
    instance(offsetof(VegetationParticle, zero), type::kFloat4, usage::kTexCoord, 6),
};
// Each four-float element names just its first field and takes in the three floats behind it, so
// the order inside those groups matters as much as the offsets: 12 + 3 * 16 = 60 bytes.
static_assert(fitsRecord<VegetationParticle>(kVegetationStream));

// Thread: position; alpha, width.
constexpr VertexElement kThreadStream[] = {
    instance(offsetof(ThreadParticle, position), type::kFloat3, usage::kPosition, 1),
    instance(offsetof(ThreadParticle, alpha), type::kFloat2, usage::kTexCoord, 5),
};
static_assert(fitsRecord<ThreadParticle>(kThreadStream));

} // namespace

const char* BasicParticleType::getName() const { return "BASIC"; }
const char* HelicalParticleType::getName() const { return "HELICAL"; }
const char* CloudsParticleType::getName() const { return "CLOUDS"; }
// Birds and butterflies answer with the Basic name although their streams differ from it and from
// each other, so the name cannot be used to tell a record layout.
const char* BirdsParticleType::getName() const { return "BASIC"; }
const char* ButterFlyParticleType::getName() const { return "BASIC"; }
const char* FFlyParticleType::getName() const { return "FFLY"; }

// Basic and Helical share one table, as Helix and Breeze do below; an edit to a shared table
// changes both types.
void BasicParticleType::declareInstanceStream(ArrayBuffer& stream) const { append(stream, kBasicStream); }
void HelicalParticleType::declareInstanceStream(ArrayBuffer& stream) const { append(stream, kBasicStream); }
void CloudsParticleType::declareInstanceStream(ArrayBuffer& stream) const { append(stream, kCloudsStream); }
void BirdsParticleType::declareInstanceStream(ArrayBuffer& stream) const { append(stream, kBirdsStream); }
void ButterFlyParticleType::declareInstanceStream(ArrayBuffer& stream) const { append(stream, kButterFlyStream); }
void FFlyParticleType::declareInstanceStream(ArrayBuffer& stream) const { append(stream, kFFlyStream); }
void HelixParticleType::declareInstanceStream(ArrayBuffer& stream) const { append(stream, kRibbonStream); }
void BreezeParticleType::declareInstanceStream(ArrayBuffer& stream) const { append(stream, kRibbonStream); }
void ThreadParticleType::declareInstanceStream(ArrayBuffer& stream) const { append(stream, kThreadStream); }
void VegetationParticleType::declareInstanceStream(ArrayBuffer& stream) const { append(stream, kVegetationStream); }
