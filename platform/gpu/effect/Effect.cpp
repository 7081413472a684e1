/*
 * Keeps a CPU copy of an effect's parameter values and turns its techniques into device programs
 * on first use, uploading a value only to programs that lack its latest change. A technique is
 * begun, its passes are begun by index, and ending it restores the device's default state. Value
 * setters write bytes into one shared block and stamp the parameter with a rising serial; each
 * program remembers the serial it was last synced to, and comparing the two decides what to send.
 * Textures skip the serials and are bound by unit. Device work is skipped once the device is gone,
 * while values stay readable.
 */
#include "platform/gpu/effect/Effect.h"

#include "platform/gpu/effect/EffectBlob.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace gpu {
namespace {

// Texture parameters fall into the default. Their type is never sent, because prepare leaves their
// location at -1 and upload stops there.
UniformType uniformTypeOf(EffectParamType type)
{
    switch (type) {
    case EffectParamType::Float: return UniformType::Float;
    case EffectParamType::Int: return UniformType::Int;
    case EffectParamType::Float2: return UniformType::Vec2;
    case EffectParamType::Float3: return UniformType::Vec3;
    case EffectParamType::Float4: return UniformType::Vec4;
    case EffectParamType::Float4x4: return UniformType::Mat4;
    default: return UniformType::Float;
    }
}

// Truncates toward zero, so -2.7 gives -2. NaN becomes 0 and out-of-range values clamp, since
// casting those to an integer is undefined behaviour in C++.
int32_t toInt(float v)
{
    if (!(v == v))
        return 0;
    // As a float, 2147483647 rounds up to 2147483648, so this catches the first value that no
    // longer fits in an int32_t.
    if (v >= 2147483647.0f)
        return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0f)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

} // namespace

// Returns null and fills `error` when there is no device or the blob cannot be read. No program is
// compiled here; that waits for validateTechnique.
std::unique_ptr<Effect> Effect::create(Device* device, const void* blob, size_t length, std::string* error,
                                       std::weak_ptr<Device> link)
{
    if (!device) {
        if (error)
            *error = "no device";
        return nullptr;
    }
    std::unique_ptr<Effect> effect(new Effect());
    if (!readEffectBlob(blob, length, effect->desc_, error))
        return nullptr;
    effect->device_ = device;
    // Must be read before the move below: a moved-from weak_ptr is empty and would count as
    // expired.
    effect->linked_ = !link.expired();
    effect->link_ = std::move(link);
    EffectDesc& d = effect->desc_;
    // Parameters without an initial value read as zero.
    effect->values_.assign(d.valueBytes, 0);
    // Versions start at 1, so a program synced to anything lower receives each value on its first
    // sync, including zeros that were never set.
    effect->version_.assign(d.parameters.size(), 1);
    effect->textureParam_.fill(-1);
    effect->prepared_.assign(d.techniques.size(), Prepared::Unknown);
    effect->prepareLog_.resize(d.techniques.size());
    effect->passProgram_.resize(d.techniques.size());
    effect->info_.resize(d.parameters.size());
    for (uint32_t i = 0; i < d.parameters.size(); ++i) {
        const EffectParameterDesc& p = d.parameters[i];
        ParamInfo& info = effect->info_[i];
        info.offset = p.offset;
        info.elements = p.arrayCount ? p.arrayCount : 1;
        info.floats = effectParamFloatCount(p.type) * info.elements;
        info.type = uniformTypeOf(p.type);
        info.isInt = p.type == EffectParamType::Int;
    }
    // A second loop, because setFloatArray relies on the offsets and counts filled in by the
    // first.
    for (uint32_t i = 0; i < d.parameters.size(); ++i) {
        const EffectParameterDesc& p = d.parameters[i];
        effect->parameterIndex_.emplace(p.name, static_cast<int32_t>(i));
        if (effectParamIsTexture(p.type))
            effect->textureParam_[static_cast<size_t>(p.textureUnit)] = static_cast<int32_t>(i);
        else if (!p.initial.empty())
            effect->setFloatArray(static_cast<int32_t>(i), p.initial.data(), static_cast<uint32_t>(p.initial.size()));
    }
    return effect;
}

// With the device gone its handles are not touched at all. Otherwise an open technique is ended
// first, so a program is unbound before it is released.
Effect::~Effect()
{
    if (deviceGone())
        return;
    if (technique_ >= 0)
        end();
    for (Program& p : programs_)
        if (p.handle)
            device_->releaseProgram(p.handle);
}

