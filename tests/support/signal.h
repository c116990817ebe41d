// Measurements on rendered sound (interleaved 16-bit stereo): a tone's level at a given
// frequency and what is left beside it, and the largest step between two frames.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace testing_support {

struct ToneFit {
    std::vector<double> amplitudes; // of the sine at each frequency, in the order given
    double rest;                    // root mean square of everything else on that side
};

// Least-squares fit of sines at the given frequencies (and a constant) to one side (0
// left, 1 right) of frames [from, to) rendered at rate.
inline ToneFit FitTones(const std::vector<int16_t>& out, int side, long from, long to, const std::vector<double>& hz,
                        int rate)
{
    const size_t n = 2 * hz.size() + 1;
    const auto basis = [&](long i, std::vector<double>& b) {
        for (size_t k = 0; k < hz.size(); ++k) {
            const double w = 2.0 * 3.14159265358979323846 * hz[k] * static_cast<double>(i) / rate;
            b[2 * k] = std::cos(w);
            b[2 * k + 1] = std::sin(w);
        }
        b[n - 1] = 1.0;
    };
    // Normal equations, solved by elimination.
    std::vector<std::vector<double>> m(n, std::vector<double>(n + 1, 0.0));
    std::vector<double> b(n);
    for (long i = from; i < to; ++i) {
        basis(i, b);
        const double y = out[static_cast<size_t>(2 * i + side)];
        for (size_t r = 0; r < n; ++r) {
            for (size_t c = 0; c < n; ++c)
                m[r][c] += b[r] * b[c];
            m[r][n] += b[r] * y;
        }
    }
    for (size_t p = 0; p < n; ++p) {
        for (size_t r = p + 1; r < n; ++r) {
            const double f = m[r][p] / m[p][p];
            for (size_t c = p; c <= n; ++c)
                m[r][c] -= f * m[p][c];
        }
    }
    std::vector<double> x(n);
    for (size_t r = n; r-- > 0;) {
        double v = m[r][n];
        for (size_t c = r + 1; c < n; ++c)
            v -= m[r][c] * x[c];
        x[r] = v / m[r][r];
    }
    double sum = 0.0;
    for (long i = from; i < to; ++i) {
        basis(i, b);
        double e = out[static_cast<size_t>(2 * i + side)];
        for (size_t k = 0; k < n; ++k)
            e -= x[k] * b[k];
        sum += e * e;
    }
    ToneFit fit;
    for (size_t k = 0; k < hz.size(); ++k)
        fit.amplitudes.push_back(std::hypot(x[2 * k], x[2 * k + 1]));
    fit.rest = to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0.0;
    return fit;
}

// Root mean square of one side over frames [from, to).
inline double SideRms(const std::vector<int16_t>& out, int side, long from, long to)
{
    double sum = 0.0;
    for (long i = from; i < to; ++i)
        sum += double(out[static_cast<size_t>(2 * i + side)]) * out[static_cast<size_t>(2 * i + side)];
    return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0.0;
}

// The largest difference between neighbouring frames of one side within [from, to).
inline int MaxStep(const std::vector<int16_t>& out, int side, long from, long to)
{
    int largest = 0;
    for (long i = from + 1; i < to; ++i)
        largest = std::max(largest, std::abs(out[static_cast<size_t>(2 * i + side)] -
                                             out[static_cast<size_t>(2 * (i - 1) + side)]));
    return largest;
}

// The largest step a sine of that amplitude and frequency takes between two frames.
inline double SineStep(double amplitude, double hz, int rate)
{
    return 2.0 * amplitude * std::sin(3.14159265358979323846 * hz / rate);
}

inline double Decibels(double ratio)
{
    return 20.0 * std::log10(ratio);
}

} // namespace testing_support
