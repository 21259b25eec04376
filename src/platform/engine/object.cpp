/*
 * Gives each object, copies included, its own id from one process-wide counter; the first is 1,
 * leaving 0 unused.
 */
#include "platform/engine/object.h"

namespace engine {

namespace {
std::uint64_t NextId() {
  static std::uint64_t next = 0;
  return ++next;
}
}  // namespace

Object::Object() : id_(NextId()) {}
Object::Object(std::string name) : name_(std::move(name)), id_(NextId()) {}
Object::Object(const Object& other)
    : std::enable_shared_from_this<Object>(), name_(other.name_), id_(NextId()) {}

}  // namespace engine
