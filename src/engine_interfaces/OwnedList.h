#pragma once
// The list of owned objects a game object keeps for its components and its children: the
// operations of a std::vector of std::unique_ptr<T> that the object tree uses, in 16 bytes,
// with room for the first element inside the list itself. Most objects of a unit have one
// component or none and no child, so most lists never allocate (a battle of thousands of
// units holds hundreds of thousands of objects).
//
// As with a vector, adding or erasing an element invalidates references to the elements;
// code that may add while it walks the list walks it by index.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>

namespace engine {

template <class T>
class OwnedList {
public:
    using Element = std::unique_ptr<T>;

    OwnedList() noexcept { ::new (&_inline) Element(); }
    ~OwnedList() {
        clear();
        if (_onHeap()) {
            _release(_heap, _capacity);
        } else {
            _inline.~Element();
        }
    }
    OwnedList(const OwnedList&) = delete;
    OwnedList& operator=(const OwnedList&) = delete;

    size_t size() const { return _size; }
    bool empty() const { return _size == 0; }

    Element* begin() { return _data(); }
    Element* end() { return _data() + _size; }
    const Element* begin() const { return _data(); }
    const Element* end() const { return _data() + _size; }
    Element& operator[](size_t index) { return _data()[index]; }
    const Element& operator[](size_t index) const { return _data()[index]; }
    const Element& front() const { return _data()[0]; }
    const Element& back() const { return _data()[_size - 1]; }

    void push_back(Element element) {
        if (_size == _capacity) {
            _grow();
        }
        Element* slot = _data() + _size;
        if (_onHeap()) {
            ::new (slot) Element(std::move(element));
        } else {
            *slot = std::move(element);
        }
        ++_size;
    }

    /// Removes the element at `position` (destroying what it still owns); returns the position
    /// of the element that followed it.
    Element* erase(Element* position) {
        std::move(position + 1, end(), position);
        _destroy(end() - 1);
        --_size;
        return position;
    }

    /// Destroys every element, first to last (like a vector, the size drops only afterwards).
    void clear() {
        for (uint32_t i = 0; i < _size; ++i) {
            _destroy(_data() + i);
        }
        _size = 0;
    }

private:
    bool _onHeap() const { return _capacity > 1; }
    /// Ends the element at `slot` as a vector would (what it owns is deleted while the slot
    /// still holds it); the inline slot is left holding null.
    void _destroy(Element* slot) {
        slot->~Element();
        if (!_onHeap()) {
            ::new (slot) Element();
        }
    }
    Element* _data() { return _onHeap() ? _heap : &_inline; }
    const Element* _data() const { return _onHeap() ? _heap : &_inline; }

    void _grow() {
        const uint32_t capacity = _capacity == 1 ? 4 : _capacity * 2;
        Element* heap = std::allocator<Element>().allocate(capacity);
        Element* data = _data();
        for (uint32_t i = 0; i < _size; ++i) {
            ::new (heap + i) Element(std::move(data[i]));
            data[i].~Element();
        }
        if (_onHeap()) {
            _release(_heap, _capacity);
        }
        _heap = heap;
        _capacity = capacity;
    }
    static void _release(Element* heap, uint32_t capacity) {
        std::allocator<Element>().deallocate(heap, capacity);
    }

    union {
        Element _inline;  ///< the only element while the capacity is 1
        Element* _heap;   ///< the elements once there were more
    };
    uint32_t _size = 0;
    uint32_t _capacity = 1;
};

}  // namespace engine
