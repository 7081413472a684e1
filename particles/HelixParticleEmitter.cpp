/*
 * Fits a private copy of each numbered level spline to the owner and draws a ribbon of records
 * along it. start builds the ribbons, so the block, owner, height and ribbon count must be set
 * before it. Each update then steps a ribbon's spline and either rewrites its window of sample
 * points behind the advancing head or, once the line is used up, slides its taper until it has
 * faded and respawns it. Motion is counted in updates, not seconds.
 */
#include "particles/HelixParticleEmitter.h"

#include "engine/util/MathHelpers.h"
#include "particles/EmitterWorld.h"
#include "platform/core/Log.h"
#include "scene/animation/Spline.h"
#include "scene/animation/SplineManager.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace {

// Numbers of Helix splines already reported missing, so each is said once.
std::set<int> missingSplines;

float ribbonWidth() { return 1.0f + 5.0f * random01(); }

} // namespace

// With n = 40, record 10 gets 0.5, record 20 gets 1, record 38 gets 0.1 and record 39 gets 0.
void layRibbonProfile(HelixParticle* records, unsigned n)
{
    if (n == 0)
        return;
    for (unsigned k = 0; k + 1 < n; ++k) {
        const float x = static_cast<float>(k) / static_cast<float>(n);
        records[k].profile = x < 0.5f ? 2.0f * x : 1.0f - 2.0f * (x - 0.5f);
    }
    records[n - 1].profile = 0.0f;
}

HelixParticleEmitter::HelixParticleEmitter(unsigned numParticles, const std::string& typeName)
    : ParticleEmitter(numParticles, typeName), speedCentre_(1.2f), speedSpread_(0.4f)
{
}

HelixParticleEmitter::HelixParticleEmitter(unsigned numParticles, InterfaceParticleType* type)
    : ParticleEmitter(numParticles, type), speedCentre_(1.1f), speedSpread_(0.3f)
{
}

HelixParticleEmitter::~HelixParticleEmitter() = default;

// Height, ribbon count and ribbons are not carried over, so the clone must be set up before its
// own start.
std::unique_ptr<InterfaceParticleEmitter> HelixParticleEmitter::clone() const
{
    auto e = std::make_unique<HelixParticleEmitter>(numParticles_, particleType_);
    e->owner = owner;
    return e;
}

Vector3 HelixParticleEmitter::getPosition() const
{
    EmitterOwnerFrame frame;
    return EmitterWorld::ownerFrame(owner, frame) ? frame.position : Vector3();
}

// Uniform within centre plus or minus spread: 1.2 and 0.4 give 0.8 to 1.6.
float HelixParticleEmitter::drawSpeed() const { return speedCentre_ - speedSpread_ + 2.0f * speedSpread_ * random01(); }

void HelixParticleEmitter::start()
{
    if (!holdsBlock())
        return;
    setActive(true);
    EmitterOwnerFrame frame;
    if (!EmitterWorld::ownerFrame(owner, frame))
        return; // no owner, nothing to fit the ribbons to
    ribbons_.clear();
    const unsigned size = blockSize();
    for (int i = 1; i <= helixCount_; ++i) {
        // The slot follows the spline's number, not the ribbons built so far: Helix2 takes records
        // 40 to 79 even when Helix1 is missing.
        const unsigned first = kRecordsPerRibbon * static_cast<unsigned>(i - 1);
        if (first + kRecordsPerRibbon > size)
            break; // only whole ribbons inside the granted block
        Spline* level = SplineManager::getInstance().getNumberedSpline(i, kSplinePrefix);
        if (!level) {
            if (missingSplines.insert(i).second)
                debugLog("Helix ribbon: there is no spline \"%s%d\"; its ribbon is left out\n", kSplinePrefix, i);
            continue;
        }
        Ribbon ribbon;
        // A copy, because the fitting below reshapes the spline and the level's own must stay as
        // it is.
        ribbon.spline = std::make_unique<Spline>(*level);
        ribbon.first = first;
        HelixParticle* r = records() + first;
        const float width = ribbonWidth();
        for (unsigned k = 0; k < kRecordsPerRibbon; ++k)
            r[k].width = width;

        Spline& copy = *ribbon.spline;
        const Vector3 v = frame.up * -height_;
        // The rise is measured along y, so the scaling has to come before the rotation. A height
        // of 30 over a rise of 10 scales by 3.
        const float rise = std::fabs(copy.getMax().y - copy.getMin().y);
        copy.scaleHeight(rise > 0.0f ? height_ / rise : 1.0f); // a flat spline keeps its heights
        copy.startSampling(kSamplingStep);
        copy.rotate(frame.rotation);
        // Shifts the line down the owner's up axis by two thirds of the height; that axis carries
        // the owner's scale, so the shift does too.
        copy.translate(frame.position + v * (2.0f / 3.0f));
        ribbon.speed = drawSpeed();
        copy.setSpeed(ribbon.speed);
        layRibbonProfile(r, kRecordsPerRibbon);
        ribbons_.push_back(std::move(ribbon));
    }
}

