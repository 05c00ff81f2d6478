#pragma once
// Base of everything that lives in the object tree (game objects and their components), and
// the weak handle that refers to one without owning it.
//
// Every live object holds a slot in one registry; a handle stores the slot and its generation,
// so a handle to a destroyed object reads as none even after the slot is reused.

#include <cstdint>

namespace engine {

struct ObjectId {
    uint32_t index = 0;
    uint32_t generation = 0;  ///< 0 never names a live object
    bool operator==(const ObjectId&) const = default;
};

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectId Id() const { return _id; }

    /// The live object of `id`, or nullptr once it has been destroyed.
    static Object* Find(ObjectId id);

private:
    ObjectId _id;
};

/// Weak reference to an Object of type T: Get() returns nullptr once the object is gone.
template <class T>
class Handle {
public:
    Handle() = default;
    Handle(const T* object) : _id(object ? object->Id() : ObjectId{}) {}

    T* Get() const { return static_cast<T*>(Object::Find(_id)); }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Handle& other) const { return _id == other._id; }
    bool Is(const T* object) const { return object && object->Id() == _id; }
    void Reset() { _id = {}; }
    ObjectId Id() const { return _id; }

private:
    ObjectId _id;
};

}  // namespace engine
