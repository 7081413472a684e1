/*
 * Keeps the registered batches in a file-local pointer, which set overwrites without freeing the
 * old one.
 */
#include "render/frame/ParticleBatches.h"

namespace {
ParticleBatches* current = nullptr;
}

ParticleBatches* ParticleBatches::get() { return current; }
void ParticleBatches::set(ParticleBatches* batches) { current = batches; }