// Looks the name up by its text and remembers the hit under the address of the caller's
// characters. Names that are not found are not cached and take the full lookup again.
int32_t Effect::findParameterSlow(std::string_view name) const
{
    auto it = parameterIndex_.find(name);
    if (it == parameterIndex_.end())
        return -1;
    // The slot comes from the address, not the text: 0x1000 and 0x1007 both shift to 0x200 and
    // share a slot, where the later one replaces the earlier.
    NameCacheSlot& slot = nameCache_[(reinterpret_cast<uintptr_t>(name.data()) >> 3) % kNameCacheSlots];
    slot.text = name.data();
    slot.known = desc_.parameters[static_cast<size_t>(it->second)].name.data();
    slot.size = name.size();
    slot.param = it->second;
    return it->second;
}

int32_t Effect::findTechnique(std::string_view name) const
{
    for (size_t i = 0; i < desc_.techniques.size(); ++i)
        if (desc_.techniques[i].name == name)
            return static_cast<int32_t>(i);
    return -1;
}

// Fills passProgram_ with one index into programs_ per pass. If technique A uses stages 0/1 and
// 0/2 and technique B uses 0/1, B reuses A's first program. On failure the list stays partial,
// which is harmless because begin refuses a technique that did not prepare.
bool Effect::prepare(uint32_t technique, std::string& log)
{
    const TechniqueDesc& t = desc_.techniques[technique];
    std::vector<uint32_t>& passes = passProgram_[technique];
    passes.clear();
    for (const PassDesc& pass : t.passes) {
        // Passes (also of other techniques) that share both stages share a program.
        auto same = std::find_if(programs_.begin(), programs_.end(), [&](const Program& p) {
            return p.vertexStage == pass.vertexStage && p.fragmentStage == pass.fragmentStage;
        });
        if (same != programs_.end()) {
            if (!same->handle) {
                log = "pass " + pass.name + " of " + t.name + " uses a program that failed before";
                return false;
            }
            passes.push_back(static_cast<uint32_t>(same - programs_.begin()));
            continue;
        }
        const StageDesc& vs = desc_.stages[pass.vertexStage];
        const StageDesc& fs = desc_.stages[pass.fragmentStage];
        ProgramDesc programDesc;
        programDesc.vertexSource = vs.glsl;
        programDesc.fragmentSource = fs.glsl;
        for (const VertexInputDesc& in : vs.inputs)
            programDesc.inputs.push_back({in.name, in.usage, in.usageIndex});
        Program program;
        program.vertexStage = pass.vertexStage;
        program.fragmentStage = pass.fragmentStage;
        std::string programLog;
        program.handle = device_->createProgram(programDesc, &programLog);
        // Clearing the handle sends a validation failure down the same path as a compile failure.
        if (program.handle && !device_->validateProgram(program.handle)) {
            device_->releaseProgram(program.handle);
            program.handle = {};
            programLog = "program does not validate on this device";
        }
        if (!program.handle) {
            // The failed entry is kept with a null handle, so another pass with the same two
            // stages fails at once instead of compiling again.
            programs_.push_back(std::move(program));
            log = "technique " + t.name + ", stages " + vs.name + "/" + fs.name + ": " + programLog;
            return false;
        }
        // Texture parameters keep -1 here, which makes upload pass over them.
        program.locations.resize(desc_.parameters.size(), -1);
        for (size_t i = 0; i < desc_.parameters.size(); ++i)
            if (!effectParamIsTexture(desc_.parameters[i].type))
                program.locations[i] = device_->uniformLocation(program.handle, desc_.parameters[i].name);
        passes.push_back(static_cast<uint32_t>(programs_.size()));
        programs_.push_back(std::move(program));
    }
    return true;
}

// Prepares the technique on the first call and answers from the stored result afterwards, failures
// included. A missing device is reported but not stored as a result. On success `log` is
// overwritten with an empty string.
bool Effect::validateTechnique(std::string_view name, std::string* log)
{
    int32_t t = findTechnique(name);
    if (t < 0) {
        if (log)
            *log = "no technique named " + std::string(name);
        return false;
    }
    size_t index = static_cast<size_t>(t);
    if (deviceGone()) {
        if (log)
            *log = "the device is gone";
        return false;
    }
    if (prepared_[index] == Prepared::Unknown) {
        prepared_[index] = prepare(static_cast<uint32_t>(t), prepareLog_[index]) ? Prepared::Ok : Prepared::Failed;
    }
    if (log)
        *log = prepareLog_[index];
    return prepared_[index] == Prepared::Ok;
}