void HelixParticleEmitter::stop()
{
    if (!holdsBlock())
        return;
    setActive(false);
    // start writes only width and taper, so points left here would show up again in the next run.
    HelixParticle* r = records();
    for (unsigned i = 0, n = blockSize(); i < n; ++i)
        r[i] = HelixParticle{};
    for (Ribbon& ribbon : ribbons_)
        ribbon.spline->resetSampling();
    ribbons_.clear();
}

void HelixParticleEmitter::respawn(Ribbon& ribbon)
{
    HelixParticle* r = records() + ribbon.first;
    const float width = ribbonWidth();
    for (unsigned k = 0; k < ribbon.count; ++k) {
        r[k] = HelixParticle{};
        r[k].width = width;
    }
    layRibbonProfile(r, kRecordsPerRibbon);
    ribbon.growing = true;
    ribbon.spline->resetSampling(); // its samples stay: later passes run over them
    // Cut to one decimal, so 1.37 becomes 1.3; the first speed, from start, is not cut.
    ribbon.speed = std::trunc(drawSpeed() * 10.0f) / 10.0f;
    ribbon.spline->setSpeed(ribbon.speed);
}

void HelixParticleEmitter::update(float)
{
    if (!isActive() || ribbons_.empty() || !holdsBlock())
        return;
    for (Ribbon& ribbon : ribbons_) {
        Spline& spline = *ribbon.spline;
        spline.step();
        HelixParticle* r = records() + ribbon.first;
        if (ribbon.growing) {
            const std::vector<Vector3>* samples = spline.getPoints();
            const int n = samples ? static_cast<int>(samples->size()) : 0;
            // A record reads one sample before its own and two after, so four are the least that
            // fill one.
            if (n < 4)
                return;
            const std::vector<Vector3>& s = *samples;
            ribbon.head += ribbon.speed;
            int end = static_cast<int>(ribbon.head);
            // The clamp keeps the furthest read, j + 2 with j = end - 1, inside the samples: with
            // n = 50, end is 48 and the last read is s[49]. Growth ends only when the spline is
            // inactive as well, since until then the ribbon keeps following it.
            if (end >= n - 2) {
                end = n - 2;
                if (!spline.isActive()) {
                    ribbon.growing = false;
                    ribbon.head = 0.0f;
                }
            }
            ribbon.count = 0;
            const int behind = static_cast<int>(kRecordsPerRibbon) - 1;
            // At most 39 points are kept, which leaves the last record free for the slide below.
            // With end = 60, j runs from 21 to 59.
            for (int j = std::max(1, end - behind); j <= end - 1; ++j) {
                HelixParticle& p = r[ribbon.count++];
                p.point = s[size_t(j)];
                p.previous = s[size_t(j - 1)];
                p.next = s[size_t(j + 1)];
                p.afterNext = s[size_t(j + 2)];
            }
        } else {
            // Goes from the tail down so that each record takes its neighbour's value before that
            // is overwritten. Record 0 keeps its 0, which spreads along the ribbon: with 39 points
            // it reaches the last one after 38 updates, and the ribbon respawns.
            for (unsigned k = ribbon.count; k >= 1; --k)
                r[k].profile = r[k - 1].profile;
            if (ribbon.count == 0 || r[ribbon.count - 1].profile <= 0.0f) {
                respawn(ribbon);
                return; // the later ribbons wait for the next update
            }
        }
    }
}
