#pragma once
// A fixed-width text field: it holds at most Width-1 bytes and a terminating
// zero, and cuts anything longer, so no writer can overflow it.
#include <array>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>

namespace qv {

template <std::size_t Width>
class BoundedText {
    static_assert(Width >= 1);

public:
    static constexpr std::size_t kWidth = Width;
    static constexpr std::size_t kCapacity = Width - 1;

    BoundedText() { data_[0] = '\0'; }
    BoundedText(std::string_view text) { Set(text); }  // NOLINT: assign like a string

    void Set(std::string_view text) {
        std::size_t n = text.size() < kCapacity ? text.size() : kCapacity;
        if (n) std::memcpy(data_.data(), text.data(), n);  // an empty view may hold no pointer
        data_[n] = '\0';
        size_ = n;
    }
    BoundedText& operator=(std::string_view text) {
        Set(text);
        return *this;
    }
    // Appends what still fits.
    void Append(std::string_view text) {
        std::size_t room = kCapacity - size_;
        std::size_t n = text.size() < room ? text.size() : room;
        if (n) std::memcpy(data_.data() + size_, text.data(), n);
        size_ += n;
        data_[size_] = '\0';
    }
    void Clear() { Set({}); }

    const char* c_str() const { return data_.data(); }
    std::string_view view() const { return std::string_view(data_.data(), size_); }
    std::string str() const { return std::string(view()); }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    bool operator==(std::string_view other) const { return view() == other; }

private:
    std::array<char, Width> data_;
    std::size_t size_ = 0;
};

// A text that two threads touch: the driver writes it, the worker empties it
// once at its start. A lock keeps the two apart.
class GuardedText {
public:
    std::string Get() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return text_;
    }
    void Set(std::string text) {
        std::lock_guard<std::mutex> lock(mutex_);
        text_ = std::move(text);
    }
    bool operator==(std::string_view other) const {
        std::lock_guard<std::mutex> lock(mutex_);
        return text_ == other;
    }

private:
    mutable std::mutex mutex_;
    std::string text_;
};

}  // namespace qv
