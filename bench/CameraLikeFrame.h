#pragma once
// The picture every snapshot benchmark encodes: smooth gradients and soft blobs
// like a lit scene, plus sensor noise of +-`noiseAmplitude` levels from a
// fixed-seed generator, so every run encodes the same frame.

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdint>

inline QImage CameraLikeFrame(int noiseAmplitude, int width = 1920, int height = 1080) {
    QImage frame(width, height, QImage::Format_RGB32);
    std::uint32_t seed = 12345;
    const auto noise = [&seed, noiseAmplitude] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>((seed >> 16) % (2 * noiseAmplitude + 1)) - noiseAmplitude;
    };
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(frame.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const double u = x / double(width);
            const double v = y / double(height);
            const double light = 0.5 + 0.25 * std::sin(u * 5.0 + v * 2.0) + 0.2 * std::cos(v * 7.0 - u * 3.0);
            const double blob = std::exp(-((u - 0.6) * (u - 0.6) + (v - 0.4) * (v - 0.4)) * 18.0);
            const auto channel = [&](double base) {
                return std::clamp(static_cast<int>(base * 255.0) + noise(), 0, 255);
            };
            line[x] = qRgb(channel(light * 0.9 + blob * 0.3), channel(light * 0.75 + u * 0.1),
                           channel(light * 0.6 + v * 0.2 + blob * 0.1));
        }
    }
    return frame;
}
