// COrvArray<T>: the growable array of the library, std::vector with the named operations the design uses.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace swde20 {

/// Growable array of values; new elements are value-initialised (default-constructed).
template <typename T> class COrvArray {
public:
    COrvArray() = default;

    int GetSize() const { return static_cast<int>(items.size()); }
    bool IsEmpty() const { return items.empty(); }
    /// Grows or shrinks to `count` elements; new ones are default-constructed.
    void SetSize(int count) { items.resize(count < 0 ? 0 : static_cast<size_t>(count)); }
    void Reserve(int count) { items.reserve(count < 0 ? 0 : static_cast<size_t>(count)); }
    /// Appends a copy and returns its index.
    int Add(const T& value) {
        items.push_back(value);
        return GetSize() - 1;
    }
    int Add(T&& value) {
        items.push_back(std::move(value));
        return GetSize() - 1;
    }
    void InsertAt(int index, const T& value) { items.insert(items.begin() + index, value); }
    void RemoveAt(int index, int count = 1) {
        items.erase(items.begin() + index, items.begin() + index + count);
    }
    void RemoveAll() { items.clear(); }

    T& operator[](int index) { return items[static_cast<size_t>(index)]; }
    const T& operator[](int index) const { return items[static_cast<size_t>(index)]; }
    T& ElementAt(int index) { return items[static_cast<size_t>(index)]; }
    const T& GetAt(int index) const { return items[static_cast<size_t>(index)]; }
    T* GetData() { return items.data(); }
    const T* GetData() const { return items.data(); }

    typename std::vector<T>::iterator begin() { return items.begin(); }
    typename std::vector<T>::iterator end() { return items.end(); }
    typename std::vector<T>::const_iterator begin() const { return items.begin(); }
    typename std::vector<T>::const_iterator end() const { return items.end(); }

    std::vector<T>& Vector() { return items; }
    const std::vector<T>& Vector() const { return items; }

private:
    std::vector<T> items;
};

} // namespace swde20
