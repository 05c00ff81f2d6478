#pragma once
// Base of every controller: a scene component that is the single instance of its type.
//
// When the controller's object is created, `One` is set to it and the controller's own start
// hook `InAwake` runs. Controllers reach each other only through `One`.

#include "engine_interfaces/Component.h"

template <class T>
class BaseController : public engine::Component {
public:
    /// The single instance of T; null before it is created and after it is destroyed.
    static inline T* One = nullptr;

    explicit BaseController(unsigned updates = engine::kNoUpdates) : engine::Component(updates) {}

    void Awake() final {
        One = static_cast<T*>(this);
        InAwake();
    }
    void OnDestroy() override {
        if (One == this) {
            One = nullptr;
        }
    }

protected:
    /// The controller's start-up work; the base does nothing.
    virtual void InAwake() {}
};
