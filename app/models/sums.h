#pragma once
// Sums of decoded numbers. The decoders saturate a number at the ends of the
// 64-bit range, and so do these sums: two of the largest hours add up to the
// largest, never to a wrapped or negative total.

#include <QtGlobal>

#include <limits>

namespace ilv {

constexpr qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 out = 0;
    if (__builtin_add_overflow(a, b, &out))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return out;
}

// The saturating sum of f(x) over a range.
template <typename Range, typename F> qint64 saturatingSum(const Range &range, F f)
{
    qint64 sum = 0;
    for (const auto &x : range)
        sum = saturatingAdd(sum, f(x));
    return sum;
}

} // namespace ilv
