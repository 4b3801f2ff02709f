// A 4-ary min-heap on (due, order) for the engine's delayed calls.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace coal::detail {

// Delayed calls wait in a 4-ary min-heap on (due, order): half the levels of a binary heap,
// and the four children of a node share a cache line or two, so a call that fires at once
// costs about as much as one binary-heap push and pop.
template <class T>
inline bool earlier(const T& a, const T& b) {
    return a.due < b.due || (a.due == b.due && a.order < b.order);
}
template <class T>
void siftUp(std::vector<T>& h, size_t i) {
    T v = h[i];
    while (i > 0) {
        size_t parent = (i - 1) / 4;
        if (!earlier(v, h[parent])) break;
        h[i] = h[parent];
        i = parent;
    }
    h[i] = v;
}
template <class T>
void siftDown(std::vector<T>& h, size_t i) {
    const size_t n = h.size();
    T v = h[i];
    for (;;) {
        size_t first = 4 * i + 1;
        if (first >= n) break;
        size_t best = first, last = std::min(first + 4, n);
        for (size_t c = first + 1; c < last; ++c)
            if (earlier(h[c], h[best])) best = c;
        if (!earlier(h[best], v)) break;
        h[i] = h[best];
        i = best;
    }
    h[i] = v;
}
template <class T>
void quadHeapPush(std::vector<T>& h, const T& v) {
    h.push_back(v);
    siftUp(h, h.size() - 1);
}
template <class T>
T quadHeapPop(std::vector<T>& h) {
    T top = h.front();
    h.front() = h.back();
    h.pop_back();
    if (!h.empty()) siftDown(h, 0);
    return top;
}
template <class T>
void quadHeapify(std::vector<T>& h) {
    for (size_t i = h.size() / 4 + 1; i-- > 0;)
        if (i < h.size()) siftDown(h, i);
}
}  // namespace coal::detail