// A technique still open is ended first, even if the new one then fails, so a failed begin leaves
// no technique active and `passes` at 0.
bool Effect::begin(std::string_view technique, uint32_t* passes)
{
    if (passes)
        *passes = 0;
    if (technique_ >= 0)
        end();
    if (!validateTechnique(technique))
        return false;
    technique_ = findTechnique(technique);
    if (passes)
        *passes = static_cast<uint32_t>(desc_.techniques[static_cast<size_t>(technique_)].passes.size());
    return true;
}

// Can follow another pass directly, since everything that endPass resets is overwritten here.
bool Effect::beginPass(uint32_t pass)
{
    if (technique_ < 0 || deviceGone())
        return false;
    const TechniqueDesc& t = desc_.techniques[static_cast<size_t>(technique_)];
    if (pass >= t.passes.size())
        return false;
    pass_ = static_cast<int32_t>(pass);
    current_ = static_cast<int32_t>(passProgram_[static_cast<size_t>(technique_)][pass]);
    Program& program = programs_[static_cast<size_t>(current_)];
    device_->setProgram(program.handle);
    device_->setRenderState(t.passes[pass].state);
    // Texture units are shared by every effect, so a pass binds all of its own.
    for (uint32_t unit = 0; unit < kMaxEffectTextures; ++unit) {
        int32_t p = textureParam_[unit];
        if (p >= 0)
            device_->setTexture(unit, textures_[unit], desc_.parameters[static_cast<size_t>(p)].sampler);
    }
    // Brings the program up to date with values set outside a pass or while another program was
    // bound.
    sync(program);
    return true;
}

// Setters inside a pass already upload at once, so after beginPass this normally finds the serials
// equal and returns.
void Effect::commitChanges()
{
    if (current_ >= 0)
        sync(programs_[static_cast<size_t>(current_)]);
}

// Only forgets the pass; the device keeps its program bound until the next beginPass or end.
void Effect::endPass()
{
    pass_ = -1;
    current_ = -1;
}

void Effect::end()
{
    if (technique_ < 0)
        return;
    endPass();
    technique_ = -1;
    // Checked after the state is reset, so the effect is closed even when the device can no longer
    // be called.
    if (deviceGone())
        return;
    device_->setProgram({});
    device_->applyDefaultState();
}

// Sends the whole parameter, all array elements included, even if a setter changed only part of
// it.
void Effect::upload(Program& program, uint32_t param)
{
    int location = program.locations[param];
    if (location < 0 || deviceGone())
        return;
    const ParamInfo& info = info_[param];
    device_->setUniform(program.handle, location, info.type, info.elements, values_.data() + info.offset);
}

void Effect::sync(Program& program)
{
    if (program.syncedSerial == serial_)
        return;
    for (uint32_t i = 0; i < version_.size(); ++i)
        if (version_[i] > program.syncedSerial)
            upload(program, i);
    program.syncedSerial = serial_;
}

// Example: serial 7, bound program synced to 7. The change stamps the parameter 8, uploads it and
// marks the program 8. Another program synced to 5 later uploads every parameter stamped 6 to 8.
void Effect::changed(uint32_t param)
{
    // A change inside a pass goes to the bound program at once; when that
    // program was up to date before, it stays so.
    Program* bound = current_ >= 0 ? &programs_[static_cast<size_t>(current_)] : nullptr;
    bool wasSynced = bound && bound->syncedSerial == serial_;
    version_[param] = ++serial_;
    if (bound) {
        // A program that was behind keeps its old serial; moving it forward would hide its other
        // pending changes from sync.
        upload(*bound, param);
        if (wasSynced)
            bound->syncedSerial = serial_;
    }
}

// Surplus values are dropped and a short array leaves the rest unchanged: with room for 6 floats,
// 8 values store 6, and 4 values keep the last two.
void Effect::setFloatArray(int32_t param, const float* values, uint32_t count)
{
    if (param < 0 || static_cast<size_t>(param) >= info_.size() || !values || count == 0)
        return;
    const ParamInfo& info = info_[static_cast<size_t>(param)];
    if (info.floats == 0)
        return;
    count = std::min(count, info.floats);
    uint8_t* dst = values_.data() + info.offset;
    if (info.isInt) {
        for (uint32_t k = 0; k < count; ++k) {
            int32_t iv = toInt(values[k]);
            std::memcpy(dst + 4 * k, &iv, 4);
        }
    } else {
        std::memcpy(dst, values, 4 * size_t(count));
    }
    changed(static_cast<uint32_t>(param));
}

