#include "platform/gpu/effect/Effect.h"

#include "platform/gpu/effect/EffectBlob.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace gpu {

std::unique_ptr<Effect> Effect::create(std::unique_ptr<EffectBackend> backend, const void* blob, size_t length,
                                       std::string* error)
{
    if (!backend) {
        if (error)
            *error = "no device";
        return nullptr;
    }
    std::unique_ptr<Effect> effect(new Effect());
    if (!readEffectBlob(blob, length, effect->desc_, error))
        return nullptr;
    effect->backend_ = std::move(backend);
    EffectDesc& d = effect->desc_;
    effect->block_.assign(d.blockSize, 0);
    effect->textureParam_.fill(-1);
    effect->prepared_.assign(d.techniques.size(), Prepared::Unknown);
    effect->prepareLog_.resize(d.techniques.size());
    for (uint32_t i = 0; i < d.parameters.size(); ++i) {
        const EffectParameterDesc& p = d.parameters[i];
        effect->parameterIndex_.emplace(p.name, static_cast<int32_t>(i));
        if (effectParamIsTexture(p.type))
            effect->textureParam_[static_cast<size_t>(p.textureUnit)] = static_cast<int32_t>(i);
        else if (!p.initial.empty())
            effect->setFloatArray(static_cast<int32_t>(i), p.initial.data(), static_cast<uint32_t>(p.initial.size()));
    }
    effect->dirtyBegin_ = 0;
    effect->dirtyEnd_ = d.blockSize;
    return effect;
}

Effect::~Effect()
{
    if (technique_ >= 0 && backend_)
        end();
}

int32_t Effect::findParameter(std::string_view name) const
{
    auto it = parameterIndex_.find(name);
    return it == parameterIndex_.end() ? -1 : it->second;
}

int32_t Effect::findTechnique(std::string_view name) const
{
    for (size_t i = 0; i < desc_.techniques.size(); ++i)
        if (desc_.techniques[i].name == name)
            return static_cast<int32_t>(i);
    return -1;
}

bool Effect::validateTechnique(std::string_view name, std::string* log)
{
    int32_t t = findTechnique(name);
    if (t < 0) {
        if (log)
            *log = "no technique named " + std::string(name);
        return false;
    }
    Prepared& state = prepared_[static_cast<size_t>(t)];
    if (state == Prepared::Unknown) {
        std::string& text = prepareLog_[static_cast<size_t>(t)];
        state = backend_->prepareTechnique(desc_, static_cast<uint32_t>(t), text) ? Prepared::Ok : Prepared::Failed;
    }
    if (log)
        *log = prepareLog_[static_cast<size_t>(t)];
    return state == Prepared::Ok;
}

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

bool Effect::beginPass(uint32_t pass)
{
    if (technique_ < 0 || pass >= desc_.techniques[static_cast<size_t>(technique_)].passes.size())
        return false;
    if (pass_ >= 0)
        backend_->endPass();
    pass_ = static_cast<int32_t>(pass);
    backend_->applyPass(desc_, static_cast<uint32_t>(technique_), pass);
    // Texture units are shared by every effect, so a pass binds all of its own.
    for (uint32_t unit = 0; unit < kMaxEffectTextures; ++unit) {
        int32_t p = textureParam_[unit];
        if (p >= 0) {
            const EffectParameterDesc& d = desc_.parameters[static_cast<size_t>(p)];
            backend_->bindTexture(unit, d.type, textures_[unit], d.sampler);
        }
    }
    flush();
    return true;
}

void Effect::commitChanges()
{
    if (pass_ >= 0)
        flush();
}

void Effect::endPass()
{
    if (pass_ < 0)
        return;
    backend_->endPass();
    pass_ = -1;
}

void Effect::end()
{
    if (technique_ < 0)
        return;
    endPass();
    backend_->endTechnique();
    technique_ = -1;
}

void Effect::markDirty(uint32_t begin, uint32_t end)
{
    if (dirtyBegin_ >= dirtyEnd_) {
        dirtyBegin_ = begin;
        dirtyEnd_ = end;
    } else {
        dirtyBegin_ = std::min(dirtyBegin_, begin);
        dirtyEnd_ = std::max(dirtyEnd_, end);
    }
    if (pass_ >= 0)
        flush();
}

