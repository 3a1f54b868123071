/*
 * Makes thread contexts, each with its own connection. The factory is kept as a part of the World,
 * not in a global; until one is set there, make() returns a bare ThreadContext.
 */
#include "platform/context/ThreadContext.h"

#include "platform/world/World.h"

namespace platform {

namespace {
struct FactorySlot {
    ThreadContext::Factory factory;
};
} // namespace

ThreadContext::ThreadContext(World& world) : world_(world), connection_(std::make_unique<files::Connection>(world)) {}

ThreadContext::~ThreadContext() = default;

void ThreadContext::setFactory(World& world, Factory f)
{
    world.part<FactorySlot>().factory = std::move(f);
}

std::unique_ptr<ThreadContext> ThreadContext::make(World& world)
{
    auto& slot = world.part<FactorySlot>();
    if (slot.factory)
        return slot.factory(world);
    return std::make_unique<ThreadContext>(world);
}

} // namespace platform
