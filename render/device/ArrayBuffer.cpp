/*
 * Makes another view of the same bytes, so both views depend on that memory staying alive.
 */
#include "render/device/ArrayBuffer.h"

std::unique_ptr<ArrayBuffer> ArrayBufferGeneric::clone() const
{
    auto copy = std::make_unique<ArrayBufferGeneric>(data_, elementSize_, count_, kind_, primitiveCount_);
    copy->elements = elements;
    copy->frequency = frequency;
    return copy;
}