void Effect::flush()
{
    if (dirtyBegin_ < dirtyEnd_) {
        backend_->uploadParameters(block_.data(), dirtyBegin_, dirtyEnd_);
        dirtyBegin_ = dirtyEnd_ = 0;
    }
}

namespace {

int32_t toInt(float v)
{
    if (!(v == v))
        return 0;
    if (v >= 2147483647.0f)
        return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0f)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

} // namespace

void Effect::setFloatArray(int32_t param, const float* values, uint32_t count)
{
    if (param < 0 || static_cast<size_t>(param) >= desc_.parameters.size() || !values || count == 0)
        return;
    const EffectParameterDesc& p = desc_.parameters[static_cast<size_t>(param)];
    uint32_t perElement = effectParamFloatCount(p.type);
    if (perElement == 0)
        return;
    uint32_t elements = p.arrayCount ? p.arrayCount : 1;
    count = std::min(count, perElement * elements);
    bool isInt = p.type == EffectParamType::Int;
    uint32_t written = 0;
    uint32_t lastByte = p.offset;
    for (uint32_t e = 0; written < count; ++e) {
        uint8_t* dst = block_.data() + p.offset + e * p.stride;
        uint32_t n = std::min(perElement, count - written);
        if (isInt) {
            for (uint32_t k = 0; k < n; ++k) {
                int32_t iv = toInt(values[written + k]);
                std::memcpy(dst + 4 * k, &iv, 4);
            }
        } else {
            std::memcpy(dst, values + written, 4 * n);
        }
        written += n;
        lastByte = p.offset + e * p.stride + 4 * n;
    }
    markDirty(p.offset, lastByte);
}

void Effect::setFloat(int32_t param, float value) { setFloatArray(param, &value, 1); }

void Effect::setInt(int32_t param, int32_t value)
{
    if (param < 0 || static_cast<size_t>(param) >= desc_.parameters.size())
        return;
    const EffectParameterDesc& p = desc_.parameters[static_cast<size_t>(param)];
    if (p.type == EffectParamType::Int) {
        std::memcpy(block_.data() + p.offset, &value, 4);
        markDirty(p.offset, p.offset + 4);
    } else {
        setFloat(param, static_cast<float>(value));
    }
}

void Effect::setMatrix(int32_t param, const float* rowMajor16)
{
    if (param < 0 || static_cast<size_t>(param) >= desc_.parameters.size())
        return;
    if (desc_.parameters[static_cast<size_t>(param)].type != EffectParamType::Float4x4)
        return;
    setFloatArray(param, rowMajor16, 16);
}

void Effect::setTexture(int32_t param, uint32_t texture)
{
    if (param < 0 || static_cast<size_t>(param) >= desc_.parameters.size())
        return;
    const EffectParameterDesc& p = desc_.parameters[static_cast<size_t>(param)];
    if (!effectParamIsTexture(p.type))
        return;
    uint32_t unit = static_cast<uint32_t>(p.textureUnit);
    textures_[unit] = texture;
    if (pass_ >= 0)
        backend_->bindTexture(unit, p.type, texture, p.sampler);
}

std::vector<float> Effect::getFloats(int32_t param) const
{
    std::vector<float> out;
    if (param < 0 || static_cast<size_t>(param) >= desc_.parameters.size())
        return out;
    const EffectParameterDesc& p = desc_.parameters[static_cast<size_t>(param)];
    uint32_t perElement = effectParamFloatCount(p.type);
    uint32_t elements = p.arrayCount ? p.arrayCount : 1;
    for (uint32_t e = 0; e < elements && perElement; ++e) {
        for (uint32_t k = 0; k < perElement; ++k) {
            const uint8_t* src = block_.data() + p.offset + e * p.stride + 4 * k;
            if (p.type == EffectParamType::Int) {
                int32_t iv;
                std::memcpy(&iv, src, 4);
                out.push_back(static_cast<float>(iv));
            } else {
                float fv;
                std::memcpy(&fv, src, 4);
                out.push_back(fv);
            }
        }
    }
    return out;
}

uint32_t Effect::getTexture(int32_t param) const
{
    if (param < 0 || static_cast<size_t>(param) >= desc_.parameters.size())
        return 0;
    const EffectParameterDesc& p = desc_.parameters[static_cast<size_t>(param)];
    return effectParamIsTexture(p.type) ? textures_[static_cast<size_t>(p.textureUnit)] : 0;
}

} // namespace gpu