// Writes only the first component; the rest of a vector, matrix or array keeps its values.
void Effect::setFloat(int32_t param, float value)
{
    if (param < 0 || static_cast<size_t>(param) >= info_.size())
        return;
    const ParamInfo& info = info_[static_cast<size_t>(param)];
    if (info.floats == 0)
        return;
    if (info.isInt) {
        int32_t iv = toInt(value);
        std::memcpy(values_.data() + info.offset, &iv, 4);
    } else {
        std::memcpy(values_.data() + info.offset, &value, 4);
    }
    changed(static_cast<uint32_t>(param));
}

void Effect::setInt(int32_t param, int32_t value)
{
    if (param < 0 || static_cast<size_t>(param) >= desc_.parameters.size())
        return;
    const EffectParameterDesc& p = desc_.parameters[static_cast<size_t>(param)];
    // Stored directly, because a trip through float would lose large values: 16777217 would come
    // back as 16777216.
    if (p.type == EffectParamType::Int) {
        std::memcpy(values_.data() + p.offset, &value, 4);
        changed(static_cast<uint32_t>(param));
    } else {
        setFloat(param, static_cast<float>(value));
    }
}

// Copies the 16 floats in the order given, without transposing. For an array of matrices only the
// first is set.
void Effect::setMatrix(int32_t param, const float* rowMajor16)
{
    if (param < 0 || static_cast<size_t>(param) >= info_.size() || !rowMajor16)
        return;
    const ParamInfo& info = info_[static_cast<size_t>(param)];
    if (info.type != UniformType::Mat4)
        return;
    std::memcpy(values_.data() + info.offset, rowMajor16, 64);
    changed(static_cast<uint32_t>(param));
}

void Effect::setTexture(int32_t param, TextureHandle texture)
{
    if (param < 0 || static_cast<size_t>(param) >= desc_.parameters.size())
        return;
    const EffectParameterDesc& p = desc_.parameters[static_cast<size_t>(param)];
    if (!effectParamIsTexture(p.type))
        return;
    uint32_t unit = static_cast<uint32_t>(p.textureUnit);
    // Stored even outside a pass; the next beginPass binds it.
    textures_[unit] = texture;
    if (pass_ >= 0 && !deviceGone())
        device_->setTexture(unit, texture, p.sampler);
}

// Shifts all serials by the same amount, so each comparison keeps its result and nothing is
// uploaded again. With n = 100, a version of 8 against a program at 5 becomes 108 against 105,
// still pending.
void Effect::advanceChangeSerial(uint64_t n)
{
    serial_ += n;
    for (uint64_t& v : version_)
        v += n;
    for (Program& p : programs_)
        p.syncedSerial += n;
}

// Reads the CPU copy, so it works without a device. Integers are converted to float, and an index
// out of range gives an empty vector.
std::vector<float> Effect::getFloats(int32_t param) const
{
    std::vector<float> out;
    if (param < 0 || static_cast<size_t>(param) >= desc_.parameters.size())
        return out;
    const EffectParameterDesc& p = desc_.parameters[static_cast<size_t>(param)];
    uint32_t count = effectParamFloatCount(p.type) * (p.arrayCount ? p.arrayCount : 1);
    out.resize(count);
    for (uint32_t k = 0; k < count; ++k) {
        const uint8_t* src = values_.data() + p.offset + 4 * k;
        if (p.type == EffectParamType::Int) {
            int32_t iv;
            std::memcpy(&iv, src, 4);
            out[k] = static_cast<float>(iv);
        } else {
            std::memcpy(&out[k], src, 4);
        }
    }
    return out;
}

// Gives a null handle for an index out of range or a parameter that is not a texture.
TextureHandle Effect::getTexture(int32_t param) const
{
    if (param < 0 || static_cast<size_t>(param) >= desc_.parameters.size())
        return {};
    const EffectParameterDesc& p = desc_.parameters[static_cast<size_t>(param)];
    return effectParamIsTexture(p.type) ? textures_[static_cast<size_t>(p.textureUnit)] : TextureHandle{};
}

} // namespace gpu
